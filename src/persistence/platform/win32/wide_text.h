// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16 on Windows: the library's text is UTF-8, the system's wide
// calls take UTF-16. Shared by the code-page and the file operations of this
// platform. Internal.
#pragma once

#include <string>
#include <string_view>

namespace formkeeper::platform::win32 {

// UTF-8 to UTF-16; a byte that is not part of valid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view text);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace formkeeper::platform::win32
