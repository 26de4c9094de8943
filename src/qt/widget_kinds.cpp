// SPDX-License-Identifier: MIT
// The one table of the built-in widget kinds, in the order of their tests,
// each marked as a layout kind where it keeps the form's layout rather than
// a value its user sets.
#include <algorithm>
#include <vector>

#include "kinds.h"

namespace formkeeper {

namespace {

// The classic six in their fixed order, added to table, with edit as the
// edit box's kind and page_control as the page control's.
KindTable& AddClassicKinds(KindTable& table, std::shared_ptr<const KindAdapter> edit,
                           std::shared_ptr<const KindAdapter> page_control) {
  return table.Add(std::move(edit))
      .Add(qt::MakeListBoxKind())
      .Add(qt::MakeComboBoxKind())
      .Add(qt::MakeCheckBoxKind())
      .Add(qt::MakeRadioGroupKind())
      .Add(std::move(page_control));
}

// The built-in layout kinds, filled in as the table is made.
std::vector<const KindAdapter*>& LayoutKinds() {
  static std::vector<const KindAdapter*> kinds;
  return kinds;
}

std::shared_ptr<const KindAdapter> Layout(std::shared_ptr<const KindAdapter> kind) {
  LayoutKinds().push_back(kind.get());
  return kind;
}

}  // namespace

bool qt::IsLayoutKind(const KindAdapter& kind) {
  WidgetKinds();  // the marks are made with the table
  const std::vector<const KindAdapter*>& layout = LayoutKinds();
  return std::find(layout.begin(), layout.end(), &kind) != layout.end();
}

bool qt::IsBuiltInKind(const KindAdapter& kind) {
  for (const std::shared_ptr<const KindAdapter>& built_in : WidgetKinds().Kinds()) {
    if (built_in.get() == &kind) return true;
  }
  return false;
}

const KindTable& WidgetKinds() {
  // The root window first: a form's root may be of any class, also one
  // that another kind keeps. Then the classic six in their fixed order; the
  // others claim classes none of the earlier ones does (or another entry of
  // an object: combo box text, expanded items).
  static const KindTable table = [] {
    KindTable kinds;
    kinds.Add(Layout(qt::MakeWindowKind()));
    AddClassicKinds(kinds, qt::MakeEditKind(), Layout(qt::MakePageControlKind()))
        .Add(qt::MakeGroupBoxKind())
        .Add(qt::MakeSpinBoxKind())
        .Add(qt::MakeNumberBoxKind())
        .Add(qt::MakeSliderKind())
        .Add(qt::MakeDateTimeKind())
        .Add(qt::MakeMultiLineTextKind())
        .Add(Layout(qt::MakeSplitterKind()))
        .Add(Layout(qt::MakeHeaderKind()))
        .Add(Layout(qt::MakeDockKind()))
        .Add(Layout(qt::MakeToolBarKind()))
        .Add(qt::MakeComboBoxTextKind())
        .Add(qt::MakeKeySequenceKind())
        .Add(qt::MakeCalendarKind())
        .Add(qt::MakeActionKind())
        .Add(qt::MakeToggleButtonKind())
        .Add(qt::MakeRadioButtonKind())
        .Add(Layout(qt::MakeExpandedItemsKind()));
    return kinds;
  }();
  return table;
}

const KindTable& ClassicWidgetKinds() {
  static const KindTable table = [] {
    KindTable kinds;
    AddClassicKinds(kinds, qt::MakeClassicEditKind(), qt::MakePageControlKind());
    return kinds;
  }();
  return table;
}

}  // namespace formkeeper
