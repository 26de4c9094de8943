// Case-insensitive names: the character mapping and the comparison and hash
// built on it, with fast paths for the usual ASCII names.
#include "names.h"

#include <algorithm>
#include <iterator>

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

uint32_t Hash(std::string_view name) {
  // FNV-1a over the folded characters, with a final mix so that the low bits
  // a table uses depend on every character.
  uint32_t h = 2166136261u;
  size_t i = 0;
  for (; i < name.size(); ++i) {  // the usual case: ASCII
    auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) break;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - ('a' - 'A'));
    h = (h ^ c) * 16777619u;
  }
  if (i < name.size()) {
    FoldedChars chars(name.substr(i));
    char32_t c;
    while (chars.Next(&c)) h = (h ^ static_cast<uint32_t>(c)) * 16777619u;
  }
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  return h;
}

bool Same(std::string_view a, std::string_view b) {
  // Equal ASCII prefixes have equal lengths in bytes, so both sides reach
  // their first non-ASCII character at the same place.
  size_t i = 0;
  const size_t n = std::min(a.size(), b.size());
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
