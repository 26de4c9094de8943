// Kinds that keep one value: the checked state of a checkable group box,
// the value of a spin box, a number box (QDoubleSpinBox), a slider or dial,
// and the date, time or both of a date/time edit in ISO 8601. A value that
// does not parse or lies outside the widget's range is rejected.
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <charconv>
#include <cmath>

#include "kinds.h"

namespace formkeeper::qt {
namespace {

std::string OutsideRange(std::string_view value, const std::string& min, const std::string& max) {
  return std::string(value) + " is outside " + min + ".." + max;
}

class GroupBoxKind final : public WidgetKind<QGroupBox> {
 public:
  std::string_view KindName() const override { return "group box"; }

 protected:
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
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    const std::optional<bool> checked = ReadFlag(*field);
    if (!checked) return KindResult::Rejected(Quoted(*field) + " is not 1 or 0");
    box.setChecked(*checked);
    return KindResult::Restored();
  }
};

// Spin boxes, sliders and dials: an integer within minimum..maximum.
template <class W>
class IntegerKind : public WidgetKind<W> {
 protected:
  KindResult CaptureWidget(const W& widget, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    fields.Append(std::to_string(widget.value()));
    return KindResult::Written();
  }
  KindResult ApplyWidget(W& widget, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    const std::optional<int> value = ReadInteger(*field);
    if (!value) return KindResult::Rejected(Quoted(*field) + " is not a whole number");
    if (*value < widget.minimum() || *value > widget.maximum()) {
      return KindResult::Rejected(
          OutsideRange(*field, std::to_string(widget.minimum()), std::to_string(widget.maximum())));
    }
    widget.setValue(*value);
    return KindResult::Restored();
  }
};

class SpinBoxKind final : public IntegerKind<QSpinBox> {
 public:
  std::string_view KindName() const override { return "spin box"; }
};

class SliderKind final : public IntegerKind<QAbstractSlider> {
 public:
  std::string_view KindName() const override { return "slider"; }

 protected:
  // Not scroll bars: their position follows the content, not the user's
  // setting.
  bool Accepts(const QAbstractSlider& slider, const WidgetComponent& /*component*/) const override {
    return qobject_cast<const QSlider*>(&slider) != nullptr ||
           qobject_cast<const QDial*>(&slider) != nullptr;
  }
};

// The shortest decimal text that reads back as exactly value, with "." and
// no locale: plain digits where they are few ("0.1", "-2", "1000000"),
// else with an exponent ("1e+300").
std::string ExactDecimal(double value) {
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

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
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    double value = 0;
    const char* const end = field->data() + field->size();
    const auto result = std::from_chars(field->data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
      return KindResult::Rejected(Quoted(*field) + " is not a number");
    }
    if (value < box.minimum() || value > box.maximum()) {
      return KindResult::Rejected(
          OutsideRange(*field, ExactDecimal(box.minimum()), ExactDecimal(box.maximum())));
    }
    box.setValue(value);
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
    QString text;
    if (qobject_cast<const QDateEdit*>(&edit) != nullptr) {
      text = edit.date().toString(Qt::ISODate);
    } else if (qobject_cast<const QTimeEdit*>(&edit) != nullptr) {
      text = edit.time().toString(edit.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
    } else {
      const QDateTime value = edit.dateTime();
      text = value.toString(value.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
    }
    fields.Append(text.toStdString());
    return KindResult::Written();
  }

  KindResult ApplyWidget(QDateTimeEdit& edit, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    const QString text = ToQString(*field);
    if (qobject_cast<const QDateEdit*>(&edit) != nullptr) {
      return Set(QDate::fromString(text, Qt::ISODate), *field, "a date (yyyy-MM-dd)",
                 edit.minimumDate(), edit.maximumDate(), [&](QDate date) { edit.setDate(date); });
    }
    if (qobject_cast<const QTimeEdit*>(&edit) != nullptr) {
      return Set(QTime::fromString(text, Qt::ISODateWithMs), *field, "a time (HH:mm:ss)",
                 edit.minimumTime(), edit.maximumTime(), [&](QTime time) { edit.setTime(time); });
    }
    return Set(QDateTime::fromString(text, Qt::ISODateWithMs), *field,
               "a date and time (yyyy-MM-ddTHH:mm:ss)", edit.minimumDateTime(),
               edit.maximumDateTime(), [&](const QDateTime& value) { edit.setDateTime(value); });
  }

 private:
  template <class Value, class Setter>
  static KindResult Set(const Value& value, std::string_view field, const char* what,
                        const Value& min, const Value& max, Setter set) {
    if (!value.isValid()) return KindResult::Rejected(Quoted(field) + " is not " + what);
    if (value < min || value > max) {
      return KindResult::Rejected(OutsideRange(field, min.toString(Qt::ISODate).toStdString(),
                                               max.toString(Qt::ISODate).toStdString()));
    }
    set(value);
    return KindResult::Restored();
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeGroupBoxKind() { return std::make_shared<GroupBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeSpinBoxKind() { return std::make_shared<SpinBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeNumberBoxKind() { return std::make_shared<NumberBoxKind>(); }
std::shared_ptr<const KindAdapter> MakeSliderKind() { return std::make_shared<SliderKind>(); }
std::shared_ptr<const KindAdapter> MakeDateTimeKind() { return std::make_shared<DateTimeKind>(); }

}  // namespace formkeeper::qt
