// SPDX-License-Identifier: MIT
// The fields of an entry in Qt's terms, shared by the widget kinds and by
// StoredForm: text conversions between QString and the fields' UTF-8,
// reading one field (trimmed, as an integer, as a flag), and the wording of
// a field in a reason. Qt Core only, so that the reading of entries builds
// without Qt Widgets (the fuzz target does).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formkeeper/fields.h"

namespace formkeeper::qt {

inline QString ToQString(std::string_view text) {
  // Qt's conversion drops a leading byte-order mark, which in a field is a
  // character of the text (U+FEFF) like any other.
  if (text.starts_with("\xEF\xBB\xBF")) return QChar(0xFEFF) + ToQString(text.substr(3));
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// text in UTF-8: copied directly when it is ASCII, as most texts of a form
// are, else by Qt's conversion.
std::string ToUtf8(QStringView text);
// ToUtf8 appended to *out, whose storage is reused.
void AppendUtf8(QStringView text, std::string* out);

// Whether text and the UTF-8 text utf8 are the same, without converting
// either.
bool SameText(QStringView text, std::string_view utf8);

QStringList ToQStringList(const std::vector<std::string>& items);

// The trimmed field at position p, or nothing when the entry has no such
// field (that part of the control's state stays as it is).
std::optional<std::string_view> TrimmedField(const FieldList& fields, int p);

// Text for a reason: a field in double quotes, cut after 40 characters.
std::string Quoted(std::string_view field);

// Integers in a field, for reasons and checks: an integer field as the
// state file reads one, or a comma list of them (the sizes of a splitter).
std::optional<int> ReadInteger(std::string_view field);
std::optional<std::vector<int>> ReadIntegerList(std::string_view field);
std::string JoinIntegers(const std::vector<int>& values);

// "1" or "0", anything else nothing.
std::optional<bool> ReadFlag(std::string_view field);

}  // namespace formkeeper::qt
