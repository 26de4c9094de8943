// SPDX-License-Identifier: MIT
// The main window's design: its 34 components in creation order, each with
// its class, its parent, its position and size in design units and the
// settings that are not the platform's defaults. One description, read by
// every front-end (the Qt window and the Win32 window), so the two cannot
// drift apart. Pure data: no toolkit.
#pragma once

#include <string>
#include <vector>

namespace formkeeper::window {

// The window was designed at 96 dots per inch with a font whose text height
// was 13 pixels; a front-end scales every position and size by its own
// measured text height over this one.
inline constexpr int kDesignTextHeight = 13;

// The classes of the window's components.
enum class ControlClass {
  kPageControl,  // tabs over pages; may have no active page
  kTabSheet,     // one page of a page control (no position of its own)
  kEdit,
  kRadioGroup,  // a captioned box of radio buttons, one per item
  kPanel,       // a raised frame with its caption centred
  kCheckBox,
  kListBox,   // single selection, fixed item height
  kComboBox,  // an edit part with a drop-down list
  kLabel,     // sizes itself to its caption
  kUpDown,    // two arrows stepping the number of its associate edit box
  kButton,
};

struct DesignRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct ControlDesign {
  std::string name{};
  ControlClass control_class;
  // The component it lies in: "" for the window, the page control for a tab
  // sheet, else the control that holds it.
  std::string parent{};
  // Relative to the parent's client area; ignored for tab sheets and for
  // controls aligned to their parent's client area, which fill it.
  DesignRect rect{};
  bool align_client = false;
  // Position in the tab order among its siblings; -1: not a tab stop.
  int tab_order = -1;
  // The caption (label, button, check box, panel, radio group, tab sheet),
  // the text (edit box) or the edit text (combo box); UTF-8.
  std::string text{};
  std::vector<std::string> items{};  // list box, combo box, radio group
  std::string active_page{};         // page control: the name of the page shown; "" none
  bool visible = true;
  // Panel: its own background colour as 0xRRGGBB; -1 shows the parent's.
  int color = -1;
  // Its own font size in points; 0: the window's font.
  int font_points = 0;
  int item_height = 0;  // list box: every row's height in design units
  // Up-down: the edit box it steps, its range and position.
  std::string associate{};
  int min = 0;
  int max = 0;
  int position = 0;
  // The window's handler run on a click: "" none.
  std::string on_click{};
};

struct WindowDesign {
  std::string name{};     // "frmMain"
  std::string caption{};  // "frmMain"
  int client_width = 0;
  int client_height = 0;
  int font_points = 8;  // the window's font size
  // The window's handlers of its creation and its close.
  std::string on_create{};
  std::string on_close{};
  // The components in creation order.
  std::vector<ControlDesign> controls{};

  // The component named name, nullptr when there is none.
  const ControlDesign* Find(const std::string& control_name) const;
};

// The main window frmMain.
const WindowDesign& MainWindowDesign();

}  // namespace formkeeper::window
