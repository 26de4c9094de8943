// SPDX-License-Identifier: MIT
// The built-in widget kinds, one factory each (WidgetKinds() puts them in
// order); the helpers their captures and applies share are in field_text.h.
#pragma once

#include <memory>

#include "field_text.h"
#include "formkeeper/widget_form.h"

class QAbstractButton;

namespace formkeeper::qt {

// classic_kinds.cpp
// The line edit whose text comes back exactly, blanks at its ends included.
std::shared_ptr<const KindAdapter> MakeEditKind();
// The line edit whose text is trimmed when read, as the classic edit box's.
std::shared_ptr<const KindAdapter> MakeClassicEditKind();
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
// main_window_kinds.cpp
std::shared_ptr<const KindAdapter> MakeDockKind();
std::shared_ptr<const KindAdapter> MakeToolBarKind();
// Whether a text widget that is read_only is left out (a display field,
// unless the application keeps it: WidgetForm::SetReadOnlyKept), and the
// reason its report then gives.
inline bool SkipsReadOnly(bool read_only, const WidgetComponent& component) {
  return read_only && !component.ReadOnlyKept();
}
inline constexpr char kReadOnlyReason[] =
    "read-only (a display field): kept only when the application asks for it";

// widget_kinds.cpp
// Whether kind keeps how the form is laid out rather than a value its user
// sets (window geometry, the current page, splitter sizes, header columns,
// docks and toolbars): kept, but never making a form modified or other
// than its design, and left alone by revert and restoreDefaults.
bool IsLayoutKind(const KindAdapter& kind);
// Whether kind is one of WidgetKinds() (not an application's).
bool IsBuiltInKind(const KindAdapter& kind);
// Watches the main windows of root's tree that have named docks or
// toolbars (root itself included), so that their places are known should
// such a window be saved while it is destroyed.
void WatchMainWindows(QWidget& root);

// The second entries of an object, each in a file of its own topic.
// input_kinds.cpp
std::shared_ptr<const KindAdapter> MakeComboBoxTextKind();
std::shared_ptr<const KindAdapter> MakeKeySequenceKind();
std::shared_ptr<const KindAdapter> MakeCalendarKind();
// action_kinds.cpp
std::shared_ptr<const KindAdapter> MakeActionKind();
std::shared_ptr<const KindAdapter> MakeToggleButtonKind();
std::shared_ptr<const KindAdapter> MakeRadioButtonKind();

// Whether a push, tool or radio button keeps an entry of its own (see the
// buttons at the top of widget_form.h): the walk's key and the button kinds
// ask this one test. action_kinds.cpp
bool KeptAlone(const QAbstractButton& button);
// tree_kinds.cpp
std::shared_ptr<const KindAdapter> MakeExpandedItemsKind();

// The suffix of a part's entry name (".TEXT"); empty for kWhole.
// widget_form.cpp
std::string_view PartSuffix(WidgetPart part);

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
