// SPDX-License-Identifier: MIT
// Builds a window design (main_window_design.h) out of plain Qt widgets:
// every component in creation order, named after it (objectName), with its
// parent, its design geometry (scaled by the design metrics), its texts,
// items, colours, fonts and handlers. The handlers are bound by the names
// the design gives them and run through the dispatch point. Creation order
// is also the order of the keeper's walk and of Qt's focus chain, so the
// design's tab order must follow it among siblings.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "form_window.h"
#include "main_window_design.h"

namespace formkeeper::window {

// The window's handlers by name ("Button1Click").
using Handlers = std::map<std::string, std::function<void()>, std::less<>>;

// Names window after the design and sets its caption, font and client size,
// then creates its components in creation order:
//   page control   PageControl (no page active when it has none)
//   tab sheet      a QWidget page added to its page control
//   edit box       QLineEdit without a length limit
//   radio group    QGroupBox with one QRadioButton per item in a ColumnLayout
//   panel          Panel
//   check box      QCheckBox; its handler runs on every change of state
//                  (toggled): a user's click or the keeper's restore
//   list box       QListWidget, single selection, rows of the item height
//   combo box      editable QComboBox that never adds typed text, nothing
//                  selected, the edit text shown
//   label          QLabel sized to its text
//   up-down        UpDown attached to its edit box
//   button         QPushButton; its handler runs on a click
// and sets each page control's active page once all its pages exist. The
// creation and close handlers become window.OnCreate and window.OnClose
// (run later by the window). Throws std::invalid_argument when the design
// names a parent that is not there (or is not a page control for a tab
// sheet), an associate that is not an edit box, or a handler missing from
// handlers, or when siblings' tab order is not their creation order.
void BuildWindow(FormWindow& window, const WindowDesign& design, const Handlers& handlers);

}  // namespace formkeeper::window
