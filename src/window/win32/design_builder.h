// SPDX-License-Identifier: MIT
// Builds a window design (main_window_design.h) on a Win32 form: every
// component in creation order, with its parent, its design bounds (scaled by
// the form), its texts, items, colours, fonts and handlers. The handlers are
// bound by the names the design gives them.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "form.h"
#include "main_window_design.h"

namespace formkeeper::window {

// The window's handlers by name ("Button1Click").
using Handlers = std::map<std::string, std::function<void()>, std::less<>>;

// Sets form's caption, font and client size from design and creates its
// components in creation order; sets each page control's active page once
// all its pages exist. The creation and close handlers become form.OnCreate
// and form.OnClose (run later by the form). Throws std::invalid_argument
// when the design names a parent that is not there (or is not a page
// control for a tab sheet), an associate that is not an edit box, or a
// handler missing from handlers; std::runtime_error when the system
// refuses a window.
void BuildWindow(win32::TForm& form, const WindowDesign& design, const Handlers& handlers);

}  // namespace formkeeper::window
