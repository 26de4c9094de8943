// SPDX-License-Identifier: MIT
// Errors from the system, for the component layer: what failed, with the
// system's own message for the last error. Internal.
#pragma once

#include <stdexcept>
#include <string>

namespace formkeeper::win32 {

// what, followed by the system's message for GetLastError() when there is
// one ("Cannot create the control Edit1: Not enough memory").
std::runtime_error SystemError(const std::string& what);

}  // namespace formkeeper::win32
