// The built-in widget kinds, one factory each (WidgetKinds() puts them in
// order), and the small helpers their captures and applies share: text
// conversions, reading a field, and the wording of reasons.
#pragma once

#include <QDate>
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formkeeper/widget_form.h"

class QAbstractButton;

namespace formkeeper::qt {

// classic_kinds.cpp
std::shared_ptr<const KindAdapter> MakeEditKind();
std::shared_ptr<const KindAdapter> MakeListBoxKind();
std::shared_ptr<const KindAdapter> MakeComboBoxKind();
std::shared_ptr<const KindAdapter> MakeCheckBoxKind();
std::shared_ptr<const KindAdapter> MakeRadioGroupKind();
std::shared_ptr<const KindAdapter> MakePageControlKind();
// value_kinds.cpp
std::shared_ptr<const KindAdapter> MakeGroupBoxKind();
std::shared_ptr<const KindAdapter> MakeSpinBoxKind();
std::shared_ptr<const KindAdapter> MakeNumberBoxKind();
std::shared_ptr<const KindAdapter> MakeSliderKind();
std::shared_ptr<const KindAdapter> MakeDateTimeKind();
// text_kind.cpp
std::shared_ptr<const KindAdapter> MakeMultiLineTextKind();
// layout_kinds.cpp
std::shared_ptr<const KindAdapter> MakeSplitterKind();
std::shared_ptr<const KindAdapter> MakeHeaderKind();
std::shared_ptr<const KindAdapter> MakeWindowKind();

// Whether a text widget that is read_only is left out (a display field,
// unless the application keeps it: WidgetForm::SetReadOnlyKept), and the
// reason its report then gives.
inline bool SkipsReadOnly(bool read_only, const WidgetComponent& component) {
  return read_only && !component.ReadOnlyKept();
}
inline constexpr char kReadOnlyReason[] =
    "read-only (a display field): kept only when the application asks for it";

// The kinds added since, each in a file of its own topic.
// input_kinds.cpp
std::shared_ptr<const KindAdapter> MakeComboBoxTextKind();
std::shared_ptr<const KindAdapter> MakeKeySequenceKind();
std::shared_ptr<const KindAdapter> MakeCalendarKind();
std::shared_ptr<const KindAdapter> MakeToolBoxKind();
// action_kinds.cpp
std::shared_ptr<const KindAdapter> MakeActionKind();
std::shared_ptr<const KindAdapter> MakeToggleButtonKind();
std::shared_ptr<const KindAdapter> MakeRadioButtonKind();
// tree_kinds.cpp
std::shared_ptr<const KindAdapter> MakeExpandedItemsKind();

// The suffix of a part's entry name (".TEXT"); empty for kWhole.
// widget_form.cpp
std::string_view PartSuffix(WidgetPart part);

// Whether a push, tool or radio button keeps an entry of its own (see the
// buttons at the top of widget_form.h): the walk's key and the button kinds
// ask this one test. action_kinds.cpp
bool KeptAlone(const QAbstractButton& button);

inline QString ToQString(std::string_view text) {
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

// The values of the kinds added since, read from an entry's fields: one
// reading per kind, for its apply and for any reader of a state file. Each
// gives the value; or nothing with *why left empty when the entry has no
// such field (the widget keeps its state); or nothing with *why set to the
// reason when the field holds no such value.

// Combo box text: the first field, trimmed (the edit box's reading).
std::optional<std::string_view> ReadEditText(const FieldList& fields);
// Key sequence: portable text, "" for none; a key Qt does not know is no
// key sequence. input_kinds.cpp
std::optional<QKeySequence> ReadKeySequence(const FieldList& fields, std::string* why);
// Calendar: a date in ISO 8601 (yyyy-MM-dd), as a date edit reads it.
// input_kinds.cpp
std::optional<QDate> ReadCalendarDate(const FieldList& fields, std::string* why);
// Tool box: the current page, a whole number from -1 (no pages) up.
// input_kinds.cpp
std::optional<int> ReadToolBoxPage(const FieldList& fields, std::string* why);
// Action, toggle button, radio button: "1" checked or "0" unchecked.
// action_kinds.cpp
std::optional<bool> ReadCheckedFlag(const FieldList& fields, std::string* why);
// Expanded items: the paths, each the list of texts from the top (see
// widget_form.h for the escape); at most kMostExpandedPaths. tree_kinds.cpp
inline constexpr size_t kMostExpandedPaths = 1000;
std::optional<std::vector<QStringList>> ReadExpandedPaths(const FieldList& fields,
                                                          std::string* why);
// A path as the entry holds it, and back (no escape undone that was not
// written: a backslash that starts no escape stands for itself).
// tree_kinds.cpp
std::string JoinItemPath(const QStringList& texts);
QStringList SplitItemPath(std::string_view path);

}  // namespace formkeeper::qt
