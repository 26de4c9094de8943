// SPDX-License-Identifier: MIT
// The Qt front-end's builder of window designs.
#include "design_builder.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "application.h"
#include "design_metrics.h"
#include "page_control.h"
#include "widgets.h"

namespace formkeeper::window {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) list.append(ToQString(item));
  return list;
}

// Returns a reference into handlers, valid only as long as that map lives. A caller that keeps the
// handler must copy it, since TfrmMain passes a temporary map that is gone once BuildWindow
// returns.
const std::function<void()>& Handler(const Handlers& handlers, const std::string& name) {
  const auto found = handlers.find(name);
  if (found == handlers.end()) throw std::invalid_argument("The window has no handler " + name);
  return found->second;
}

// The indent of a radio group's buttons from its frame, in design units.
constexpr int kRadioIndent = 6;

// Turns one ControlDesign at a time into a widget and remembers it by name in created_. Parents
// and associates are looked up there, so a component can refer only to those listed before it in
// the design. It keeps references to the window and the handlers and is meant to live no longer
// than one BuildWindow call.
class Builder {
 public:
  Builder(FormWindow& window, const Handlers& handlers) : window_(window), handlers_(handlers) {}

  // Creates the component c, named, inside its parent.
  QWidget& Create(const ControlDesign& c) {
    // Resolved before Make, so a bad parent name throws before a widget is allocated.
    QWidget* parent = ParentOf(c);
    QWidget& widget = Make(c, parent);
    // The object name is what TfrmMain's Bind and the active page search in BuildWindow look for
    // later.
    widget.setObjectName(ToQString(c.name));
    created_[c.name] = &widget;
    return widget;
  }

  // Usable only after Create has run for name: created_.at throws std::out_of_range for a name it
  // does not hold.
  PageControl& PageControlNamed(const std::string& name) {
    auto* pages = qobject_cast<PageControl*>(created_.at(name));
    if (pages == nullptr) throw std::invalid_argument(name + " is no page control");
    return *pages;
  }

 private:
  QWidget* ParentOf(const ControlDesign& c) const {
    if (c.parent.empty()) return &window_;
    const auto found = created_.find(c.parent);
    if (found == created_.end()) {
      throw std::invalid_argument(c.name + " lies in " + c.parent +
                                  ", which is not created before it");
    }
    return found->second;
  }

  // The handler named name, run through the dispatch point.
  std::function<void()> Dispatched(const std::string& name) const {
    // The init-capture copies the handler, so the connection does not depend on the map after the
    // build. A missing name throws here, while building, and not at the first click.
    return [handler = Handler(handlers_, name)] { Application::Dispatch(handler); };
  }

  // The widget of c's class with the settings only that class has.
  QWidget& Make(const ControlDesign& c, QWidget* parent) {
    // Each case returns its widget, so only a value outside the listed classes reaches the throw
    // after the switch.
    switch (c.control_class) {
      case ControlClass::kPageControl:
        return *new PageControl(parent);
      case ControlClass::kTabSheet: {
        auto* pages = qobject_cast<PageControl*>(parent);
        if (pages == nullptr) {
          throw std::invalid_argument(c.name + " lies in " + c.parent +
                                      ", which is no page control");
        }
        // Made without a parent because addTab reparents the page into the tab widget's inner
        // stack.
        auto* sheet = new QWidget;
        pages->addTab(sheet, ToQString(c.text));
        return *sheet;
      }
      case ControlClass::kEdit: {
        auto* edit = new QLineEdit(parent);
        // Qt's default limit (32767 characters) would cut a restored text.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setText(ToQString(c.text));
        return *edit;
      }
      case ControlClass::kRadioGroup: {
        auto* group = new QGroupBox(ToQString(c.text), parent);
        // Constructing the layout with group installs it there. The indent is scaled and rounded:
        // at a scale of 1.25, 6 units give 7.5 and so 8 pixels.
        auto* column = new ColumnLayout(group, Scaled(kRadioIndent));
        for (const std::string& item : c.items) {
          column->addWidget(new QRadioButton(ToQString(item), group));
        }
        return *group;
      }
      case ControlClass::kPanel: {
        auto* panel = new Panel(ToQString(c.text), parent);
        // A negative colour keeps the parent's background. Other values are read as 0xRRGGBB, so
        // 255 is pure blue.
        if (c.color >= 0) panel->SetColor(QColor::fromRgb(static_cast<QRgb>(c.color)));
        return *panel;
      }
      case ControlClass::kCheckBox: {
        auto* box = new QCheckBox(ToQString(c.text), parent);
        if (!c.on_click.empty()) {
          // The box is also the context object, so the connection ends with it. The handler takes
          // no argument; Qt drops the bool that toggled sends.
          QObject::connect(box, &QCheckBox::toggled, box, Dispatched(c.on_click));
        }
        return *box;
      }
      case ControlClass::kListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        if (c.item_height > 0) SetRowHeight(*list, Scaled(c.item_height));
        list->addItems(ToQStringList(c.items));
        return *list;
      }
      case ControlClass::kComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(ToQStringList(c.items));
        // Adding items to an empty combo box selects the first one, so the selection is cleared
        // afterwards. The edit text comes last because changing the index rewrites it.
        combo->setCurrentIndex(-1);
        combo->setEditText(ToQString(c.text));
        return *combo;
      }
      case ControlClass::kLabel:
        return *new QLabel(ToQString(c.text), parent);
      case ControlClass::kUpDown: {
        auto* up_down = new UpDown(parent);
        QLineEdit* associate = nullptr;
        if (!c.associate.empty()) {
          const auto found = created_.find(c.associate);
          // An associate not created yet and one of another class both end as nullptr and give the
          // same exception.
          associate = found != created_.end() ? qobject_cast<QLineEdit*>(found->second) : nullptr;
          if (associate == nullptr) {
            throw std::invalid_argument(c.name + " steps " + c.associate +
                                        ", which is no edit box");
          }
        }
        up_down->SetAssociate(associate);
        // The range must precede the position, which is clamped at once: with a design range of 0
        // to 500, a position of 250 set first would be cut to the default maximum of 100. Each of
        // these calls also writes to the attached edit box, so its design text gives way to the
        // position.
        up_down->SetRange(c.min, c.max);
        up_down->SetPosition(c.position);
        return *up_down;
      }
      case ControlClass::kButton: {
        auto* button = new QPushButton(ToQString(c.text), parent);
        if (!c.on_click.empty()) {
          QObject::connect(button, &QPushButton::clicked, button, Dispatched(c.on_click));
        }
        return *button;
      }
    }
    throw std::invalid_argument(c.name + " is of an unknown class");
  }

  FormWindow& window_;
  const Handlers& handlers_;
  // Does not own the widgets; their Qt parents do. A repeated name would replace the earlier
  // entry.
  std::unordered_map<std::string, QWidget*> created_;
};

}  // namespace

// Checks the tab order of the whole design first, then creates and places the components, then
// activates pages, and last stores the window's own handlers. An exception during creation leaves
// the widgets made so far in the window.
void BuildWindow(FormWindow& window, const WindowDesign& design, const Handlers& handlers) {
  window.setObjectName(ToQString(design.name));
  window.setWindowTitle(ToQString(design.caption));
  // Before the components, which take the window's font as they are made.
  window.setFont(DesignFont(design.font_points));
  window.resize(Scaled(design.client_width), Scaled(design.client_height));

  Builder builder(window, handlers);
  // Qt's focus chain follows creation order; a design whose tab order
  // differs would need the chain rearranged, which no design asks for.
  std::unordered_map<std::string, int> last_tab_order;  // by parent
  for (const ControlDesign& c : design.controls) {
    // A negative tab order takes no part in the check.
    if (c.tab_order < 0) continue;
    // The first sibling starts from -1, so a tab order of 0 passes. Under one parent 0, 1, 3 is
    // accepted, while 0, 2, 1 throws at the 1; an equal value throws too.
    int& last = last_tab_order.try_emplace(c.parent, -1).first->second;
    if (c.tab_order <= last) {
      throw std::invalid_argument(c.name + " comes before a sibling in the tab order it was " +
                                  "created after");
    }
    last = c.tab_order;
  }
  for (const ControlDesign& c : design.controls) {
    QWidget& widget = builder.Create(c);
    // Set before the placement below, since adjustSize measures a label in its current font.
    // Without a size of its own the component keeps the inherited font.
    if (c.font_points > 0) widget.setFont(DesignFont(c.font_points));
    if (c.control_class == ControlClass::kTabSheet) {
      // A tab sheet takes its page control's display area.
    } else if (c.align_client) {
      // The design rectangle is ignored here; the parent's contents area decides the geometry.
      AlignClient(widget);
    } else if (c.control_class == ControlClass::kLabel) {
      // A label sizes itself to its text (in its own font).
      widget.move(Scaled(c.rect.left), Scaled(c.rect.top));
      widget.adjustSize();
    } else {
      widget.setGeometry(ScaledRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height));
    }
    // An explicit hide lasts when the parent is shown later; components not hidden here appear
    // together with their parent.
    if (!c.visible) widget.setVisible(false);
  }
  for (const ControlDesign& c : design.controls) {
    if (c.control_class != ControlClass::kPageControl) continue;
    PageControl& pages = builder.PageControlNamed(c.name);
    // Stays -1 when no page carries the name, and SetActivePageIndex then leaves the control
    // without an active page. With pages A, B, C and B named, it becomes 1.
    int active = -1;
    for (int i = 0; i < pages.count(); ++i) {
      if (pages.widget(i)->objectName() == ToQString(c.active_page)) active = i;
    }
    pages.SetActivePageIndex(active);
  }
  // Stored without Dispatched, because FormWindow itself runs both through the dispatch point.
  if (!design.on_create.empty()) window.OnCreate = Handler(handlers, design.on_create);
  if (!design.on_close.empty()) window.OnClose = Handler(handlers, design.on_close);
}

}  // namespace formkeeper::window
