// SPDX-License-Identifier: MIT
// The standard controls, each over its Windows common control, with the
// semantics the keeper relies on (the views of component_view.h), which are
// those controls' own: what replacing the items does to the selection, that
// writing the current selection changes nothing, that a check box changed
// from code raises its click event. Event handlers (OnClick) run through the
// dispatch point when the user causes them.
//
// Every constructor takes the owner form, the parent control (nullptr: the
// form) and the component's name; create them with TForm::Add.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "form.h"
#include "formkeeper/component_view.h"

namespace formkeeper::win32 {

// An edit box (EDIT) without a length limit.
class TEdit : public TViewControl<EditView> {
 public:
  TEdit(TForm& owner, TControl* parent, const std::string& name);

  std::string Text() const override;
  void SetText(const std::string& text) override;

 protected:
  HWND FocusTarget() const override { return Handle(); }
};

// A list box (LISTBOX) with single selection, rows of one fixed height.
class TListBox : public TViewControl<ListBoxView> {
 public:
  TListBox(TForm& owner, TControl* parent, const std::string& name);

  std::vector<std::string> Items() const override;
  // Replaces all items; nothing is selected afterwards.
  void SetItems(const std::vector<std::string>& items) override;
  // The selected row, -1 when none.
  int ItemIndex() const override;
  // The current value: nothing. A row of the list: selects it. Anything
  // else: selects nothing.
  void SetItemIndex(int index) override;

  // The height of every row, in design units.
  void SetItemHeight(int design_height);

 protected:
  HWND FocusTarget() const override { return Handle(); }
  void FontChanged() override;

 private:
  int item_height_ = 0;
};

// A combo box (COMBOBOX, CBS_DROPDOWN): an edit part and a drop-down list;
// typed text is never added to the items.
class TComboBox : public TViewControl<ComboBoxView> {
 public:
  TComboBox(TForm& owner, TControl* parent, const std::string& name);

  std::vector<std::string> Items() const override;
  // Replaces all items; nothing is selected and the edit part keeps its text.
  void SetItems(const std::vector<std::string>& items) override;
  // The selected item, -1 when none.
  int ItemIndex() const override;
  // The current value: nothing (so -1 after SetItems keeps the edit text).
  // A valid position selects that item and shows it in the edit part;
  // anything else selects nothing and clears the edit part.
  void SetItemIndex(int index) override;

  // The text of the edit part.
  std::string EditText() const;
  void SetEditText(const std::string& text);

 protected:
  HWND FocusTarget() const override { return Handle(); }
  RECT PlacedRect() const override;
};

// A two-state check box (BUTTON, BS_AUTOCHECKBOX).
class TCheckBox : public TViewControl<CheckBoxView> {
 public:
  TCheckBox(TForm& owner, TControl* parent, const std::string& name);

  bool Checked() const override;
  // A state different from the current one: changes it and raises the click
  // event as a user's click does (OnClick runs); an exception thrown by
  // OnClick reaches the caller, the new state staying set. The current
  // state: nothing happens.
  void SetChecked(bool checked) override;

  // The click handler: run on every click, by the user (through the dispatch
  // point) or by SetChecked.
  std::function<void()> OnClick;

 protected:
  HWND FocusTarget() const override { return Handle(); }
  void Command(WORD code) override;
};

// A radio group: a group box (BUTTON, BS_GROUPBOX) holding one radio button
// (BS_AUTORADIOBUTTON) per item in one column, spread evenly over its
// height.
class TRadioGroup : public TViewControl<RadioGroupView> {
 public:
  TRadioGroup(TForm& owner, TControl* parent, const std::string& name);

  void SetCaption(const std::string& caption) override;

  // The buttons' captions.
  std::vector<std::string> Items() const override;
  // Rebuilds the buttons; the selected position is kept, lowered to the last
  // button when fewer remain (-1 when none remain).
  void SetItems(const std::vector<std::string>& items) override;
  // The selected button's position, -1 when none.
  int ItemIndex() const override;
  // Clamps index into -1..count-1, clears the selected button and selects
  // the new one (none for -1).
  void SetItemIndex(int index) override;

  // The button at position index (0 <= index < item count).
  HWND Button(int index) const;

 protected:
  // The selected button, else the first.
  HWND FocusTarget() const override;
  void Resized() override;
  void FontChanged() override;

 private:
  void ArrangeButtons();

  HWND group_box_ = nullptr;
  std::vector<std::string> items_;
  std::vector<HWND> buttons_;
};

// A panel: a raised frame with its caption drawn centred behind its
// children. By default it shows its parent's background.
class TPanel : public TViewControl<Component> {
 public:
  TPanel(TForm& owner, TControl* parent, const std::string& name);

  void SetCaption(const std::string& caption) override;
  std::string Caption() const;
  // Paints the panel's own background in color (0xRRGGBB), -1: its
  // parent's.
  void SetColor(int rgb);

 protected:
  COLORREF BackgroundColor() const override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void Paint(HDC dc);

  std::wstring caption_;
  int rgb_ = -1;
};

// A label (STATIC) that sizes itself to its caption, keeping its position.
class TLabel : public TViewControl<Component> {
 public:
  TLabel(TForm& owner, TControl* parent, const std::string& name);

  void SetCaption(const std::string& caption) override;

 protected:
  RECT PlacedRect() const override;
};

// A push button (BUTTON, BS_PUSHBUTTON).
class TButton : public TViewControl<Component> {
 public:
  TButton(TForm& owner, TControl* parent, const std::string& name);

  // Run through the dispatch point on every click.
  std::function<void()> OnClick;

 protected:
  HWND FocusTarget() const override { return Handle(); }
  void Command(WORD code) override;
};

// An up-down spinner (UPDOWN_CLASS) stepping the number in its associate
// edit box: a click on an arrow reads the box's number, steps it within the
// range and writes it back.
class TUpDown : public TViewControl<Component> {
 public:
  TUpDown(TForm& owner, TControl* parent, const std::string& name);

  // The edit box whose number the arrows step (nullptr: none).
  void SetAssociate(TEdit* edit);
  // Sets the range and clamps the position.
  void SetRange(int min, int max);
  // Clamps position into the range and writes it into the associate.
  void SetPosition(int position);
  // The associate's number when it holds one in the range, else the last
  // position.
  int Position() const;
};

}  // namespace formkeeper::win32
