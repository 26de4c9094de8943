// SPDX-License-Identifier: MIT
// Kinds that keep one value: the checked state of a checkable group box,
// the value of a spin box, a number box (QDoubleSpinBox), a slider or dial,
// and the date, time or both of a date/time edit in ISO 8601. The values are
// read and written by entry_values.h; a value that does not parse or lies
// outside the widget's range is rejected.
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>

#include "entry_values.h"
#include "kinds.h"

namespace formkeeper::qt {
namespace {

// Turns the value of a single-value Qt widget into one text field and back. Capturing appends the
// widget's current value as a field and reports it written. Applying runs in a fixed order: a
// reader parses the fields, a failed read returns the reader's own result, a value outside the
// widget's inclusive range is rejected with both bounds named, and only then is the setter called,
// if the value differs. A group box has no range, so it skips that step. The adapters have no data
// members of their own; the factory functions at the end hand them out as shared const objects.
std::string OutsideRange(std::string_view value, const std::string& min, const std::string& max) {
  return std::string(value) + " is outside " + min + ".." + max;
}

class GroupBoxKind final : public WidgetKind<QGroupBox> {
 public:
  std::string_view KindName() const override { return "group box"; }

 protected:
  // A group box that is not checkable has no state to keep here. The form's walk gives checkable
  // boxes a key of their own, so boxes of one class that differ in this do not share a key.
  bool Accepts(const QGroupBox& box, const WidgetComponent& /*component*/) const override {
    return box.isCheckable();
  }
  KindResult CaptureWidget(const QGroupBox& box, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    fields.Append(box.isChecked() ? "1" : "0");
    return KindResult::Written();
  }
  KindResult ApplyWidget(QGroupBox& box, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const EntryValue<bool> checked = ReadChecked(fields);
    if (!checked) return checked.NotApplied();
    // An unchecked group box disables its children, so this call can change more than the box
    // itself; it is skipped when the state already matches.
    if (*checked != box.isChecked()) box.setChecked(*checked);
    return KindResult::Restored();
  }
};

// Spin boxes, sliders and dials: an integer within minimum..maximum.
template <class W>
class IntegerKind : public WidgetKind<W> {
 protected:
  KindResult CaptureWidget(const W& widget, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    // Takes the number, not the displayed text: a spin box showing "5 mm" through a suffix is kept
    // as "5".
    fields.Append(std::to_string(widget.value()));
    return KindResult::Written();
  }
  KindResult ApplyWidget(W& widget, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const EntryValue<int> value = ReadWholeNumber(fields);
    if (!value) return value.NotApplied();
    // Must come before setValue, which would silently clamp. With a range of 0..99, a stored 150
    // would become 99; here it is rejected as "150 is outside 0..99", while 0 and 99 themselves
    // pass.
    if (*value < widget.minimum() || *value > widget.maximum()) {
      // The message quotes the stored field, trimmed, rather than the parsed number. The
      // dereference is reached only after the read above gave a value.
      return KindResult::Rejected(OutsideRange(*TrimmedField(fields, 0),
                                               std::to_string(widget.minimum()),
                                               std::to_string(widget.maximum())));
    }
    if (*value != widget.value()) widget.setValue(*value);
    return KindResult::Restored();
  }
};

class SpinBoxKind final : public IntegerKind<QSpinBox> {
 public:
  std::string_view KindName() const override { return "spin box"; }
};

// Bound to the common base class so that one adapter serves sliders and dials; Accepts narrows it
// down again.
class SliderKind final : public IntegerKind<QAbstractSlider> {
 public:
  std::string_view KindName() const override { return "slider"; }

 protected:
  // Not scroll bars: their position follows the content, not the user's
  // setting.
  bool Accepts(const QAbstractSlider& slider, const WidgetComponent& /*component*/) const override {
    // Any other QAbstractSlider subclass is refused too. The answer depends on the class alone,
    // which suits the walk's use of the meta-object as the key for such widgets.
    return qobject_cast<const QSlider*>(&slider) != nullptr ||
           qobject_cast<const QDial*>(&slider) != nullptr;
  }
};

class NumberBoxKind final : public WidgetKind<QDoubleSpinBox> {
 public:
  std::string_view KindName() const override { return "number box"; }

 protected:
  KindResult CaptureWidget(const QDoubleSpinBox& box, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    fields.Append(ExactDecimal(box.value()));
    return KindResult::Written();
  }
  KindResult ApplyWidget(QDoubleSpinBox& box, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const EntryValue<double> value = ReadDecimal(fields);
    if (!value) return value.NotApplied();
    // As with whole numbers, setValue would clamp: in a box of 0..1, a stored 1.5 would turn into
    // 1 unnoticed.
    if (*value < box.minimum() || *value > box.maximum()) {
      return KindResult::Rejected(OutsideRange(
          *TrimmedField(fields, 0), ExactDecimal(box.minimum()), ExactDecimal(box.maximum())));
    }
    // setValue rounds to the box's decimals(), so with two decimals a stored 0.504 shows as 0.5.
    // The comparison uses the unrounded value, so applying 0.504 again calls the setter again.
    if (*value != box.value()) box.setValue(*value);
    return KindResult::Restored();
  }
};

// QDateEdit keeps the date, QTimeEdit the time, any other QDateTimeEdit
// both; milliseconds only when there are some.
class DateTimeKind final : public WidgetKind<QDateTimeEdit> {
 public:
  std::string_view KindName() const override { return "date and time"; }

 protected:
  KindResult CaptureWidget(const QDateTimeEdit& edit, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    // QDateEdit and QTimeEdit both derive from QDateTimeEdit, so they are tested first and the
    // combined form is the fallback. ApplyWidget must branch the same way, or it would read a form
    // other than the one written here.
    if (qobject_cast<const QDateEdit*>(&edit) != nullptr) {
      fields.Append(IsoDate(edit.date()));
    } else if (qobject_cast<const QTimeEdit*>(&edit) != nullptr) {
      fields.Append(IsoTime(edit.time()));
    } else {
      fields.Append(IsoDateTime(edit.dateTime()));
    }
    return KindResult::Written();
  }

  KindResult ApplyWidget(QDateTimeEdit& edit, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    if (qobject_cast<const QDateEdit*>(&edit) != nullptr) {
      // The lambda holds edit by reference, which is fine because Set calls it before returning
      // and does not store it.
      return Set(ReadDate(fields), fields, edit.minimumDate(), edit.maximumDate(), [&](QDate date) {
        if (date != edit.date()) edit.setDate(date);
      });
    }
    if (qobject_cast<const QTimeEdit*>(&edit) != nullptr) {
      return Set(ReadTime(fields), fields, edit.minimumTime(), edit.maximumTime(), [&](QTime time) {
        if (time != edit.time()) edit.setTime(time);
      });
    }
    return Set(ReadDateTime(fields), fields, edit.minimumDateTime(), edit.maximumDateTime(),
               [&](const QDateTime& value) {
                 if (value != edit.dateTime()) edit.setDateTime(value);
               });
  }

 private:
  // The common path of the three branches. Value is deduced from the reader's result and from both
  // bounds, so all must have the same type: QDate, QTime or QDateTime.
  template <class Value, class Setter>
  static KindResult Set(const EntryValue<Value>& value, const FieldList& fields, const Value& min,
                        const Value& max, Setter set) {
    if (!value) return value.NotApplied();
    // Both bounds are allowed: with 08:00:00..17:00:00, 08:00:00 passes and 07:59:59 is rejected.
    // The comparison counts milliseconds, though the bounds in the message are printed without
    // them.
    if (*value < min || *value > max) {
      return KindResult::Rejected(OutsideRange(*TrimmedField(fields, 0),
                                               min.toString(Qt::ISODate).toStdString(),
                                               max.toString(Qt::ISODate).toStdString()));
    }
    set(*value);
    return KindResult::Restored();
  }
};

}  // namespace

// Each call makes a new adapter. Its methods are const and get the widget and fields as arguments,
// so one instance can serve many widgets.
std::shared_ptr<const KindAdapter> MakeGroupBoxKind() { return std::make_shared<GroupBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeSpinBoxKind() { return std::make_shared<SpinBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeNumberBoxKind() { return std::make_shared<NumberBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeSliderKind() { return std::make_shared<SliderKind>(); }
std::shared_ptr<const KindAdapter> MakeDateTimeKind() { return std::make_shared<DateTimeKind>(); }

}  // namespace formkeeper::qt
