// The widget tree as the keeper's form: the depth-first walk that lists the
// named objects, the per-widget options, and the logging of reports.
#include "formkeeper/widget_form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "item_lists.h"
#include "kinds.h"

namespace formkeeper {

Q_LOGGING_CATEGORY(kLog, "formkeeper", QtInfoMsg)

namespace {

// Composite widgets whose children are Qt's own parts (the line edit of a
// spin box, the popup of a combo box, the viewport of an item view, the
// scroll buttons of a tab bar, the controls of a standard dialog): the walk
// does not enter them.
const QMetaObject* const kClosedClasses[] = {
    &QAbstractSpinBox::staticMetaObject, &QComboBox::staticMetaObject,
    &QLineEdit::staticMetaObject,        &QTextEdit::staticMetaObject,
    &QPlainTextEdit::staticMetaObject,   &QAbstractItemView::staticMetaObject,
    &QCalendarWidget::staticMetaObject,  &QAbstractButton::staticMetaObject,
    &QDialogButtonBox::staticMetaObject, &QFileDialog::staticMetaObject,
    &QColorDialog::staticMetaObject,     &QFontDialog::staticMetaObject,
    &QInputDialog::staticMetaObject,     &QMessageBox::staticMetaObject,
    &QTabBar::staticMetaObject,          &QKeySequenceEdit::staticMetaObject,
};

// The buttons whose kind follows their state: kept alone, or as part of a
// group (qt::KeptAlone). A check box keeps its own entry wherever it is.
const QMetaObject* const kGroupedButtonClasses[] = {
    &QPushButton::staticMetaObject,
    &QToolButton::staticMetaObject,
    &QRadioButton::staticMetaObject,
};

// The widgets that show actions the walk may not meet as their objects.
const QMetaObject* const kActionShowingClasses[] = {
    &QMenuBar::staticMetaObject,
    &QMenu::staticMetaObject,
    &QToolBar::staticMetaObject,
};

// The key states of second entries, apart from those of the objects' own.
constexpr int kPartStates = 16;

bool InheritsAny(const QMetaObject* meta, const auto& classes) {
  for (const QMetaObject* cls : classes) {
    if (meta->inherits(cls)) return true;
  }
  return false;
}

// A separate window below the form (a dialog made with the form as its
// parent): a form of its own. Popups, tool windows and the like are not.
bool IsChildWindow(const QObject* object) {
  if (!object->isWidgetType()) return false;
  const auto* widget = static_cast<const QWidget*>(object);
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Window || type == Qt::Dialog;
}

// Whether an action the form shows belongs to another window (a dialog
// made with the form as its parent, another top-level window): owned, up
// its parents, by such a window before the form's root.
bool OwnedByAnotherWindow(const QObject& action, const QWidget* root) {
  for (const QObject* owner = action.parent(); owner != nullptr; owner = owner->parent()) {
    if (owner == root) return false;
    if (IsChildWindow(owner)) return true;
  }
  return false;
}

// Whether object, of a class that may have part, has it now.
bool HasPart(const QObject* object, WidgetPart part) {
  switch (part) {
    case WidgetPart::kWhole:
      return false;
    case WidgetPart::kEditText:
      return static_cast<const QComboBox*>(object)->isEditable();
    case WidgetPart::kExpandedItems:
      return true;
  }
  return false;
}

// Whether name is one Qt gives its own parts ("qt_...").
bool IsQtsOwnName(const QString& name) {
  return name.size() >= 3 && name[0] == u'q' && name[1] == u't' && name[2] == u'_';
}

// Equal texts, most often the very same shared string.
bool SameText(const QString& a, const QString& b) {
  return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

const char* OutcomeText(ControlOutcome outcome) {
  switch (outcome) {
    case ControlOutcome::kWritten:
      return "written";
    case ControlOutcome::kSkipped:
      return "skipped";
    case ControlOutcome::kRestored:
      return "restored";
    case ControlOutcome::kNoEntry:
      return "no entry";
    case ControlOutcome::kRejected:
      return "rejected";
  }
  return "?";
}

}  // namespace

std::string WidgetComponent::Name() const {
  if (!name_ready_) {
    name_ = qt::ToUtf8(object_name_);
    name_ += qt::PartSuffix(part_);
    name_ready_ = true;
  }
  return name_;
}

WidgetForm::WidgetForm(QWidget* root) : root_(root) {}

WidgetForm::~WidgetForm() = default;

Component* WidgetForm::Components(int index) const {
  // The keeper hands out mutable components of a const owner, as the
  // ComponentOwner contract has it.
  return const_cast<WidgetComponent*>(&components_.at(static_cast<size_t>(index)));
}

void WidgetForm::Refresh() {
  // Options of destroyed objects go, so a new object at the same address
  // does not inherit them.
  std::erase_if(options_, [](const auto& entry) { return entry.second.object.isNull(); });
  walked_ = 0;
  met_actions_.clear();
  met_menus_.clear();
  if (!root_.isNull()) {
    Visit(root_.data(), true);
    // The root's own actions (shortcuts, a context menu), after all else.
    ListShownActions(*root_);
  }
  components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(walked_), components_.end());
  walked_once_ = true;
}

bool WidgetForm::LostSinceWalk() const {
  return std::any_of(components_.begin(), components_.end(),
                     [](const WidgetComponent& component) { return component.object_.isNull(); });
}

void WidgetForm::Visit(QObject* object, bool root) {
  const ClassInfo& info = InfoOf(object->metaObject());
  if (info.action) {
    // Met as an object of the tree and again where a menu or tool bar
    // shows it, an action counts once. A form has a few dozen actions at
    // most: a short search.
    if (std::find(met_actions_.begin(), met_actions_.end(), object) != met_actions_.end()) return;
    met_actions_.push_back(object);
  }
  QString name = object->objectName();
  if (!name.isEmpty() && !IsQtsOwnName(name)) {
    const Options* options = nullptr;
    if (!options_.empty()) {
      const auto found = options_.find(object);
      if (found != options_.end()) options = &found->second;
    }
    if (options == nullptr || !options->excluded) {
      if (walked_ == components_.size()) components_.emplace_back();
      WidgetComponent& component = components_[walked_++];
      if (component.object_.data() != object || component.part_ != WidgetPart::kWhole ||
          !SameText(component.object_name_, name)) {
        component.object_ = object;
        component.object_name_ = std::move(name);
        component.part_ = WidgetPart::kWhole;
        component.name_ready_ = false;
      }
      component.root_ = root;
      component.key_ = KeyOf(object, info, root);
      component.list_mode_ =
          options != nullptr && options->has_list_mode ? options->list_mode : list_mode_;
      component.secret_allowed_ = options != nullptr && options->secret_allowed;
      component.read_only_kept_ = options != nullptr && options->has_read_only_kept
                                      ? options->read_only_kept
                                      : read_only_kept_;
      if (info.part != WidgetPart::kWhole && second_entries_listed_) ListPart(object, info);
    }
  }
  if (!info.enter) {
    // Nothing inside is the application's.
  } else if (info.stack) {
    // A stacked widget (also a QTabWidget's) lowers new pages and raises the
    // page it shows, which reorders its children: its pages go in page
    // order, then its other children.
    const auto* stack = static_cast<const QStackedWidget*>(object);
    const int pages = stack->count();
    for (int i = 0; i < pages; ++i) Visit(stack->widget(i), false);
    for (QObject* child : object->children()) {
      if (child->isWidgetType() && stack->indexOf(static_cast<QWidget*>(child)) >= 0) continue;
      if (!IsChildWindow(child)) Visit(child, false);
    }
  } else {
    for (QObject* child : object->children()) {
      if (IsChildWindow(child)) continue;
      Visit(child, false);
    }
  }
  // After the objects inside, so that an action met both ways is listed
  // where it lives.
  if (info.shows_actions) ListShownActions(*static_cast<const QWidget*>(object));
}

void WidgetForm::ListPart(QObject* object, const ClassInfo& info) {
  if (!HasPart(object, info.part)) return;
  // The object's own component is the last one; its name and options are
  // taken before the list may grow and move it.
  const WidgetComponent& whole = components_[walked_ - 1];
  QString name = whole.object_name_;
  const ListMode list_mode = whole.list_mode_;
  const bool secret_allowed = whole.secret_allowed_;
  const bool read_only_kept = whole.read_only_kept_;
  if (walked_ == components_.size()) components_.emplace_back();
  WidgetComponent& part = components_[walked_++];
  if (part.object_.data() != object || part.part_ != info.part ||
      !SameText(part.object_name_, name)) {
    part.object_ = object;
    part.object_name_ = std::move(name);
    part.part_ = info.part;
    part.name_ready_ = false;
  }
  part.root_ = false;
  part.key_ = PartKeyOf(object, info, info.part);
  part.list_mode_ = list_mode;
  part.secret_allowed_ = secret_allowed;
  part.read_only_kept_ = read_only_kept;
}

void WidgetForm::ListShownActions(const QWidget& widget) {
  // Menus are met again through the actions that show them (a menu bar's,
  // a submenu's), some of them also as objects of the walk.
  if (std::find(met_menus_.begin(), met_menus_.end(), &widget) != met_menus_.end()) return;
  met_menus_.push_back(&widget);
  const QList<QAction*> actions = widget.actions();
  for (QAction* action : actions) {
    if (!OwnedByAnotherWindow(*action, root_.data())) Visit(action, false);
    if (const QMenu* menu = action->menu()) ListShownActions(*menu);
  }
}

const void* WidgetForm::KeyOf(QObject* object, const ClassInfo& info, bool root) {
  if (root) return nullptr;
  int state = 0;
  switch (info.decide) {
    case Decide::kButton:
      state = qt::KeptAlone(*static_cast<const QAbstractButton*>(object)) ? 1 : 0;
      break;
    case Decide::kAction:
      state = static_cast<const QAction*>(object)->isCheckable() ? 1 : 0;
      break;
    case Decide::kByClass:
      return object->metaObject();
    case Decide::kPerObject:
      return nullptr;
    case Decide::kGroupBox: {
      const auto* box = static_cast<const QGroupBox*>(object);
      state = box->isCheckable() ? 1 : MayBeRadioGroup(*box) && qt::IsRadioGroupBox(*box) ? 2 : 0;
      break;
    }
    case Decide::kTextEdit:
      state = static_cast<const QTextEdit*>(object)->acceptRichText() ? 1 : 0;
      break;
    case Decide::kButtonGroup:
      state = static_cast<const QButtonGroup*>(object)->exclusive() ? 1 : 0;
      break;
  }
  return StateKeyOf(object->metaObject(), state);
}

const void* WidgetForm::PartKeyOf(const QObject* object, const ClassInfo& info, WidgetPart part) {
  if (info.decide == Decide::kPerObject) return nullptr;
  return StateKeyOf(object->metaObject(), kPartStates + static_cast<int>(part));
}

const void* WidgetForm::StateKeyOf(const QMetaObject* meta, int state) {
  // A handful of classes and states: a short search finds the key.
  for (const std::unique_ptr<StateKey>& key : state_keys_) {
    if (key->meta == meta && key->state == state) return key.get();
  }
  return state_keys_.emplace_back(std::make_unique<StateKey>(StateKey{meta, state})).get();
}

bool WidgetForm::MayBeRadioGroup(const QGroupBox& box) {
  // A box full of other widgets is common: their classes, known from the
  // walk, rule them out without a class test each.
  for (const QObject* child : box.children()) {
    if (child->isWidgetType() && InfoOf(child->metaObject()).radio) return true;
  }
  return !box.dynamicPropertyNames().isEmpty();
}

const WidgetForm::ClassInfo& WidgetForm::InfoOf(const QMetaObject* meta) {
  // A form has a few dozen classes: a small direct-mapped table answers
  // nearly every look-up before the map is asked.
  RecentClass& recent =
      recent_classes_[(uint64_t{reinterpret_cast<uintptr_t>(meta)} * 0x9E3779B97F4A7C15u) >> 58];
  if (recent.meta == meta) return *recent.info;
  const ClassInfo& info = FindInfo(meta);
  recent = {meta, &info};
  return info;
}

const WidgetForm::ClassInfo& WidgetForm::FindInfo(const QMetaObject* meta) {
  const auto found = classes_.find(meta);
  if (found != classes_.end()) return found->second;
  ClassInfo info;
  info.enter = !InheritsAny(meta, kClosedClasses);
  info.radio = meta->inherits(&QRadioButton::staticMetaObject);
  info.stack = meta->inherits(&QStackedWidget::staticMetaObject);
  info.action = meta->inherits(&QAction::staticMetaObject);
  info.shows_actions = InheritsAny(meta, kActionShowingClasses);
  if (meta->inherits(&QComboBox::staticMetaObject)) {
    info.part = WidgetPart::kEditText;
  } else if (meta->inherits(&QTreeView::staticMetaObject)) {
    info.part = WidgetPart::kExpandedItems;
  }
  if (InheritsAny(meta, per_object_classes_)) {
    info.decide = Decide::kPerObject;
  } else if (meta->inherits(&QGroupBox::staticMetaObject)) {
    info.decide = Decide::kGroupBox;
  } else if (meta->inherits(&QTextEdit::staticMetaObject)) {
    info.decide = Decide::kTextEdit;
  } else if (meta->inherits(&QButtonGroup::staticMetaObject)) {
    info.decide = Decide::kButtonGroup;
  } else if (InheritsAny(meta, kGroupedButtonClasses)) {
    info.decide = Decide::kButton;
  } else if (info.action) {
    info.decide = Decide::kAction;
  }
  return classes_.emplace(meta, info).first->second;
}

WidgetForm::Options& WidgetForm::OptionsOf(const QObject* object) {
  if (object == nullptr) throw std::invalid_argument("formkeeper: an option for no object");
  Options& options = options_[object];
  if (options.object != object) options = Options{object};
  return options;
}

void WidgetForm::SetListMode(const QObject* object, ListMode mode) {
  Options& options = OptionsOf(object);
  options.has_list_mode = true;
  options.list_mode = mode;
}

void WidgetForm::SetSecretAllowed(const QLineEdit* edit, bool allowed) {
  OptionsOf(edit).secret_allowed = allowed;
}

void WidgetForm::SetReadOnlyKept(const QWidget* widget, bool kept) {
  Options& options = OptionsOf(widget);
  options.has_read_only_kept = true;
  options.read_only_kept = kept;
}

void WidgetForm::SetExcluded(const QObject* object, bool excluded) {
  OptionsOf(object).excluded = excluded;
}

void WidgetForm::DecideKindPerObject(const QMetaObject& cls) {
  per_object_classes_.push_back(&cls);
  classes_.clear();
  std::fill(std::begin(recent_classes_), std::end(recent_classes_), RecentClass{});
}

namespace qt {

std::string_view PartSuffix(WidgetPart part) {
  switch (part) {
    case WidgetPart::kWhole:
      return {};
    case WidgetPart::kEditText:
      return ".TEXT";
    case WidgetPart::kExpandedItems:
      return ".EXPANDED";
  }
  return {};
}

}  // namespace qt

const QLoggingCategory& LoggingCategory() { return kLog(); }

void LogReport(const KeeperReport& report, std::string_view operation, const QString& file_path) {
  const QString what =
      QString::fromUtf8(operation.data(), static_cast<qsizetype>(operation.size()));
  const bool details = kLog().isDebugEnabled();
  int rejected = 0;
  for (const ControlReport& control : report.controls) {
    if (control.outcome == ControlOutcome::kRejected) {
      ++rejected;
      qCInfo(kLog, "%s %s: %s (%s) rejected: %s", qUtf8Printable(what), qUtf8Printable(file_path),
             control.name.c_str(), control.kind.c_str(), control.reason.c_str());
    } else if (details) {
      qCDebug(kLog, "%s %s: %s (%s) %s%s%s", qUtf8Printable(what), qUtf8Printable(file_path),
              control.name.c_str(), control.kind.c_str(), OutcomeText(control.outcome),
              control.reason.empty() ? "" : ": ", control.reason.c_str());
    }
  }
  if (details) {
    for (const std::string& entry : report.unknown_entries) {
      qCDebug(kLog, "%s %s: entry %s names no control", qUtf8Printable(what),
              qUtf8Printable(file_path), entry.c_str());
    }
    qCDebug(kLog, "%s %s: %d controls, %d rejected, %d entries naming no control",
            qUtf8Printable(what), qUtf8Printable(file_path),
            static_cast<int>(report.controls.size()), rejected,
            static_cast<int>(report.unknown_entries.size()));
  }
}

}  // namespace formkeeper
