// SPDX-License-Identifier: MIT
// The Win32 front-end's builder of window designs.
#include "design_builder.h"

#include <stdexcept>

#include "page_control.h"
#include "std_controls.h"

namespace formkeeper::window {
namespace {

using namespace formkeeper::win32;

// Matches the name exactly, case included, and throws instead of giving back an empty function, so
// a misspelt name stops the build. The reference points into handlers and lasts only as long as
// that map's entry.
const std::function<void()>& Handler(const Handlers& handlers, const std::string& name) {
  const auto found = handlers.find(name);
  if (found == handlers.end()) throw std::invalid_argument("The window has no handler " + name);
  return found->second;
}

// Searches the controls added so far, so a design has to list a parent before its children. An
// empty parent name yields nullptr, which Create passes on to form.Add.
TControl* ParentOf(const TForm& form, const ControlDesign& control) {
  if (control.parent.empty()) return nullptr;
  TControl* parent = form.FindControl(control.parent);
  if (parent == nullptr) {
    throw std::invalid_argument(control.name + " lies in " + control.parent +
                                ", which is not created before it");
  }
  return parent;
}

// Creates the control of control.control_class with the settings only that
// class has.
TControl& Create(TForm& form, const ControlDesign& c, const Handlers& handlers) {
  // Resolved before the switch, so a bad parent name throws before this control is added.
  TControl* parent = ParentOf(form, c);
  switch (c.control_class) {
    case ControlClass::kPageControl:
      return form.Add<TPageControl>(parent, c.name);
    case ControlClass::kTabSheet: {
      auto& sheet = form.Add<TTabSheet>(parent, c.name);
      sheet.SetCaption(c.text);
      return sheet;
    }
    case ControlClass::kEdit: {
      auto& edit = form.Add<TEdit>(parent, c.name);
      edit.SetText(c.text);
      return edit;
    }
    case ControlClass::kRadioGroup: {
      auto& group = form.Add<TRadioGroup>(parent, c.name);
      group.SetCaption(c.text);
      group.SetItems(c.items);
      return group;
    }
    case ControlClass::kPanel: {
      auto& panel = form.Add<TPanel>(parent, c.name);
      panel.SetCaption(c.text);
      panel.SetColor(c.color);
      return panel;
    }
    case ControlClass::kCheckBox: {
      auto& box = form.Add<TCheckBox>(parent, c.name);
      box.SetCaption(c.text);
      // The empty name is tested first because Handler would throw for it.
      if (!c.on_click.empty()) box.OnClick = Handler(handlers, c.on_click);
      return box;
    }
    case ControlClass::kListBox: {
      auto& list = form.Add<TListBox>(parent, c.name);
      if (c.item_height > 0) list.SetItemHeight(c.item_height);
      list.SetItems(c.items);
      return list;
    }
    case ControlClass::kComboBox: {
      auto& combo = form.Add<TComboBox>(parent, c.name);
      combo.SetItems(c.items);
      // Set after the items, so the design's text stands whatever filling the list does to the
      // edit field.
      combo.SetEditText(c.text);
      return combo;
    }
    case ControlClass::kLabel: {
      auto& label = form.Add<TLabel>(parent, c.name);
      label.SetCaption(c.text);
      return label;
    }
    case ControlClass::kUpDown: {
      auto& up_down = form.Add<TUpDown>(parent, c.name);
      // The cast gives nullptr for a control of another class as well as for none, so one test
      // below covers both. The edit box has to come earlier in the design than its spinner.
      auto* associate = dynamic_cast<TEdit*>(form.FindControl(c.associate));
      if (!c.associate.empty() && associate == nullptr) {
        throw std::invalid_argument(c.name + " steps " + c.associate + ", which is no edit box");
      }
      up_down.SetAssociate(associate);
      // The range goes in before the position, so the position meets the design's limits and not
      // the ones the control started with.
      up_down.SetRange(c.min, c.max);
      up_down.SetPosition(c.position);
      return up_down;
    }
    case ControlClass::kButton: {
      auto& button = form.Add<TButton>(parent, c.name);
      button.SetCaption(c.text);
      if (!c.on_click.empty()) button.OnClick = Handler(handlers, c.on_click);
      return button;
    }
  }
  // Reached only by a value without a case above, since each case returns.
  throw std::invalid_argument(c.name + " is of an unknown class");
}

}  // namespace

// Works in two passes over the controls. A throw part-way undoes nothing here: controls already
// added stay on the form.
void BuildWindow(TForm& form, const WindowDesign& design, const Handlers& handlers) {
  form.SetCaption(design.caption);
  form.SetFontPoints(design.font_points);
  form.SetClientSize(design.client_width, design.client_height);
  for (const ControlDesign& c : design.controls) {
    TControl& control = Create(form, c, handlers);
    // Zero or less means the design sets no font size for this control.
    if (c.font_points > 0) control.SetFontPoints(c.font_points);
    // A tab sheet takes its page control's display area.
    if (c.align_client) {
      control.SetAlignClient();
    } else if (c.control_class != ControlClass::kTabSheet) {
      control.SetBounds({c.rect.left, c.rect.top, c.rect.width, c.rect.height});
    }
    control.SetTabOrder(c.tab_order);
    if (!c.visible) control.SetVisible(false);
  }
  // A page control is created before its sheets, so its active page can only be chosen in this
  // second pass.
  for (const ControlDesign& c : design.controls) {
    if (c.control_class != ControlClass::kPageControl) continue;
    auto& pages = dynamic_cast<TPageControl&>(*form.FindControl(c.name));
    // Stays -1 when no page bears the name. With pages A, B and C and active_page "B", the loop
    // leaves 1.
    int active = -1;
    for (int i = 0; i < pages.PageCount(); ++i) {
      if (pages.Pages(i).Name() == c.active_page) active = i;
    }
    pages.SetActivePageIndex(active);
  }
  // Only stored here; an empty name leaves the form's own value untouched.
  if (!design.on_create.empty()) form.OnCreate = Handler(handlers, design.on_create);
  if (!design.on_close.empty()) form.OnClose = Handler(handlers, design.on_close);
}

}  // namespace formkeeper::window
