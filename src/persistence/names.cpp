// SPDX-License-Identifier: MIT
// Case-insensitive names: the character mapping and the comparison and hash
// built on it, with fast paths for the usual ASCII names.
#include "names.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "utf8.h"

namespace formkeeper::names {

namespace {

struct CaseRun {
  char32_t first;
  uint32_t count;
  uint32_t stride;
  int32_t delta;
};

constexpr CaseRun kUpperCaseRuns[] = {
#include "upper_case_table.inc"
};

// Walks the upper-cased characters of a name without building a string. A
// byte that is not part of valid UTF-8 yields a value above the Unicode
// range, so it equals only the same byte.
class FoldedChars {
 public:
  explicit FoldedChars(std::string_view name) : name_(name) {}

  // The next folded character; false at the end.
  bool Next(char32_t* out) {
    if (i_ >= name_.size()) return false;
    const auto c = static_cast<unsigned char>(name_[i_]);
    if (c < 0x80) {  // the usual case: ASCII
      *out = (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
      ++i_;
      return true;
    }
    char32_t cp;
    const size_t len = utf8::Decode(name_, i_, &cp);
    if (len == 0) {
      *out = 0x110000 + c;
      ++i_;
      return true;
    }
    *out = UpperCase(cp);
    i_ += len;
    return true;
  }

 private:
  std::string_view name_;
  size_t i_ = 0;
};

}  // namespace

char32_t UpperCase(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - ('a' - 'A') : cp;
  // The last run starting at or before cp.
  const auto after = std::upper_bound(std::begin(kUpperCaseRuns), std::end(kUpperCaseRuns), cp,
                                      [](char32_t c, const CaseRun& run) { return c < run.first; });
  if (after == std::begin(kUpperCaseRuns)) return cp;
  const CaseRun& run = *std::prev(after);
  const char32_t offset = cp - run.first;
  if (offset % run.stride != 0 || offset / run.stride >= run.count) return cp;
  return static_cast<char32_t>(static_cast<int64_t>(cp) + run.delta);
}

namespace {

// Names are hashed and compared eight bytes at a time while they are ASCII:
// most names are, and a load hashes every name of the file (one byte at a
// time, the hash alone took a tenth of a keeper's save and load of 10,000
// controls).
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x80 * kOnes;

uint64_t LoadWord(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

// n < 8 bytes from at as one word, the rest zero.
uint64_t LoadShort(const char* at, size_t n) {
  uint64_t word = 0;
  for (size_t i = 0; i < n; ++i) word |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
  return word;
}

// The word with each of its bytes a-z upper-cased, every other byte as it
// is. A byte's low seven bits plus a constant reach its high bit exactly
// when they are at least 'a' (or above 'z'), and never carry into the next
// byte.
uint64_t UpperAscii(uint64_t word) {
  const uint64_t low7 = word & ~kHighBits;
  const uint64_t from_a = low7 + (0x80 - 'a') * kOnes;
  const uint64_t above_z = low7 + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = from_a & ~above_z & ~word & kHighBits;
  return word ^ (lower >> 2);  // 0x80 >> 2: the case bit 0x20
}

uint32_t HashFolded(std::string_view name);

}  // namespace

uint32_t Hash(std::string_view name) {
  // Names all in ASCII, nearly all of them, are hashed here as they are,
  // a-z counted as A-Z, eight bytes at a time; any other name by its
  // folded form.
  const size_t n = name.size();
  uint64_t h = n * 0x9E3779B97F4A7C15u;
  const auto add = [&h](uint64_t word) {
    if ((word & kHighBits) != 0) return false;
    h = (h ^ UpperAscii(word)) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 32;
    return true;
  };
  if (n < 8) {
    if (!add(LoadShort(name.data(), n))) return HashFolded(name);
  } else {
    // Whole words, then the last eight bytes, which may overlap the last
    // whole word.
    for (size_t i = 0; i + 8 <= n; i += 8) {
      if (!add(LoadWord(name.data() + i))) return HashFolded(name);
    }
    if (n % 8 != 0 && !add(LoadWord(name.data() + n - 8))) return HashFolded(name);
  }
  // A final mix, so that the low bits a table uses depend on every byte.
  h ^= h >> 29;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

namespace {

// The hash of a name that is not all ASCII: that of its folded characters
// written in ASCII, an ASCII one as itself, any other (a folded character
// above ASCII, or the value that stands for a byte not valid in UTF-8) as
// DEL and its value in three bytes of seven bits. Names that are the same
// have the same folded characters, so they hash alike; an ASCII name is its
// own folded form but for the case of a-z, which Hash ignores. (Another
// name may write the same bytes: it only shares the hash.)
uint32_t HashFolded(std::string_view name) {
  std::string folded;
  FoldedChars chars(name);
  char32_t c;
  while (chars.Next(&c)) {
    if (c < 0x80) {
      folded += static_cast<char>(c);
    } else {
      const char wide[4] = {'\x7F', static_cast<char>(c & 0x7F), static_cast<char>((c >> 7) & 0x7F),
                            static_cast<char>((c >> 14) & 0x7F)};
      folded.append(wide, 4);
    }
  }
  return Hash(folded);
}

}  // namespace

bool Same(std::string_view a, std::string_view b) {
  // Equal ASCII prefixes have equal lengths in bytes, so both sides reach
  // their first non-ASCII character at the same place.
  size_t i = 0;
  const size_t n = std::min(a.size(), b.size());
  const auto same_words = [](uint64_t x, uint64_t y) {
    return x == y || UpperAscii(x) == UpperAscii(y);
  };
  for (; i + 8 <= n; i += 8) {
    const uint64_t x = LoadWord(a.data() + i);
    const uint64_t y = LoadWord(b.data() + i);
    if (((x | y) & kHighBits) != 0) break;
    if (!same_words(x, y)) return false;
  }
  // Names of one length whose whole words were ASCII: their last eight
  // bytes, which overlap the bytes compared already, decide when they are
  // ASCII too.
  if (i < n && i >= 8 && i + 8 > n && a.size() == b.size()) {
    const uint64_t x = LoadWord(a.data() + n - 8);
    const uint64_t y = LoadWord(b.data() + n - 8);
    if (((x | y) & kHighBits) == 0) return same_words(x, y);
  }
  for (; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80) break;
    if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) {
      return false;
    }
  }
  if (i == a.size() || i == b.size()) return a.size() == b.size();
  FoldedChars ca(a.substr(i));
  FoldedChars cb(b.substr(i));
  char32_t x;
  char32_t y;
  for (;;) {
    const bool more_a = ca.Next(&x);
    const bool more_b = cb.Next(&y);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (x != y) return false;
  }
}

}  // namespace formkeeper::names
