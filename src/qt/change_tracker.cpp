// SPDX-License-Identifier: MIT
// ChangeTracker: the design values, the baseline and the counts of widgets
// differing from each, kept up to date by the widgets' own change signals.
// The signals of each widget class are chosen in one place (Connect); an
// application's widget class is followed through the notify signal of its
// user property, or else only at the next operation.
#include "change_tracker.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSlider>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>
#include <exception>
#include <span>
#include <unordered_map>
#include <utility>

#include "kinds.h"

namespace formkeeper::qt {

namespace {

bool SameFields(const FieldList& a, const FieldList& b) {
  const std::span<const std::string> x = a.Fields();
  const std::span<const std::string> y = b.Fields();
  return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

// A group box's own buttons (a radio group box's items).
QList<QAbstractButton*> RadioButtons(const QObject& box) {
  QList<QAbstractButton*> buttons;
  for (QObject* child : box.children()) {
    if (auto* button = qobject_cast<QAbstractButton*>(child)) buttons.append(button);
  }
  return buttons;
}

}  // namespace

struct ChangeTracker::Record {
  WidgetComponent component;
  const QObject* key = nullptr;  // its entry in by_object_ (the object may be gone)
  const KindAdapter* kind = nullptr;
  FieldList design;
  FieldList baseline;
  bool differs_from_baseline = false;
  bool differs_from_design = false;
  // Its change signals tell every change of what its kind captures: while
  // it has had none since it was last compared, it still shows what it
  // showed then, and need not be captured again.
  bool watched = false;
  bool touched = false;  // a change signal came while held
  size_t index = 0;      // its place in records_
  // A radio group box, and the buttons whose signals are connected.
  bool group_box = false;
  QList<QAbstractButton*> buttons;
  std::vector<QMetaObject::Connection> connections;
  std::vector<const QObject*> senders;  // in by_sender_
};

ChangeTracker::ChangeTracker() = default;

ChangeTracker::~ChangeTracker() {
  for (const auto& record : records_) Disconnect(*record);
}

bool ChangeTracker::Capture(Record& record) {
  scratch_.Clear();
  if (record.component.Object() == nullptr) return false;
  try {
    const KindResult result = record.kind->Capture(record.component, scratch_);
    // A secret or a text the file cannot hold is not kept, so never compared.
    if (result.outcome != ControlOutcome::kSkipped) return true;
  } catch (...) {
    // An application's kind that throws: compared as nothing, and the save
    // that meets it says why.
  }
  scratch_.Clear();
  return false;
}

namespace {

// The kind a component is followed by: nullptr for none, or a layout kind.
const KindAdapter* FollowedKind(const KindTable& kinds, const Component& component) {
  const KindAdapter* kind = kinds.Find(component);
  return kind != nullptr && !IsLayoutKind(*kind) ? kind : nullptr;
}

// Whether a kind captures a and b alike: the same part, and the options a
// capture depends on (the name does not count).
bool CapturedAlike(const WidgetComponent& a, const WidgetComponent& b) {
  return a.Part() == b.Part() && a.GetListMode() == b.GetListMode() &&
         a.SecretAllowed() == b.SecretAllowed() && a.ReadOnlyKept() == b.ReadOnlyKept() &&
         a.IsRoot() == b.IsRoot();
}

}  // namespace

void ChangeTracker::FollowButtons(Record& record) {
  // A radio group box's buttons may have come or gone without the walk
  // seeing it. (Only a group box's record needs its object here: for the
  // others, reaching it would cost a cache miss each.)
  if (!record.group_box) return;
  const QObject* object = record.component.Object();
  if (object != nullptr && record.buttons != RadioButtons(*object)) {
    Disconnect(record);
    Connect(record);
  }
}

bool ChangeTracker::StillFollowed(const WidgetForm& form, const KindTable& kinds) const {
  if (form.WalkGeneration() == 0 || form.WalkGeneration() != followed_generation_ ||
      &kinds != followed_kinds_) {
    return false;
  }
  for (const auto& [index, kind] : per_object_kinds_) {
    if (FollowedKind(kinds, *form.Components(index)) != kind) return false;
  }
  return true;
}

void ChangeTracker::Follow(const WidgetForm& form, const KindTable& kinds) {
  if (StillFollowed(form, kinds)) {
    for (const std::unique_ptr<Record>& record : records_) FollowButtons(*record);
    return;
  }
  followed_generation_ = 0;
  per_object_kinds_.clear();
  // Components of one key share a kind: one look-up per key, as the keeper
  // does (nullptr: not followed, no kind or a layout kind).
  std::unordered_map<const void*, const KindAdapter*> by_key;
  const int count = form.ComponentCount();
  std::vector<std::unique_ptr<Record>> followed;
  followed.reserve(static_cast<size_t>(count));
  std::vector<Record*> made;
  size_t next = 0;  // where the last walk's record of the next component most likely is
  for (int i = 0; i < count; ++i) {
    const auto& component = static_cast<const WidgetComponent&>(*form.Components(i));
    QObject* object = component.Object();
    if (object == nullptr) continue;
    const void* key = component.KindKey();
    const KindAdapter* kind = nullptr;
    if (key == nullptr) {
      kind = FollowedKind(kinds, component);
      per_object_kinds_.emplace_back(i, kind);
    } else if (const auto found = by_key.find(key); found != by_key.end()) {
      kind = found->second;
    } else {
      kind = by_key[key] = FollowedKind(kinds, component);
    }
    if (kind == nullptr) continue;

    // Mostly the same objects in the same order as the last walk.
    std::unique_ptr<Record>* last = nullptr;
    if (next < records_.size() && records_[next] != nullptr && records_[next]->key == object) {
      last = &records_[next];
    } else if (Record* known = by_object_.value(object, nullptr)) {
      if (records_[known->index] != nullptr) last = &records_[known->index];
    }
    // (A record whose object was destroyed has left by_object_ and has no
    // key, so an object made at the same address is new.)
    if (last != nullptr && (*last)->kind == kind) {
      Record& record = **last;
      next = record.index + 1;
      if (!CapturedAlike(record.component, component)) {
        record.component = component;
        record.touched = true;  // compared again by the next count
      }
      FollowButtons(record);
      followed.push_back(std::move(*last));
      continue;
    }
    // New, or of another kind now: its values as they are, as its design.
    auto record = std::make_unique<Record>();
    record->component = component;
    record->key = object;
    record->kind = kind;
    if (Capture(*record)) record->design = scratch_;
    record->baseline = record->design;
    made.push_back(record.get());
    followed.push_back(std::move(record));
  }
  // The records no longer met go.
  for (const std::unique_ptr<Record>& record : records_) {
    if (record == nullptr) continue;
    Disconnect(*record);
    if (by_object_.value(record->key, nullptr) == record.get()) by_object_.remove(record->key);
  }
  records_ = std::move(followed);
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->index = i;
  for (Record* record : made) {
    by_object_.insert(record->key, record);
    Connect(*record);
  }
  followed_generation_ = form.WalkGeneration();
  followed_kinds_ = &kinds;
}

bool ChangeTracker::KnownFields(const Component& control, const KindAdapter& kind,
                                FieldList& fields) {
  const auto& component = static_cast<const WidgetComponent&>(control);
  const QObject* object = component.Object();
  if (object == nullptr) return false;
  // Asked in the order of the walk, as the records are.
  Record* record = nullptr;
  if (known_next_ < records_.size() && records_[known_next_] != nullptr &&
      records_[known_next_]->key == object) {
    record = records_[known_next_].get();
  } else {
    record = by_object_.value(object, nullptr);
  }
  if (record == nullptr || record->kind != &kind) return false;
  known_next_ = record->index + 1;
  if (!CapturedAlike(record->component, component)) return false;
  // No change signal since it was last compared, when it showed its
  // baseline: it shows its baseline still. (An empty baseline may be a
  // widget its kind skips: the kind says.)
  if (!record->watched || record->touched || record->differs_from_baseline ||
      record->baseline.Count() == 0) {
    return false;
  }
  for (const std::string& field : record->baseline.Fields()) fields.AppendEmpty() = field;
  return true;
}

void ChangeTracker::TakeBaseline() {
  modified_ = 0;
  non_default_ = 0;
  for (const auto& record : records_) {
    // Unchanged since it was last compared, and equal to its baseline then:
    // it shows its baseline still.
    if (record->watched && !record->touched && !record->differs_from_baseline) {
      if (record->differs_from_design) ++non_default_;
      continue;
    }
    record->touched = false;
    Capture(*record);
    record->baseline = scratch_;
    record->differs_from_baseline = false;
    record->differs_from_design = !SameFields(scratch_, record->design);
    if (record->differs_from_design) ++non_default_;
  }
  has_baseline_ = true;
  Announce();
}

void ChangeTracker::Recount() {
  modified_ = 0;
  non_default_ = 0;
  for (const auto& record : records_) {
    record->touched = false;
    Capture(*record);
    record->differs_from_baseline = !SameFields(scratch_, record->baseline);
    record->differs_from_design = !SameFields(scratch_, record->design);
    if (record->differs_from_baseline) ++modified_;
    if (record->differs_from_design) ++non_default_;
  }
  Announce();
}

void ChangeTracker::Apply(Target target) {
  std::exception_ptr failure;
  FieldList split;
  std::string joined;
  ++held_;
  for (const auto& record : records_) {
    const FieldList& values = target == Target::kBaseline ? record->baseline : record->design;
    if (!Capture(*record) || SameFields(scratch_, values)) continue;
    // As the file would give them: joined, then split, which is what every
    // kind's apply expects (a list's items in one field, quoting undone).
    joined.clear();
    values.AppendJoined(&joined);
    if (joined.empty()) continue;  // nothing would be written, nothing applied
    split.Split(joined);
    try {
      record->kind->Apply(record->component, split);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  --held_;
  Recount();
  if (failure) std::rethrow_exception(failure);
}

void ChangeTracker::SetDiffers(Record& record, bool from_baseline, bool from_design) {
  if (from_baseline != record.differs_from_baseline) {
    modified_ += from_baseline ? 1 : -1;
    record.differs_from_baseline = from_baseline;
  }
  if (from_design != record.differs_from_design) {
    non_default_ += from_design ? 1 : -1;
    record.differs_from_design = from_design;
  }
}

void ChangeTracker::Changed(Record& record) try {
  if (held_ > 0) {
    record.touched = true;
    return;
  }
  Capture(record);
  SetDiffers(record, !SameFields(scratch_, record.baseline), !SameFields(scratch_, record.design));
  Announce();
} catch (...) {
  // Nothing escapes into Qt's signal delivery (an application's kind that
  // throws, memory running out); the widget is compared again at the next
  // operation.
}

void ChangeTracker::SenderChanged() {
  if (Record* record = by_sender_.value(sender(), nullptr)) Changed(*record);
}

void ChangeTracker::Announce() {
  if (held_ > 0) return;
  const bool modified = Modified();
  const bool is_default = Default();
  if (modified != announced_modified_) {
    announced_modified_ = modified;
    Q_EMIT modifiedChanged(modified);
  }
  if (is_default != announced_default_) {
    announced_default_ = is_default;
    Q_EMIT defaultChanged(is_default);
  }
}

void ChangeTracker::Disconnect(Record& record) {
  for (const QMetaObject::Connection& connection : record.connections) disconnect(connection);
  record.connections.clear();
  for (const QObject* sender : record.senders) by_sender_.remove(sender);
  record.senders.clear();
}

// The change signals of each widget class, in one place: whatever changes
// what the widget's kind captures.
void ChangeTracker::Connect(Record& record) {
  QObject* object = record.component.Object();
  if (object == nullptr) return;
  Record* r = &record;
  auto& c = record.connections;
  // Whether the signals tell every change of what the kind captures: only
  // for a built-in kind, and not for a radio group, whose buttons a classic
  // restore renames without a toggle.
  bool tells_all = IsBuiltInKind(*record.kind);
  const auto changed = [this, r] { Changed(*r); };
  c.push_back(connect(object, &QObject::destroyed, this, [this, r] {
    if (by_object_.value(r->key, nullptr) == r) by_object_.remove(r->key);
    r->key = nullptr;
  }));
  const auto watch_model = [&](QAbstractItemModel* model) {
    if (model == nullptr) return;
    c.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, changed));
    c.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, changed));
    c.push_back(connect(model, &QAbstractItemModel::rowsMoved, this, changed));
    c.push_back(connect(model, &QAbstractItemModel::dataChanged, this, changed));
    c.push_back(connect(model, &QAbstractItemModel::modelReset, this, changed));
    c.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, changed));
  };
  if (auto* edit = qobject_cast<QLineEdit*>(object)) {
    c.push_back(connect(edit, &QLineEdit::textChanged, this, changed));
  } else if (auto* list = qobject_cast<QListWidget*>(object)) {
    c.push_back(connect(list, &QListWidget::itemSelectionChanged, this, changed));
    c.push_back(connect(list, &QListWidget::currentRowChanged, this, changed));
    watch_model(list->model());
  } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
    c.push_back(connect(combo, &QComboBox::currentIndexChanged, this, changed));
    c.push_back(connect(combo, &QComboBox::editTextChanged, this, changed));
    watch_model(combo->model());
  } else if (auto* check = qobject_cast<QCheckBox*>(object)) {
    c.push_back(connect(check, &QCheckBox::stateChanged, this, changed));
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    c.push_back(connect(button, &QAbstractButton::toggled, this, changed));
  } else if (auto* group = qobject_cast<QButtonGroup*>(object)) {
    tells_all = false;
    c.push_back(connect(group, &QButtonGroup::idToggled, this, changed));
  } else if (auto* box = qobject_cast<QGroupBox*>(object)) {
    tells_all = box->isCheckable();
    c.push_back(connect(box, &QGroupBox::toggled, this, changed));
    if (!box->isCheckable()) {
      // A radio group box: its own buttons.
      record.group_box = true;
      record.buttons = RadioButtons(*box);
      for (QAbstractButton* radio : record.buttons) {
        c.push_back(connect(radio, &QAbstractButton::toggled, this, changed));
      }
    }
  } else if (auto* spin = qobject_cast<QSpinBox*>(object)) {
    c.push_back(connect(spin, &QSpinBox::valueChanged, this, changed));
  } else if (auto* number = qobject_cast<QDoubleSpinBox*>(object)) {
    c.push_back(connect(number, &QDoubleSpinBox::valueChanged, this, changed));
  } else if (auto* date = qobject_cast<QDateTimeEdit*>(object)) {
    c.push_back(connect(date, &QDateTimeEdit::dateTimeChanged, this, changed));
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(object)) {
    c.push_back(connect(slider, &QAbstractSlider::valueChanged, this, changed));
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
    c.push_back(connect(plain, &QPlainTextEdit::textChanged, this, changed));
  } else if (auto* text = qobject_cast<QTextEdit*>(object)) {
    c.push_back(connect(text, &QTextEdit::textChanged, this, changed));
  } else if (auto* keys = qobject_cast<QKeySequenceEdit*>(object)) {
    c.push_back(connect(keys, &QKeySequenceEdit::keySequenceChanged, this, changed));
  } else if (auto* calendar = qobject_cast<QCalendarWidget*>(object)) {
    c.push_back(connect(calendar, &QCalendarWidget::selectionChanged, this, changed));
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    c.push_back(connect(action, &QAction::toggled, this, changed));
  } else {
    tells_all = false;
    // An application's class: the notify signal of its user property.
    const QMetaProperty user = object->metaObject()->userProperty();
    if (user.isValid() && user.hasNotifySignal()) {
      static const QMetaMethod slot =
          staticMetaObject.method(staticMetaObject.indexOfSlot("SenderChanged()"));
      c.push_back(connect(object, user.notifySignal(), this, slot));
      by_sender_.insert(object, r);
      record.senders.push_back(object);
    }
  }
  record.watched = tells_all;
}

}  // namespace formkeeper::qt
