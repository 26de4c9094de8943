// SPDX-License-Identifier: MIT
// Two facts of the state file's text shared by the field rules and the
// entry list: which characters are blanks, and that a NUL ends the text.
// Internal.
#pragma once

#include <string_view>

namespace formkeeper::chars {

// Codes 1..32: the blanks that separate fields and force quoting. In UTF-8
// every byte of a multi-byte character is >= 0x80, so a byte test is exact.
constexpr bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// Text ends at its first NUL, whatever follows.
inline std::string_view CutAtNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace formkeeper::chars
