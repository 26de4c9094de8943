// SPDX-License-Identifier: MIT
// The window's one dispatch point, the same in every front-end: a handler
// runs, and whatever it throws ends in the standard error box rather than in
// the toolkit's or the system's frames, which would end the program.
#pragma once

#include <functional>
#include <string>

namespace formkeeper::window {

// Runs handler. Returns true when it finished normally; when it throws
// anything, calls show_error with ErrorMessage of what it threw and returns
// false. Nothing escapes: a show_error that throws in turn (a box that
// cannot be shown for want of memory) is passed over.
bool RunHandler(const std::function<void()>& handler,
                void (*show_error)(const std::string& message));

}  // namespace formkeeper::window
