// SPDX-License-Identifier: MIT
// The lenient reading of a state file's bytes, for keepers whose policy asks
// for it (KeeperPolicy::lenient_reading): every invalid sequence becomes one
// U+FFFD per maximal invalid subpart (Unicode's recommended practice) and is
// counted, so that the keeper can say what was damaged and keep a copy of
// the file. Internal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formkeeper {

// What a lenient decoding found wrong with the bytes.
struct TextDamage {
  // Bytes that were no valid character of the encoding read.
  uint64_t invalid_bytes = 0;
  // Where in the decoded text each U+FFFD put for invalid bytes starts.
  std::vector<size_t> replaced_at;
  // The decoded text holds a NUL or another C0 control character than TAB,
  // CR and LF: no state file the keeper writes does, so the file is damaged
  // or is no state file at all (a binary file).
  bool control_characters = false;

  // Whether the bytes read cleanly.
  bool Clean() const { return invalid_bytes == 0 && !control_characters; }
};

// The text of a state file's bytes, read as DecodeStateText reads them
// (the byte-order mark decides, else code_page) except that an invalid
// sequence in UTF-8 (with or without mark) or UTF-16 never drops the text:
// each maximal invalid subpart becomes one U+FFFD ("F0 9F 98" cut short is
// one, "C0 80" two, "ED A0 80" three); a final odd byte of UTF-16 is one more.
// Other code pages are decoded by the system, which puts U+FFFD for what it
// cannot decode without counting it. *damage (not null) says what was
// wrong. The result is always valid UTF-8 and equals DecodeStateText's for
// bytes without invalid sequences.
std::string DecodeStateTextLenient(std::string_view bytes, const std::string& code_page,
                                   TextDamage* damage);

// Valid UTF-8 of bytes, each maximal invalid subpart replaced by U+FFFD and
// recorded in *damage.
std::string RepairUtf8Maximal(std::string_view bytes, TextDamage* damage);

}  // namespace formkeeper
