// SPDX-License-Identifier: MIT
// ChangeTracker: FormState's memory of what its widgets showed. Per kept
// widget of a value kind (not the layout kinds, see IsLayoutKind) it holds
// the design values (first seen), the baseline (last restored or saved) and
// whether the widget differs from each; the widgets' own change signals keep
// that up to date one widget at a time, so the form's answers are counts.
// No file is touched here.
#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formkeeper/control_kinds.h"
#include "formkeeper/widget_form.h"

namespace formkeeper::qt {

class FORMKEEPER_QT_NO_EXPORT ChangeTracker final : public QObject {
  Q_OBJECT

 public:
  ChangeTracker();
  ~ChangeTracker() override;
  ChangeTracker(const ChangeTracker&) = delete;
  ChangeTracker& operator=(const ChangeTracker&) = delete;

  // Follows the value widgets of form's last walk, as kinds decide them.
  // A widget met for the first time has its current values taken as its
  // design values and its baseline, and its change signals connected; one
  // no longer met is let go. Leaves the counts to Recount or TakeBaseline.
  void Follow(const WidgetForm& form, const KindTable& kinds);
  // Fills fields with what kind's Capture of control would give now, when
  // that is known without asking the widget: the widget is followed by
  // kind with the same options, its change signals tell every change, and
  // it has shown its baseline since it was last compared. Returns false,
  // leaving fields as they were, otherwise. For the keeper's baseline.
  bool KnownFields(const Component& control, const KindAdapter& kind, FieldList& fields);
  // The kinds table changed: the next Follow decides every widget's kind
  // again.
  void KindsChanged() { followed_generation_ = 0; }
  // The values the widgets show become the baseline; from now on the form
  // can be modified.
  void TakeBaseline();
  // Compares every widget with its baseline and design values again.
  void Recount();

  enum class Target { kBaseline, kDesign };
  // Applies the target values, through the kinds, to every widget that
  // does not show them; then recounts. The first exception a kind threw
  // (an application's handler) is rethrown after all widgets had their turn.
  void Apply(Target target);

  // While held, change signals are not looked at (an operation applies
  // values; a Recount or TakeBaseline follows it). Nested holds count.
  void Hold() { ++held_; }
  void Release() {
    if (held_ > 0) --held_;
  }

  bool Modified() const { return has_baseline_ && modified_ > 0; }
  bool Default() const { return non_default_ == 0; }

 Q_SIGNALS:
  // The answer of Modified() or Default() changed (not while held).
  void modifiedChanged(bool modified);
  void defaultChanged(bool isDefault);

 private Q_SLOTS:
  // A change signal connected by its QMetaMethod (an application's widget
  // with a user property): the record is found by the sender.
  void SenderChanged();

 private:
  struct Record;
  // Captures record's widget into scratch_; false when it cannot be (the
  // widget is gone, its kind skips it or throws), leaving scratch_ empty.
  bool Capture(Record& record);
  // Connects a radio group box's signals again when its buttons changed.
  void FollowButtons(Record& record);
  // Compares the widget again after one of its change signals.
  void Changed(Record& record);
  void Connect(Record& record);
  void Disconnect(Record& record);
  void SetDiffers(Record& record, bool from_baseline, bool from_design);
  // Emits the signals whose answers changed since they were last emitted.
  void Announce();
  // Whether the walk Follow was last given, found again, needs no Follow:
  // the same components, and the same kinds for those decided per object.
  bool StillFollowed(const WidgetForm& form, const KindTable& kinds) const;

  std::vector<std::unique_ptr<Record>> records_;
  // The walk last followed, and its components whose kind is decided per
  // object (no kind key) with the kind they had (nullptr: none, or a
  // layout kind).
  qulonglong followed_generation_ = 0;
  const KindTable* followed_kinds_ = nullptr;
  std::vector<std::pair<int, const KindAdapter*>> per_object_kinds_;
  size_t known_next_ = 0;  // KnownFields: where the next control's record most likely is
  QHash<const QObject*, Record*> by_object_;
  QHash<const QObject*, Record*> by_sender_;  // the SenderChanged connections only
  FieldList scratch_;
  int modified_ = 0;     // records differing from their baseline
  int non_default_ = 0;  // records differing from their design values
  bool has_baseline_ = false;
  int held_ = 0;
  bool announced_modified_ = false;
  bool announced_default_ = true;
};

}  // namespace formkeeper::qt
