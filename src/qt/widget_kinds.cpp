// SPDX-License-Identifier: MIT
// The one table of the built-in widget kinds, in the order of their tests.
#include "kinds.h"

namespace formkeeper {

const KindTable& WidgetKinds() {
  // The root window first: a form's root may be of any class, also one
  // that another kind keeps. Then the classic six in their fixed order; the
  // others claim classes none of the earlier ones does.
  static const KindTable table = KindTable()
                                     .Add(qt::MakeWindowKind())
                                     .Add(qt::MakeEditKind())
                                     .Add(qt::MakeListBoxKind())
                                     .Add(qt::MakeComboBoxKind())
                                     .Add(qt::MakeCheckBoxKind())
                                     .Add(qt::MakeRadioGroupKind())
                                     .Add(qt::MakePageControlKind())
                                     .Add(qt::MakeGroupBoxKind())
                                     .Add(qt::MakeSpinBoxKind())
                                     .Add(qt::MakeNumberBoxKind())
                                     .Add(qt::MakeSliderKind())
                                     .Add(qt::MakeDateTimeKind())
                                     .Add(qt::MakeMultiLineTextKind())
                                     .Add(qt::MakeSplitterKind())
                                     .Add(qt::MakeHeaderKind())
                                     .Add(qt::MakeDockKind())
                                     .Add(qt::MakeToolBarKind());
  return table;
}

const KindTable& ClassicWidgetKinds() {
  static const KindTable table = KindTable(WidgetKinds()).AddFirst(qt::MakeClassicEditKind());
  return table;
}

}  // namespace formkeeper
