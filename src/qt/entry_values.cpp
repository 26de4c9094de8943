// SPDX-License-Identifier: MIT
// The readings of the kinds' values from an entry's fields and the texts
// they are written as. The reasons of rejected texts are a report's words.
#include "entry_values.h"

#include <charconv>
#include <cmath>

#include "field_text.h"
#include "multi_line_text.h"

namespace formkeeper::qt {

std::optional<std::string_view> ReadLineText(const FieldList& fields) {
  return TrimmedField(fields, 0);
}

std::optional<std::string_view> ReadExactLineText(const FieldList& fields) {
  if (fields.Count() == 0) return std::nullopt;
  return std::string_view(fields[0]);
}

namespace {

// Every line break from position from on as LF: CR LF, a lone CR, and the
// paragraph separator U+2029 and the block marks U+FDD0 and U+FDD1, which a
// text document makes of them and holds between paragraphs.
void LineBreaksAsLf(std::string* text, size_t from) {
  std::string& t = *text;
  size_t to = from;
  for (size_t i = from; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\r') {
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
      t[to++] = '\n';
    } else if (c == '\xE2' && t.compare(i, 3, "\xE2\x80\xA9") == 0) {
      t[to++] = '\n';
      i += 2;
    } else if (c == '\xEF' &&
               (t.compare(i, 3, "\xEF\xB7\x90") == 0 || t.compare(i, 3, "\xEF\xB7\x91") == 0)) {
      t[to++] = '\n';
      i += 2;
    } else {
      t[to++] = c;
    }
  }
  t.resize(to);
}

}  // namespace

bool ReadMultiLineText(const FieldList& fields, std::string* text) {
  if (fields.Count() == 0) return false;
  const size_t at = text->size();
  AppendUnescapedMultiLine(fields[0], text);
  LineBreaksAsLf(text, at);
  return true;
}

std::optional<Qt::CheckState> ReadCheckState(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return std::nullopt;
  // Only "1" exactly means checked.
  if (*field == "1") return Qt::Checked;
  if (*field == "2") return Qt::PartiallyChecked;
  return Qt::Unchecked;
}

EntryValue<bool> ReadChecked(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  const std::optional<bool> checked = ReadFlag(*field);
  if (!checked) return EntryValue<bool>::Rejected(Quoted(*field) + " is not 1 or 0");
  return *checked;
}

EntryValue<int> ReadWholeNumber(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  const std::optional<int> value = ReadInteger(*field);
  if (!value) return EntryValue<int>::Rejected(Quoted(*field) + " is not a whole number");
  return *value;
}

EntryValue<double> ReadDecimal(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  double value = 0;
  // A plus sign is taken, as for whole numbers (the parse takes none).
  const char* begin = field->data();
  const char* const end = begin + field->size();
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    return EntryValue<double>::Rejected(Quoted(*field) + " is not a number");
  }
  return value;
}

std::string ExactDecimal(double value) {
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc()) result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

// value as width decimal digits, with leading zeros.
void AppendDigits(std::string& text, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(digits, static_cast<size_t>(width));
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

// value, or rejected as not being what.
template <class Value>
EntryValue<Value> Checked(const Value& value, std::string_view field, const char* what) {
  if (!value.isValid()) return EntryValue<Value>::Rejected(Quoted(field) + " is not " + what);
  return value;
}

}  // namespace

EntryValue<QDate> ReadDate(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  return Checked(ReadIsoDate(*field), *field, "a date (yyyy-MM-dd)");
}

EntryValue<QTime> ReadTime(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  return Checked(QTime::fromString(ToQString(*field), Qt::ISODateWithMs), *field,
                 "a time (HH:mm:ss)");
}

EntryValue<QDateTime> ReadDateTime(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  return Checked(QDateTime::fromString(ToQString(*field), Qt::ISODateWithMs), *field,
                 "a date and time (yyyy-MM-ddTHH:mm:ss)");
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

std::string IsoDateTime(const QDateTime& value) {
  // Only local time goes without a zone suffix.
  if (value.timeSpec() != Qt::LocalTime || !value.isValid()) {
    return value.toString(value.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate).toStdString();
  }
  std::string date = IsoDate(value.date());
  if (date.size() != 10) return value.toString(Qt::ISODate).toStdString();
  return date + 'T' + IsoTime(value.time());
}

bool ReadItems(const FieldList& fields, std::vector<std::string>* items) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return false;
  SplitFieldsInto(*field, ',', items);
  return true;
}

EntryValue<int> ReadItemIndex(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 1);
  if (!field) return {};
  const std::optional<int> index = ReadInteger(*field);
  if (!index) return EntryValue<int>::Rejected("index " + Quoted(*field) + " is not a number");
  return *index;
}

EntryValue<int> ReadSavedItemIndex(const FieldList& fields, std::vector<std::string>* items,
                                   std::string_view unit) {
  if (!ReadItems(fields, items)) items->clear();
  EntryValue<int> index = ReadItemIndex(fields);
  if (!index) return index;
  if (*index < -1) {
    return EntryValue<int>::Rejected("index " + std::to_string(*index) + " is below -1");
  }
  if (*index >= static_cast<int>(items->size())) {
    return EntryValue<int>::Rejected("index " + std::to_string(*index) + " is past the " +
                                     std::to_string(items->size()) + " saved " + std::string(unit));
  }
  return index;
}

EntryValue<int> ReadPageIndex(const FieldList& fields) {
  const std::optional<std::string_view> field = TrimmedField(fields, 0);
  if (!field) return {};
  const std::optional<int> index = ReadInteger(*field);
  if (!index) return EntryValue<int>::Rejected("page " + Quoted(*field) + " is not a number");
  if (*index < -1) {
    return EntryValue<int>::Rejected("page " + std::to_string(*index) + " does not exist");
  }
  return *index;
}

}  // namespace formkeeper::qt
