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

}  // namespace formkeeper::qt
