// SPDX-License-Identifier: MIT
// Fuzz target for reading integer fields: ParseIntegerField against a small
// reference model written from the field rules (spaces, sign, "$"/"x"/"X"/
// "0x"/"0X" prefix, decimal within 32 bits, hexadecimal up to FFFFFFFF
// wrapping into the negative range), and IntegerFieldOr's fallback.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"

namespace formkeeper::fuzz {

namespace {

std::optional<int32_t> ReferenceInteger(std::string_view s) {
  s.remove_prefix(std::min(s.find_first_not_of(' '), s.size()));
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.starts_with("0x") || s.starts_with("0X")) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.starts_with("$") || s.starts_with("x") || s.starts_with("X")) {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    const bool digit = c >= '0' && c <= '9';
    const bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(base == 16 && hex_letter)) return std::nullopt;
  }
  // Leading zeros never count against the range.
  s.remove_prefix(std::min(s.find_first_not_of('0'), s.size() - 1));
  if (s.size() > 10) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  FUZZ_CHECK(error == std::errc() && end == s.data() + s.size());
  if (base == 16) {
    if (value > 0xFFFFFFFFu) return std::nullopt;
    const uint32_t bits =
        negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return static_cast<int32_t>(bits);
  }
  const int64_t signed_value =
      negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(signed_value);
}

}  // namespace

int IntegerTarget(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> parsed = ParseIntegerField(text);
  FUZZ_CHECK(parsed == ReferenceInteger(text));
  FUZZ_CHECK(IntegerFieldOr(text) == parsed.value_or(-1));
  // What the keeper writes (decimal, "-" for negatives) reads back.
  if (parsed) FUZZ_CHECK(ParseIntegerField(std::to_string(*parsed)) == parsed);
  return 0;
}

}  // namespace formkeeper::fuzz

FORMKEEPER_FUZZ_ENTRY(IntegerTarget)
