// SPDX-License-Identifier: MIT
// Text at the boundary between the component layer and Windows: the layer
// speaks UTF-8 (as the keeper does), the system's wide API speaks UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace formkeeper::win32 {

// UTF-8 to UTF-16. Bytes that are not valid UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// The whole text of a window (a control's caption or content) in UTF-8.
std::string WindowText(HWND window);

// Sets the whole text of a window from UTF-8.
void SetText(HWND window, std::string_view text);

// The system's lower case of a UTF-8 text (CharLowerBuffW: the user's
// locale's mapping, as every Windows program lower-cases).
std::string LowerCase(std::string_view utf8);

}  // namespace formkeeper::win32
