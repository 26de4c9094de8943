// SPDX-License-Identifier: MIT
// Facts of the state file's text shared by the field rules, the entry list
// and the keeper: which characters are blanks, that a NUL ends the text,
// and a fast count of one character.
// Internal.
#pragma once

#include <cstddef>
#include <cstdint>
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

// How often c occurs in text. Counted in blocks of 255 bytes with a
// counter of one byte, which the compiler turns into 16 compares at a time
// (a plain count took 2.5 instructions a byte).
inline size_t CountOf(std::string_view text, char c) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += 255) {
    uint8_t in_block = 0;
    for (const char x : text.substr(i, 255)) in_block += x == c ? 1 : 0;
    count += in_block;
  }
  return count;
}

}  // namespace formkeeper::chars
