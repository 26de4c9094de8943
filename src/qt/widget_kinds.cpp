// SPDX-License-Identifier: MIT
// The one table of the built-in widget kinds, in the order of their tests,
// each marked as a layout kind where it keeps the form's layout rather than
// a value its user sets.
#include <algorithm>
#include <vector>

#include "kinds.h"

namespace formkeeper {

namespace {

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
  // others claim classes none of the earlier ones does.
  static const KindTable table = KindTable()
                                     .Add(Layout(qt::MakeWindowKind()))
                                     .Add(qt::MakeEditKind())
                                     .Add(qt::MakeListBoxKind())
                                     .Add(qt::MakeComboBoxKind())
                                     .Add(qt::MakeCheckBoxKind())
                                     .Add(qt::MakeRadioGroupKind())
                                     .Add(Layout(qt::MakePageControlKind()))
                                     .Add(qt::MakeGroupBoxKind())
                                     .Add(qt::MakeSpinBoxKind())
                                     .Add(qt::MakeNumberBoxKind())
                                     .Add(qt::MakeSliderKind())
                                     .Add(qt::MakeDateTimeKind())
                                     .Add(qt::MakeMultiLineTextKind())
                                     .Add(Layout(qt::MakeSplitterKind()))
                                     .Add(Layout(qt::MakeHeaderKind()))
                                     .Add(Layout(qt::MakeDockKind()))
                                     .Add(Layout(qt::MakeToolBarKind()));
  return table;
}

}  // namespace formkeeper
