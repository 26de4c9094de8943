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
    if (*value != widget.value()) widget.setValue(*value);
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
    // A plus sign is taken, as for whole numbers (the parse takes none).
    const char* begin = field->data();
    const char* const end = begin + field->size();
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
      return KindResult::Rejected(Quoted(*field) + " is not a number");
    }
    if (value < box.minimum() || value > box.maximum()) {
      return KindResult::Rejected(
          OutsideRange(*field, ExactDecimal(box.minimum()), ExactDecimal(box.maximum())));
    }
    if (value != box.value()) box.setValue(value);
    return KindResult::Restored();
  }
};

// value as width decimal digits, with leading zeros.
void AppendDigits(std::string& text, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<size_t>(width));
}

// ISO 8601 as Qt writes it (Qt::ISODate, Qt::ISODateWithMs when there are
// milliseconds), written directly for the years 0..9999 of a date edit,
// which is much cheaper than Qt's general formatter.
std::string IsoDate(QDate date) {
  if (!date.isValid() || date.year() < 0 || date.year() > 9999) {
    return date.toString(Qt::ISODate).toStdString();
  }
  std::string text;
  text.reserve(10);
  AppendDigits(text, date.year(), 4);
  text += '-';
  AppendDigits(text, date.month(), 2);
  text += '-';
  AppendDigits(text, date.day(), 2);
  return text;
}

std::string IsoTime(QTime time) {
  if (!time.isValid()) return std::string();
  std::string text;
  text.reserve(12);
  AppendDigits(text, time.hour(), 2);
  text += ':';
  AppendDigits(text, time.minute(), 2);
  text += ':';
  AppendDigits(text, time.second(), 2);
  if (time.msec() != 0) {
    text += '.';
    AppendDigits(text, time.msec(), 3);
  }
  return text;
}

// A date written as IsoDate writes one (yyyy-MM-dd, ten characters), read
// without Qt's general parser, which took half the time of a restore of a
// date edit; anything else as Qt::ISODate reads it.
QDate ReadIsoDate(std::string_view text) {
  const auto digits = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    if (year >= 0 && month >= 0 && day >= 0) return QDate(year, month, day);
  }
  return QDate::fromString(ToQString(text), Qt::ISODate);
}

std::string IsoDateTime(const QDateTime& value) {
  // Only local time goes without a zone suffix.
  if (value.timeSpec() != Qt::LocalTime || !value.isValid()) {
    return value.toString(value.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate).toStdString();
  }
  std::string date = IsoDate(value.date());
  if (date.size() != 10) return value.toString(Qt::ISODate).toStdString();
  return date + 'T' + IsoTime(value.time());
}

// QDateEdit keeps the date, QTimeEdit the time, any other QDateTimeEdit
// both; milliseconds only when there are some.
class DateTimeKind final : public WidgetKind<QDateTimeEdit> {
 public:
  std::string_view KindName() const override { return "date and time"; }

 protected:
  KindResult CaptureWidget(const QDateTimeEdit& edit, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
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
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    if (qobject_cast<const QDateEdit*>(&edit) != nullptr) {
      return Set(ReadIsoDate(*field), *field, "a date (yyyy-MM-dd)",
                 edit.minimumDate(), edit.maximumDate(), [&](QDate date) {
                   if (date != edit.date()) edit.setDate(date);
                 });
    }
    const QString text = ToQString(*field);
    if (qobject_cast<const QTimeEdit*>(&edit) != nullptr) {
      return Set(QTime::fromString(text, Qt::ISODateWithMs), *field, "a time (HH:mm:ss)",
                 edit.minimumTime(), edit.maximumTime(), [&](QTime time) {
                   if (time != edit.time()) edit.setTime(time);
                 });
    }
    return Set(QDateTime::fromString(text, Qt::ISODateWithMs), *field,
               "a date and time (yyyy-MM-ddTHH:mm:ss)", edit.minimumDateTime(),
               edit.maximumDateTime(), [&](const QDateTime& value) {
                 if (value != edit.dateTime()) edit.setDateTime(value);
               });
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
