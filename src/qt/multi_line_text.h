// SPDX-License-Identifier: MIT
// The escape that lets a multi-line text travel in one field of the state
// file (the encoding is described in widget_form.h): no raw CR, LF, NUL or
// other control character ever reaches the file, and blanks at the ends
// survive trimming.
#pragma once

#include <string>
#include <string_view>

namespace formkeeper::qt {

// text (UTF-8) as the field's text: "\\", "\n", "\r", "\t", "\xHH" for the
// other codes below 32, "\s" for a space at either end.
std::string EscapeMultiLine(std::string_view text);
// EscapeMultiLine appended to *out.
void AppendEscapedMultiLine(std::string_view text, std::string* out);

// The text an escaped field stands for; a backslash that starts no escape
// stands for itself. UnescapeMultiLine(EscapeMultiLine(t)) == t for every t.
std::string UnescapeMultiLine(std::string_view field);
// UnescapeMultiLine appended to *out.
void AppendUnescapedMultiLine(std::string_view field, std::string* out);

}  // namespace formkeeper::qt
