// SPDX-License-Identifier: MIT
// The one rule by which the names of state-file entries compare: equal when
// their characters are equal after mapping each to its simple upper case
// (ASCII a-z and, for other letters, the Unicode mapping in
// upper_case_table.inc). The same on every platform, so a file written by one
// build reads the same in any other. Bytes that are not valid UTF-8 are kept
// as they are and equal only themselves. Internal.
#pragma once

#include <cstdint>
#include <string_view>

namespace formkeeper::names {

// The simple upper case of the character cp.
char32_t UpperCase(char32_t cp);

// Whether a and b are the same name, ignoring case.
bool Same(std::string_view a, std::string_view b);

// A hash under which names that are the same (ignoring case) hash alike,
// with its low bits depending on every character.
uint32_t Hash(std::string_view name);

}  // namespace formkeeper::names
