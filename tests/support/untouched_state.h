// The state file the main window writes when it is closed untouched: one
// entry per kept control, in creation order. Shared by the keeper's tests
// (over the in-memory window) and the window's tests (over the Qt one).
#pragma once

#include <string>
#include <vector>

namespace formkeeper::testing {

inline const std::vector<std::string>& UntouchedStateLines() {
  static const std::vector<std::string> lines = {
      "PAGECONTROLA=2",
      "EDIT1=Edit1",
      "RADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;-1",
      "CHECKBOX1=0",
      "LISTBOX1=1,2,3,4,5,6;-1",
      "COMBOBOX1=A,B,C,D,E,F;-1",
      "PAGECONTROL1=1",
      "PAGECONTROL2=-1",
      "PAGECONTROL3=0",
      "EDIT4=Edit4",
      "PAGECONTROL4=-1",
      "COMBOBOX2=AA,BB,CC,DD,EE,FF,GG,HH;-1",
      "LISTBOX2=A1,B1,C1,D1,E1,F1,G1;-1",
      "EDIT2=Edit2",
      "PAGECONTROL5=1",
      "EDIT3=Edit3",
      "EDIT5=Edit5",
      "EDIT6=2",
      "CHECKBOX2=0",
  };
  return lines;
}

}  // namespace formkeeper::testing
