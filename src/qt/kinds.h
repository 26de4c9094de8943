// SPDX-License-Identifier: MIT
// The built-in widget kinds, one factory each (WidgetKinds() puts them in
// order); the helpers their captures and applies share are in field_text.h.
#pragma once

#include <memory>

#include "field_text.h"
#include "formkeeper/widget_form.h"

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
// main_window_kinds.cpp
std::shared_ptr<const KindAdapter> MakeDockKind();
std::shared_ptr<const KindAdapter> MakeToolBarKind();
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

}  // namespace formkeeper::qt
