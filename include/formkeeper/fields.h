// SPDX-License-Identifier: MIT
/// @file
/// Fields: the rules by which a list of text fields is joined into one text
/// and split back (a control's state into an entry's value with ";", a list's
/// items into one field with ","), how a field is trimmed, and how an integer
/// field is read. The rules are fixed: a text written under them by any build
/// reads back the same in any other. Text is UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// The quote character of field lists and item lists.
inline constexpr char kQuoteChar = '"';

/// Joins fields with delimiter (";" for field lists, "," for item lists).
/// One single empty field is written as "" (two quote characters); otherwise
/// fields are separated by the delimiter, and a field is quoted (with inner
/// quotes doubled) when it holds the delimiter, a quote or a character with
/// code 1..32. An empty list gives the empty text.
FORMKEEPER_PERSISTENCE_EXPORT std::string JoinFields(const std::vector<std::string>& fields,
                                                     char delimiter);
/// JoinFields appended to *out.
FORMKEEPER_PERSISTENCE_EXPORT void AppendJoinedFields(std::span<const std::string> fields,
                                                      char delimiter, std::string* out);

/// Splits text into fields: blanks (codes 1..32) separate fields like the
/// delimiter does and are skipped around them; a leading delimiter gives a
/// leading empty field, two in a row an empty field between, a trailing one a
/// trailing empty field; a quoted field runs to its closing quote with doubled
/// quotes standing for one (an unterminated one runs to the end of the text);
/// text straight after a closing quote starts a new field; NUL ends the text.
/// An empty or blank text gives no fields.
FORMKEEPER_PERSISTENCE_EXPORT std::vector<std::string> SplitFields(std::string_view text,
                                                                   char delimiter);
/// SplitFields into *out (replacing what it held), reusing its storage.
FORMKEEPER_PERSISTENCE_EXPORT void SplitFieldsInto(std::string_view text, char delimiter,
                                                   std::vector<std::string>* out);

/// Removes characters with codes 0..32 from both ends. Every field is trimmed
/// before a control uses it.
FORMKEEPER_PERSISTENCE_EXPORT std::string_view TrimField(std::string_view field);

/// Reads an integer field. Accepted: optional spaces, an optional sign "+" or
/// "-", then either decimal digits 0-9 or a hexadecimal number (0-9, a-f,
/// A-F) introduced by "$", "x", "X", "0x" or "0X"; the whole text must be
/// used. Range: decimal must fit a signed 32-bit integer; hexadecimal may be
/// at most FFFFFFFF (any number of leading zeros) and 80000000..FFFFFFFF wrap
/// into the negative range; a "-" before a hexadecimal number negates it with
/// 32-bit wrap ("-$10" is -16). Anything else (empty text, a lone sign or
/// prefix, trailing characters, overflow) gives std::nullopt.
FORMKEEPER_PERSISTENCE_EXPORT std::optional<int32_t> ParseIntegerField(std::string_view text);

/// The integer a field stands for: ParseIntegerField, or fallback (-1) when it
/// fails.
inline int32_t IntegerFieldOr(std::string_view text, int32_t fallback = -1) {
  return ParseIntegerField(text).value_or(fallback);
}

/// A component name as it stands in the file: ASCII a-z upper-cased, every
/// other character unchanged.
FORMKEEPER_PERSISTENCE_EXPORT std::string UpperCaseName(std::string_view name);
/// UpperCaseName appended to *out.
FORMKEEPER_PERSISTENCE_EXPORT void AppendUpperCaseName(std::string_view name, std::string* out);

/// An ordered list of text fields with a fixed delimiter. Clearing it keeps
/// the storage of its fields for the next ones, so that a list used for one
/// control after another seldom allocates.
class FORMKEEPER_PERSISTENCE_EXPORT FieldList {
 public:
  /// An empty list whose fields are joined and split at delimiter.
  explicit FieldList(char delimiter = ';');

  /// The delimiter the fields are joined and split at.
  char Delimiter() const;
  /// Removes every field, keeping their storage.
  void Clear();
  /// Appends field.
  void Append(std::string field) { AppendEmpty() = std::move(field); }
  /// Appends an empty field and returns it, for the caller to fill in place.
  /// The reference is valid until the list changes.
  std::string& AppendEmpty();
  /// The number of fields.
  int Count() const;
  /// Field index.
  /// 0 <= index < Count().
  const std::string& operator[](int index) const;
  /// The fields; the view is valid until the list changes.
  std::span<const std::string> Fields() const;

  /// Sets the code page the fields will be written in. Joining then applies
  /// the rules to each field as it will read back from that code page
  /// (FitToCodePage in code_page.h): a character the code page lacks may
  /// become a delimiter, a quote or a blank there, and must be quoted as
  /// one, so that a written line reads back with its structure. Empty (the
  /// default) or UTF-8: the fields are joined as they are.
  void SetCodePage(std::string code_page);
  /// The code page set by SetCodePage; empty when the fields need no fitting.
  const std::string& CodePage() const;

  /// Appends one field: items joined with "," by the rules of JoinFields,
  /// each item fitted to the list's code page first. items must not be this
  /// list's own fields.
  void AppendList(std::span<const std::string> items);

  /// The fields joined at the delimiter, as JoinFields does, each fitted to
  /// the list's code page first.
  std::string Join() const {
    std::string out;
    AppendJoined(&out);
    return out;
  }
  /// Join() appended to *out.
  void AppendJoined(std::string* out) const;
  /// Replaces the fields by those of text.
  void Split(std::string_view text);

  /// A copy, with fields of its own.
  FieldList(const FieldList& other);
  /// Takes other's fields; other may then only be assigned to or destroyed.
  FieldList(FieldList&& other) noexcept;
  /// Replaces the fields by a copy of other's.
  FieldList& operator=(const FieldList& other);
  /// Takes other's fields; other may then only be assigned to or destroyed.
  FieldList& operator=(FieldList&& other) noexcept;
  ~FieldList();

 private:
  // The fields and their storage, in fields.cpp.
  class Private;
  std::unique_ptr<Private> d_;
};

}  // namespace formkeeper
