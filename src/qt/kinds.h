// SPDX-License-Identifier: MIT
// The built-in widget kinds, one factory each (WidgetKinds() puts them in
// order); the helpers their captures and applies share are in field_text.h.
#pragma once

#include <memory>

#include "field_text.h"
#include "formkeeper/widget_form.h"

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

// Watches the main windows of root's tree that have named docks or
// toolbars (root itself included), so that their places are known should
// such a window be saved while it is destroyed.
void WatchMainWindows(QWidget& root);

}  // namespace formkeeper::qt
