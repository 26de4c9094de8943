// SPDX-License-Identifier: MIT
/// @file
/// The kinds of control the keeper keeps. A kind is one small adapter with
/// three parts: a class test that recognises its components, the capture of a
/// component's state as a list of fields, and the apply of such a list back
/// onto the live component. A KindTable holds kinds in order and gives each
/// component the first kind whose test it passes; the keeper only ever talks
/// to the table. A new kind, or an application's own control class, is one
/// adapter registered in one table.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "formkeeper/component_view.h"
#include "formkeeper/fields.h"
#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// The numbers of the six classic kinds; part of the state file's meaning
/// (the field layout of each kind), never changed.
enum ControlKind {
  /// Not a classic kind.
  ckNone = -1,
  /// An edit box (EditView).
  ckEdit = 0,
  /// A list box (ListBoxView).
  ckListBox = 1,
  /// A combo box (ComboBoxView).
  ckComboBox = 2,
  /// A check box (CheckBoxView).
  ckCheckBox = 3,
  /// A radio group (RadioGroupView).
  ckRadioGroup = 4,
  /// A page control (PageControlView).
  ckPageControl = 5,
};

/// What became of one control in one keeper operation.
enum class ControlOutcome {
  kWritten,   ///< save: its entry was written (or it had nothing to write)
  kSkipped,   ///< its state was kept out of the file (a secret, a text with a
              ///< line break), or its entry was not applied
  kRestored,  ///< load: its entry was applied
  kNoEntry,   ///< load: the file holds no fields for it; it kept its state
  kRejected,  ///< load: a value did not fit the live control, which kept that
              ///< part of its state
  kConflict,  ///< merging save: changed both here and in the file since this
              ///< form's baseline; this form's value was written over the other
};

/// The outcome of capturing or applying one control, with the reason for a
/// skip or a rejection in words a user understands ("index 9 is past the 3
/// items").
struct KindResult {
  /// What became of the control.
  ControlOutcome outcome = ControlOutcome::kRestored;
  /// Why it was skipped or rejected; empty otherwise.
  std::string reason;

  /// The state was captured (its entry is written).
  static KindResult Written() { return {ControlOutcome::kWritten, {}}; }
  /// The entry was applied.
  static KindResult Restored() { return {ControlOutcome::kRestored, {}}; }
  /// The state stays out of the file, or the entry was not applied, for the
  /// reason why.
  static KindResult Skipped(std::string why) { return {ControlOutcome::kSkipped, std::move(why)}; }
  /// A value did not fit the live control, for the reason why.
  static KindResult Rejected(std::string why) {
    return {ControlOutcome::kRejected, std::move(why)};
  }
};

/// One kind of control.
class FORMKEEPER_PERSISTENCE_EXPORT KindAdapter {
 public:
  virtual ~KindAdapter() = default;

  /// A short name of the kind for reports ("edit box").
  virtual std::string_view KindName() const = 0;

  /// The class test: whether component is of this kind.
  virtual bool Matches(const Component& component) const = 0;

  /// Appends the fields of component's state to fields, which is empty on
  /// entry. Returns Written, or Skipped with the reason when the state must
  /// stay out of the file. Fields that join to the empty text write no entry.
  virtual KindResult Capture(const Component& component, FieldList& fields) const = 0;

  /// Applies the fields of component's entry (as split, untrimmed; at least
  /// one) to component. Returns Restored, or Rejected with the reason when a
  /// value does not fit the live control. Bad content never throws; an
  /// exception from the control's own event handlers (a click handler) passes
  /// to the caller.
  virtual KindResult Apply(Component& component, const FieldList& fields) const = 0;
};

/// A kind over one view class of component_view.h (or any Component
/// subclass): its class test is a dynamic_cast to View, and the capture and
/// apply receive the View.
template <class View>
class ViewKind : public KindAdapter {
 public:
  bool Matches(const Component& component) const final {
    return dynamic_cast<const View*>(&component) != nullptr;
  }
  KindResult Capture(const Component& component, FieldList& fields) const final {
    return CaptureView(ViewOf(component), fields);
  }
  KindResult Apply(Component& component, const FieldList& fields) const final {
    return ApplyView(const_cast<View&>(ViewOf(component)), fields);
  }

 protected:
  /// Capture (see KindAdapter::Capture) of a component of this kind, given
  /// as its View.
  virtual KindResult CaptureView(const View& view, FieldList& fields) const = 0;
  /// Apply (see KindAdapter::Apply) to a component of this kind, given as
  /// its View.
  virtual KindResult ApplyView(View& view, const FieldList& fields) const = 0;

 private:
  // The View of component; throws std::bad_cast when it has none. A form
  // holds many components of one class, and a dynamic_cast walks the class's
  // bases comparing type names each time, so the place of the View within
  // an object of the class last seen is remembered (per thread): for another
  // object of exactly that class (same type_info) the View lies at the same
  // offset from the start of the whole object.
  static const View& ViewOf(const Component& component) {
    struct Known {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
    };
    thread_local Known known;
    const std::type_info& type = typeid(component);
    const char* object = static_cast<const char*>(dynamic_cast<const void*>(&component));
    if (known.type != &type) {
      const View& view = dynamic_cast<const View&>(component);
      known = Known{&type, reinterpret_cast<const char*>(&view) - object};
      return view;
    }
    return *std::launder(reinterpret_cast<const View*>(object + known.offset));
  }
};

/// An ordered table of kinds; the first kind whose test a component passes is
/// its kind. Copies share the kinds, which are immutable.
class FORMKEEPER_PERSISTENCE_EXPORT KindTable {
 public:
  /// An empty table: it keeps nothing.
  KindTable();

  /// Adds kind (not null) after the kinds already there: it decides only for
  /// components that no earlier kind claims.
  KindTable& Add(std::shared_ptr<const KindAdapter> kind);
  /// Adds kind (not null) before all others: for a control class whose own
  /// kind must win over the kind of a class it derives from.
  KindTable& AddFirst(std::shared_ptr<const KindAdapter> kind);

  /// The kind of component, nullptr when it is of none (it is not kept).
  const KindAdapter* Find(const Component& component) const;

  /// The kinds, in the order of their tests.
  const std::vector<std::shared_ptr<const KindAdapter>>& Kinds() const;

  /// The six classic kinds over the views of component_view.h, in their fixed
  /// order of tests: edit box (EditView), list box (ListBoxView), combo box
  /// (ComboBoxView), check box (CheckBoxView), radio group (RadioGroupView),
  /// page control (PageControlView). They apply a state exactly as the views'
  /// contracts describe and never reject.
  static const KindTable& Classic();

  /// A copy, sharing other's kinds.
  KindTable(const KindTable& other);
  /// Takes other's kinds; other may then only be assigned to or destroyed.
  KindTable(KindTable&& other) noexcept;
  /// Replaces the kinds by other's, shared.
  KindTable& operator=(const KindTable& other);
  /// Takes other's kinds; other may then only be assigned to or destroyed.
  KindTable& operator=(KindTable&& other) noexcept;
  ~KindTable();

 private:
  // The kinds, in control_kinds.cpp.
  class Private;
  std::unique_ptr<Private> d_;
};

/// The classic kind numbered kind, as Classic() holds it. kind is one of
/// ckEdit..ckPageControl; any other value throws std::out_of_range.
FORMKEEPER_PERSISTENCE_EXPORT const KindAdapter& ClassicKind(ControlKind kind);

}  // namespace formkeeper
