// SPDX-License-Identifier: MIT
// The dispatch point's error handling.
#include "dispatch.h"

#include <exception>

#include "window_texts.h"

namespace formkeeper::window {

bool RunHandler(const std::function<void()>& handler,
                void (*show_error)(const std::string& message)) {
  std::exception_ptr error;
  try {
    handler();
    return true;
  } catch (...) {
    // Anything, even no std::exception at all.
    error = std::current_exception();
  }
  try {
    show_error(ErrorMessage(error));
  } catch (...) {
  }
  return false;
}

}  // namespace formkeeper::window
