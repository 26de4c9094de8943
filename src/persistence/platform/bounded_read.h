// SPDX-License-Identifier: MIT
// Reading a whole file while holding at most a given number of bytes, shared
// by every platform's ReadFile. Internal.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/file_errors.h"

namespace formkeeper::platform {

// The bytes read_some gives until it gives none. read_some(buffer, size)
// stores up to size bytes at buffer and returns how many (0 at the end),
// throwing its own error on failure. expected is the size the file claims
// (0 when it claims none, as a device or pipe does). Throws
// ThrowTooLargeError(full_path) as soon as more than max_size bytes would be
// held: a file whose size is known is read into a buffer of that size, and
// whether more follows (a file may grow while it is read) is asked one byte
// at a time.
template <typename ReadSome>
std::string ReadBounded(uint64_t expected, uint64_t max_size, ReadSome read_some,
                        const std::string& full_path) {
  if (expected > max_size) ThrowTooLargeError(full_path);
  const auto limit = static_cast<size_t>(max_size);
  std::string bytes(static_cast<size_t>(expected), '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      char next;
      if (read_some(&next, 1) == 0) break;
      if (used >= limit) ThrowTooLargeError(full_path);
      // More than expected: room for the most the file may hold is reserved
      // once, so growing never copies the bytes again (and only the pages
      // the buffer grows into are used).
      if (bytes.capacity() < limit) bytes.reserve(limit);
      bytes.resize(std::min(std::max<size_t>(used * 2, 65536), limit));
      bytes[used++] = next;
      continue;
    }
    const size_t got = read_some(bytes.data() + used, bytes.size() - used);
    if (got == 0) break;
    used += got;
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace formkeeper::platform
