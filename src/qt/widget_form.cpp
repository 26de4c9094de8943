// SPDX-License-Identifier: MIT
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
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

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

// Whether name is one Qt gives its own parts ("qt_...").
bool IsQtsOwnName(const QString& name) {
  return name.size() >= 3 && name[0] == u'q' && name[1] == u't' && name[2] == u'_';
}

// A layout holds no state of its own, and Qt deletes a window's layout
// before it hides the window it destroys: no component, though its
// children are walked.
bool IsLayout(QObject* object) {
  return !object->isWidgetType() && qobject_cast<QLayout*>(object) != nullptr;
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
    case ControlOutcome::kConflict:
      return "conflict";
  }
  return "?";
}

}  // namespace

// ---------------------------------------------------------------------------
// The component.

// A component's data, here only, so that it can change without changing
// WidgetComponent's size or layout. The form's walk fills it in.
class FORMKEEPER_QT_NO_EXPORT WidgetComponent::Private {
 public:
  QPointer<QObject> object_;
  QString object_name_;
  std::string name_;
  bool name_ready_ = false;
  const void* key_ = nullptr;
  ListMode list_mode_ = ListMode::kKeepItems;
  bool secret_allowed_ = false;
  bool read_only_kept_ = false;
  bool root_ = false;
  WidgetPart part_ = WidgetPart::kWhole;
};

WidgetComponent::WidgetComponent() : d_(std::make_unique<Private>()) {}
WidgetComponent::WidgetComponent(const WidgetComponent& other)
    : Component(other), d_(std::make_unique<Private>(*other.d_)) {}
WidgetComponent::WidgetComponent(WidgetComponent&& other) noexcept = default;
WidgetComponent& WidgetComponent::operator=(WidgetComponent&& other) noexcept = default;
WidgetComponent::~WidgetComponent() = default;

WidgetComponent& WidgetComponent::operator=(const WidgetComponent& other) {
  if (d_ == nullptr) {
    d_ = std::make_unique<Private>(*other.d_);
  } else if (this != &other) {
    *d_ = *other.d_;
  }
  return *this;
}

std::string WidgetComponent::Name() const {
  if (!d_->name_ready_) {
    d_->name_ = qt::ToUtf8(d_->object_name_);
    d_->name_ += qt::PartSuffix(d_->part_);
    d_->name_ready_ = true;
  }
  return d_->name_;
}

const void* WidgetComponent::KindKey() const { return d_->key_; }
QObject* WidgetComponent::Object() const { return d_->object_.data(); }
bool WidgetComponent::IsRoot() const { return d_->root_; }
ListMode WidgetComponent::GetListMode() const { return d_->list_mode_; }
bool WidgetComponent::SecretAllowed() const { return d_->secret_allowed_; }
bool WidgetComponent::ReadOnlyKept() const { return d_->read_only_kept_; }
WidgetPart WidgetComponent::Part() const { return d_->part_; }

// ---------------------------------------------------------------------------
// The form.

// The form's data and its walk, here only, so that they can change without
// changing WidgetForm's size or layout.
class FORMKEEPER_QT_NO_EXPORT WidgetForm::Private {
 public:
  struct Options {
    QPointer<const QObject> object;
    bool has_list_mode = false;
    ListMode list_mode = ListMode::kKeepItems;
    bool secret_allowed = false;
    bool excluded = false;
    bool has_read_only_kept = false;
    bool read_only_kept = false;
  };
  // How an object's kind is decided.
  enum class Decide { kByClass, kGroupBox, kTextEdit, kButtonGroup, kButton, kAction, kPerObject };
  // What the walk needs to know of a class, found once per class.
  struct ClassInfo {
    bool enter = true;  // walk its children
    Decide decide = Decide::kByClass;
    bool radio = false;          // a QRadioButton
    bool stack = false;          // a QStackedWidget: its pages in page order
    bool action = false;         // a QAction
    bool shows_actions = false;  // a menu bar, menu or toolbar
    // The second entry its objects may have (kWhole: none).
    WidgetPart part = WidgetPart::kWhole;
  };

  explicit Private(QWidget* root) : root_(root) {}

  Options& OptionsOf(const QObject* object);
  const ClassInfo& InfoOf(const QMetaObject* meta);
  const ClassInfo& FindInfo(const QMetaObject* meta);
  const void* KeyOf(QObject* object, const ClassInfo& info, bool root);
  // False when box is surely no radio group (a quick test before the exact
  // one).
  bool MayBeRadioGroup(const QGroupBox& box);
  void Visit(QObject* object, bool root);
  // Lists object, and its second entry, unless it is left out of the form.
  void List(QObject* object, const ClassInfo& info, bool root);
  // Lists the actions widget shows (a menu bar's, a menu's and its
  // submenus', a toolbar's) that the walk would not meet as its objects:
  // an action may live anywhere, or nowhere but in the menu.
  void ListShownActions(const QWidget& widget);
  // Sets a component's options, noting whether they changed.
  void SetOptions(WidgetComponent::Private& component, bool root, const void* key,
                  ListMode list_mode, bool secret_allowed, bool read_only_kept);
  // The walk's next component, filled for object's part.
  WidgetComponent::Private& Next(QObject* object, const QString& name, WidgetPart part);
  // The key of object's second entry part.
  const void* PartKeyOf(const QObject* object, const ClassInfo& info, WidgetPart part);
  const void* StateKeyOf(const QMetaObject* meta, int state);

  QPointer<QWidget> root_;
  ListMode list_mode_ = ListMode::kKeepItems;
  bool read_only_kept_ = false;
  bool second_entries_listed_ = true;
  // The components of the last walk; a walk that meets the same objects
  // again reuses their entries (and their converted names).
  std::vector<WidgetComponent> components_;
  size_t walked_ = 0;  // entries filled by the walk under way
  bool walked_once_ = false;
  // Whether the walk under way changed a component of the last walk.
  bool walk_changed_ = false;
  qulonglong generation_ = 0;
  std::unordered_map<const QObject*, Options> options_;
  std::unordered_map<const QMetaObject*, ClassInfo> classes_;  // node-based: stable
  struct RecentClass {
    const QMetaObject* meta = nullptr;
    const ClassInfo* info = nullptr;
  };
  RecentClass recent_classes_[64];  // by the top 6 bits of a hash
  std::vector<const QMetaObject*> per_object_classes_;
  // The actions and menus the walk under way has met: an action shown in
  // several places is listed once, where it is met first.
  std::vector<const QObject*> met_actions_;
  std::vector<const QWidget*> met_menus_;
  // One key per class and state of the classes whose kind follows both.
  struct StateKey {
    const QMetaObject* meta;
    int state;
  };
  std::vector<std::unique_ptr<StateKey>> state_keys_;  // their addresses are the keys
};

WidgetForm::WidgetForm(QWidget* root) : d_(std::make_unique<Private>(root)) {}

WidgetForm::~WidgetForm() = default;

QWidget* WidgetForm::Root() const { return d_->root_.data(); }

int WidgetForm::ComponentCount() const { return static_cast<int>(d_->components_.size()); }

Component* WidgetForm::Components(int index) const {
  // The keeper hands out mutable components of a const owner, as the
  // ComponentOwner contract has it.
  return &d_->components_.at(static_cast<size_t>(index));
}

bool WidgetForm::Walked() const { return d_->walked_once_; }

void WidgetForm::Refresh() {
  Private& d = *d_;
  // Options of destroyed objects go, so a new object at the same address
  // does not inherit them.
  std::erase_if(d.options_, [](const auto& entry) { return entry.second.object.isNull(); });
  d.walked_ = 0;
  d.walk_changed_ = !d.walked_once_;
  d.met_actions_.clear();
  d.met_menus_.clear();
  if (!d.root_.isNull()) d.Visit(d.root_.data(), true);
  if (d.walked_ != d.components_.size()) {
    d.components_.erase(d.components_.begin() + static_cast<std::ptrdiff_t>(d.walked_),
                        d.components_.end());
    d.walk_changed_ = true;
  }
  d.walked_once_ = true;
  if (d.walk_changed_) {
    // Unique among all forms, so that a follower of one form is never
    // misled by another form it follows later.
    static std::atomic<qulonglong> last{0};
    d.generation_ = ++last;
  }
}

qulonglong WidgetForm::WalkGeneration() const { return d_->generation_; }

bool WidgetForm::LostSinceWalk() const {
  return std::any_of(
      d_->components_.begin(), d_->components_.end(),
      [](const WidgetComponent& component) { return component.Object() == nullptr; });
}

void WidgetForm::Private::Visit(QObject* object, bool root) {
  const ClassInfo& info = InfoOf(object->metaObject());
  List(object, info, root);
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
  if (info.shows_actions || root) ListShownActions(*static_cast<const QWidget*>(object));
}

void WidgetForm::Private::ListShownActions(const QWidget& widget) {
  // Menus are met again through the actions that show them (a menu bar's,
  // a submenu's), some of them also as objects of the walk.
  if (std::find(met_menus_.begin(), met_menus_.end(), &widget) != met_menus_.end()) return;
  met_menus_.push_back(&widget);
  const QList<QAction*> actions = widget.actions();
  for (QAction* action : actions) {
    if (!OwnedByAnotherWindow(*action, root_.data())) {
      List(action, InfoOf(action->metaObject()), false);
    }
    if (const QMenu* menu = action->menu()) ListShownActions(*menu);
  }
}

void WidgetForm::Private::List(QObject* object, const ClassInfo& info, bool root) {
  const QString name = object->objectName();
  if (name.isEmpty() || IsQtsOwnName(name) || IsLayout(object)) return;
  const Options* options = nullptr;
  if (!options_.empty()) {
    const auto found = options_.find(object);
    if (found != options_.end()) options = &found->second;
  }
  if (options != nullptr && options->excluded) return;
  if (info.action) {
    // A form has a few dozen actions at most: a short search.
    if (std::find(met_actions_.begin(), met_actions_.end(), object) != met_actions_.end()) return;
    met_actions_.push_back(object);
  }
  const ListMode list_mode =
      options != nullptr && options->has_list_mode ? options->list_mode : list_mode_;
  const bool secret_allowed = options != nullptr && options->secret_allowed;
  const bool read_only_kept =
      options != nullptr && options->has_read_only_kept ? options->read_only_kept : read_only_kept_;
  SetOptions(Next(object, name, WidgetPart::kWhole), root, KeyOf(object, info, root), list_mode,
             secret_allowed, read_only_kept);
  if (!second_entries_listed_ || info.part == WidgetPart::kWhole) return;
  if (!HasPart(object, info.part)) return;
  // The second entry, right after the first, with the same options.
  SetOptions(Next(object, name, info.part), false, PartKeyOf(object, info, info.part), list_mode,
             secret_allowed, read_only_kept);
}

void WidgetForm::Private::SetOptions(WidgetComponent::Private& component, bool root,
                                     const void* key, ListMode list_mode, bool secret_allowed,
                                     bool read_only_kept) {
  if (component.root_ == root && component.key_ == key && component.list_mode_ == list_mode &&
      component.secret_allowed_ == secret_allowed && component.read_only_kept_ == read_only_kept) {
    return;
  }
  component.root_ = root;
  component.key_ = key;
  component.list_mode_ = list_mode;
  component.secret_allowed_ = secret_allowed;
  component.read_only_kept_ = read_only_kept;
  walk_changed_ = true;
}

WidgetComponent::Private& WidgetForm::Private::Next(QObject* object, const QString& name,
                                                    WidgetPart part) {
  if (walked_ == components_.size()) components_.emplace_back();
  WidgetComponent::Private& component = *components_[walked_++].d_;
  if (component.object_.data() != object || component.part_ != part ||
      !SameText(component.object_name_, name)) {
    component.object_ = object;
    component.object_name_ = name;
    component.part_ = part;
    component.name_ready_ = false;
    walk_changed_ = true;
  }
  return component;
}

const void* WidgetForm::Private::PartKeyOf(const QObject* object, const ClassInfo& info,
                                           WidgetPart part) {
  if (info.decide == Decide::kPerObject) return nullptr;
  return StateKeyOf(object->metaObject(), kPartStates + static_cast<int>(part));
}

const void* WidgetForm::Private::KeyOf(QObject* object, const ClassInfo& info, bool root) {
  if (root) return nullptr;
  int state = 0;
  switch (info.decide) {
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
    case Decide::kButton:
      state = qt::KeptAlone(*static_cast<const QAbstractButton*>(object)) ? 1 : 0;
      break;
    case Decide::kAction:
      state = static_cast<const QAction*>(object)->isCheckable() ? 1 : 0;
      break;
  }
  return StateKeyOf(object->metaObject(), state);
}

const void* WidgetForm::Private::StateKeyOf(const QMetaObject* meta, int state) {
  // A handful of classes and states: a short search finds the key.
  for (const std::unique_ptr<StateKey>& key : state_keys_) {
    if (key->meta == meta && key->state == state) return key.get();
  }
  return state_keys_.emplace_back(std::make_unique<StateKey>(StateKey{meta, state})).get();
}

bool WidgetForm::Private::MayBeRadioGroup(const QGroupBox& box) {
  // A box full of other widgets is common: their classes, known from the
  // walk, rule them out without a class test each.
  for (const QObject* child : box.children()) {
    if (child->isWidgetType() && InfoOf(child->metaObject()).radio) return true;
  }
  return !box.dynamicPropertyNames().isEmpty();
}

const WidgetForm::Private::ClassInfo& WidgetForm::Private::InfoOf(const QMetaObject* meta) {
  // A form has a few dozen classes: a small direct-mapped table answers
  // nearly every look-up before the map is asked.
  RecentClass& recent =
      recent_classes_[(uint64_t{reinterpret_cast<uintptr_t>(meta)} * 0x9E3779B97F4A7C15u) >> 58];
  if (recent.meta == meta) return *recent.info;
  const ClassInfo& info = FindInfo(meta);
  recent = {meta, &info};
  return info;
}

const WidgetForm::Private::ClassInfo& WidgetForm::Private::FindInfo(const QMetaObject* meta) {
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

WidgetForm::Private::Options& WidgetForm::Private::OptionsOf(const QObject* object) {
  if (object == nullptr) throw std::invalid_argument("formkeeper: an option for no object");
  Options& options = options_[object];
  if (options.object != object) options = Options{object};
  return options;
}

void WidgetForm::SetListMode(ListMode mode) { d_->list_mode_ = mode; }

ListMode WidgetForm::GetListMode() const { return d_->list_mode_; }

void WidgetForm::SetListMode(const QObject* object, ListMode mode) {
  Private::Options& options = d_->OptionsOf(object);
  options.has_list_mode = true;
  options.list_mode = mode;
}

void WidgetForm::SetSecretAllowed(const QLineEdit* edit, bool allowed) {
  d_->OptionsOf(edit).secret_allowed = allowed;
}

void WidgetForm::SetReadOnlyKept(bool kept) { d_->read_only_kept_ = kept; }

bool WidgetForm::ReadOnlyKept() const { return d_->read_only_kept_; }

void WidgetForm::SetReadOnlyKept(const QWidget* widget, bool kept) {
  Private::Options& options = d_->OptionsOf(widget);
  options.has_read_only_kept = true;
  options.read_only_kept = kept;
}

void WidgetForm::SetSecondEntriesListed(bool listed) { d_->second_entries_listed_ = listed; }

bool WidgetForm::SecondEntriesListed() const { return d_->second_entries_listed_; }

void WidgetForm::SetExcluded(const QObject* object, bool excluded) {
  d_->OptionsOf(object).excluded = excluded;
}

void WidgetForm::DecideKindPerObject(const QMetaObject& cls) {
  Private& d = *d_;
  d.per_object_classes_.push_back(&cls);
  d.classes_.clear();
  std::fill(std::begin(d.recent_classes_), std::end(d.recent_classes_), Private::RecentClass{});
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
    } else if (control.outcome == ControlOutcome::kConflict) {
      qCInfo(kLog, "%s %s: %s (%s) conflict: %s", qUtf8Printable(what), qUtf8Printable(file_path),
             control.name.c_str(), control.kind.c_str(), control.reason.c_str());
    } else if (details) {
      qCDebug(kLog, "%s %s: %s (%s) %s%s%s", qUtf8Printable(what), qUtf8Printable(file_path),
              control.name.c_str(), control.kind.c_str(), OutcomeText(control.outcome),
              control.reason.empty() ? "" : ": ", control.reason.c_str());
    }
  }
  for (const std::string& note : report.notes) {
    qCWarning(kLog, "%s %s: %s", qUtf8Printable(what), qUtf8Printable(file_path), note.c_str());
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
