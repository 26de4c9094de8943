// SPDX-License-Identifier: MIT
// The values the widget kinds keep, as an entry's fields hold them: for each
// kind the one reading of its fields into a value, used both by the kind's
// apply (restore) and by StoredForm, so that a value read without the form
// is always the value the widget gets; and next to each reading the text its
// value is written as, so that what is written reads back. What only the
// live widget can decide (a range, the items it has now, whether a page can
// be chosen) stays with the kinds. Qt Core only: the fuzz target builds it
// without Qt Widgets.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formkeeper/control_kinds.h"
#include "formkeeper/fields.h"

namespace formkeeper::qt {

// What an entry says about one value: nothing (the entry has no such field,
// and the widget keeps that part of its state), the value, or a text that is
// no such value (the widget keeps its state too, and the reason says why).
template <class T>
class EntryValue {
 public:
  // No such field.
  EntryValue() = default;
  // The value; implicit, so that a reading returns its value as it is.
  EntryValue(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  // A text that is no such value, with the reason in a report's words.
  static EntryValue Rejected(std::string why) {
    EntryValue rejected;
    rejected.why_ = std::move(why);
    return rejected;
  }

  explicit operator bool() const { return value_.has_value(); }
  // Only when there is a value.
  const T& operator*() const { return *value_; }
  const std::optional<T>& Optional() const { return value_; }
  // Whether the entry has no such field.
  bool IsAbsent() const { return !value_ && why_.empty(); }
  // Why the text is no such value; empty unless it is rejected.
  const std::string& Why() const { return why_; }
  // What an apply reports when there is no value: restored (nothing to
  // apply) or rejected with the reason.
  KindResult NotApplied() const {
    return why_.empty() ? KindResult::Restored() : KindResult::Rejected(why_);
  }

 private:
  std::optional<T> value_;
  std::string why_;  // empty unless rejected
};

// --- edit box (QLineEdit) ----------------------------------------------------

// The text as the classic edit box reads it: the first field, trimmed.
std::optional<std::string_view> ReadLineText(const FieldList& fields);
// The text exactly as it was written: the first field untrimmed. Blanks
// separate fields outside quotes, so a field has blanks at its ends only
// when they were quoted, which the join does for every text that has them:
// a text " - " is written quoted and comes back whole.
std::optional<std::string_view> ReadExactLineText(const FieldList& fields);

// --- multi-line text (QPlainTextEdit, plain-text QTextEdit) -------------------

// The text (UTF-8), appended to *text: the first field unescaped
// (multi_line_text.h), untrimmed since the escape protects its ends, with
// its line breaks as a text edit holds them: CR LF, a lone CR and the
// paragraph separator U+2029 all become LF. False, with *text as it was,
// when the entry has no field.
bool ReadMultiLineText(const FieldList& fields, std::string* text);

// --- check box ---------------------------------------------------------------

// "1" checked, "2" partly checked (only a tristate box takes it; any other
// unchecks), anything else unchecked, as the classic check box reads it.
std::optional<Qt::CheckState> ReadCheckState(const FieldList& fields);

// --- checkable group box -----------------------------------------------------

// "1" or "0"; anything else is rejected.
EntryValue<bool> ReadChecked(const FieldList& fields);

// --- spin box, slider, dial --------------------------------------------------

// A whole number as the state file reads integer fields (ParseIntegerField).
EntryValue<int> ReadWholeNumber(const FieldList& fields);

// --- number box (QDoubleSpinBox) ---------------------------------------------

// A finite decimal number with "." (an exponent allowed, a plus sign too),
// in no locale.
EntryValue<double> ReadDecimal(const FieldList& fields);
// The shortest decimal text that reads back as exactly value, with "." and
// no locale: plain digits where they are few ("0.1", "-2", "1000000"), else
// with an exponent ("1e+300").
std::string ExactDecimal(double value);

// --- date and time (QDateEdit, QTimeEdit, QDateTimeEdit) ----------------------

// ISO 8601: a date (yyyy-MM-dd), a time (HH:mm:ss, .zzz with milliseconds),
// a date and time (yyyy-MM-ddTHH:mm:ss[.zzz], with a zone suffix for other
// than local time), as Qt::ISODateWithMs reads them.
EntryValue<QDate> ReadDate(const FieldList& fields);
EntryValue<QTime> ReadTime(const FieldList& fields);
EntryValue<QDateTime> ReadDateTime(const FieldList& fields);
// The texts they read back: Qt::ISODate, with milliseconds only where there
// are some.
std::string IsoDate(QDate date);
std::string IsoTime(QTime time);
std::string IsoDateTime(const QDateTime& value);

// --- list box, combo box, radio group -----------------------------------------

// The saved items (the first field split at ","), into *items (replacing
// what it held, reusing its storage). False, with *items as it was, when the
// entry has no field.
bool ReadItems(const FieldList& fields, std::vector<std::string>* items);

// The saved index (the second field): a whole number.
EntryValue<int> ReadItemIndex(const FieldList& fields);

// The saved index as a position among the saved items, which go to *items
// as ReadItems puts them: -1 for none, or one of them; anything else is
// rejected, unit naming the items in the reason ("index 9 is past the 3
// saved items").
EntryValue<int> ReadSavedItemIndex(const FieldList& fields, std::vector<std::string>* items,
                                   std::string_view unit = "items");

// --- page control (QTabWidget, QStackedWidget, QToolBox) -----------------------

// The current page's index: a whole number from -1 (no page: a widget
// without pages) up; below -1 is no page of any widget and is rejected.
EntryValue<int> ReadPageIndex(const FieldList& fields);

}  // namespace formkeeper::qt
