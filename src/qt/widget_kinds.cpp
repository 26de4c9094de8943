// SPDX-License-Identifier: MIT
// The one table of the built-in widget kinds, in the order of their tests.
#include "kinds.h"

namespace formkeeper {

namespace {

// The classic six in their fixed order, added to table, with edit as the
// edit box's kind.
KindTable& AddClassicKinds(KindTable& table, std::shared_ptr<const KindAdapter> edit) {
  return table.Add(std::move(edit))
      .Add(qt::MakeListBoxKind())
      .Add(qt::MakeComboBoxKind())
      .Add(qt::MakeCheckBoxKind())
      .Add(qt::MakeRadioGroupKind())
      .Add(qt::MakePageControlKind());
}

}  // namespace

const KindTable& WidgetKinds() {
  // The root window first: a form's root may be of any class, also one
  // that another kind keeps. Then the classic six in their fixed order; the
  // others claim classes none of the earlier ones does (or another entry of
  // an object: combo box text, expanded items).
  static const KindTable table = [] {
    KindTable kinds;
    kinds.Add(qt::MakeWindowKind());
    AddClassicKinds(kinds, qt::MakeEditKind())
        .Add(qt::MakeGroupBoxKind())
        .Add(qt::MakeSpinBoxKind())
        .Add(qt::MakeNumberBoxKind())
        .Add(qt::MakeSliderKind())
        .Add(qt::MakeDateTimeKind())
        .Add(qt::MakeMultiLineTextKind())
        .Add(qt::MakeSplitterKind())
        .Add(qt::MakeHeaderKind())
        .Add(qt::MakeDockKind())
        .Add(qt::MakeToolBarKind())
        .Add(qt::MakeComboBoxTextKind())
        .Add(qt::MakeKeySequenceKind())
        .Add(qt::MakeCalendarKind())
        .Add(qt::MakeActionKind())
        .Add(qt::MakeToggleButtonKind())
        .Add(qt::MakeRadioButtonKind())
        .Add(qt::MakeKeySequenceKind())
        .Add(qt::MakeCalendarKind())
        .Add(qt::MakeExpandedItemsKind());
    return kinds;
  }();
  return table;
}

const KindTable& ClassicWidgetKinds() {
  static const KindTable table = [] {
    KindTable kinds;
    AddClassicKinds(kinds, qt::MakeClassicEditKind());
    return kinds;
  }();
  return table;
}

}  // namespace formkeeper
