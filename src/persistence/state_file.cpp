// The text rules of the state file: joining and splitting field lists,
// reading integer fields, cutting text into lines, and the entry list with
// its case-insensitive look-up by name. Pure text work on UTF-8; the file
// system and the code-page conversions live in state_file_io.cpp.
#include "state_file.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace formkeeper {

namespace {

// Codes 1..32: the blanks that separate fields and force quoting. In UTF-8
// every byte of a multi-byte character is >= 0x80, so a byte test is exact.
bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// Text ends at its first NUL, whatever follows.
std::string_view CutAtNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

bool NeedsQuoting(std::string_view field, char delimiter) {
  for (char c : field) {
    if (c == delimiter || c == kQuoteChar || IsBlank(c)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Name folding for the case-insensitive look-up. Two names are equal when
// their folded forms are equal: ASCII letters and, for other characters,
// the Unicode simple upper-case mapping. Bytes that are not valid UTF-8 are
// kept as they are, so folding never fails and never merges distinct
// invalid sequences with valid ones.

// The C.UTF-8 locale object used only for towupper_l; created once and kept
// for the life of the process (never the global locale, which belongs to the
// program).
locale_t FoldLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

// Decodes one UTF-8 character at s[i]; returns its length (0 when the bytes
// there are not a valid, shortest-form UTF-8 character).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t cp;
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return len;
}

// Walks the folded characters of a name without building a string. A byte
// that is not part of valid UTF-8 yields a value above the Unicode range, so
// it equals only the same byte.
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
    const size_t len = DecodeUtf8(name_, i_, &cp);
    if (len == 0) {
      *out = 0x110000 + c;
      ++i_;
      return true;
    }
    const locale_t loc = FoldLocale();
    if (loc != static_cast<locale_t>(nullptr)) {
      // wchar_t is 32 bits on glibc, so every code point fits.
      cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
    }
    *out = cp;
    i_ += len;
    return true;
  }

 private:
  std::string_view name_;
  size_t i_ = 0;
};

// FNV-1a over the folded characters, with a final mix so that the low bits
// the table uses depend on every character: equal names (ignoring case)
// hash alike.
uint32_t HashName(std::string_view name) {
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

bool SameName(std::string_view a, std::string_view b) {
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

}  // namespace

// ---------------------------------------------------------------------------
// Fields.

std::string JoinFields(const std::vector<std::string>& fields, char delimiter) {
  if (fields.size() == 1 && fields[0].empty()) return std::string(2, kQuoteChar);
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(delimiter);
    const std::string& field = fields[i];
    if (!NeedsQuoting(field, delimiter)) {
      out += field;
      continue;
    }
    out.push_back(kQuoteChar);
    for (char c : field) {
      if (c == kQuoteChar) out.push_back(kQuoteChar);
      out.push_back(c);
    }
    out.push_back(kQuoteChar);
  }
  return out;
}

std::vector<std::string> SplitFields(std::string_view text, char delimiter) {
  std::vector<std::string> fields;
  SplitFieldsInto(text, delimiter, &fields);
  return fields;
}

void SplitFieldsInto(std::string_view text, char delimiter, std::vector<std::string>* out) {
  text = CutAtNul(text);
  std::vector<std::string>& fields = *out;
  fields.clear();
  const size_t n = text.size();
  size_t p = 0;
  auto skip_blanks = [&] {
    while (p < n && IsBlank(text[p])) ++p;
  };

  skip_blanks();
  while (p < n) {
    std::string field;
    if (text[p] == kQuoteChar) {
      ++p;
      bool closed = false;
      while (p < n) {
        if (text[p] == kQuoteChar) {
          if (p + 1 < n && text[p + 1] == kQuoteChar) {  // doubled: one quote
            field.push_back(kQuoteChar);
            p += 2;
            continue;
          }
          ++p;
          closed = true;
          break;
        }
        field.push_back(text[p++]);
      }
      if (!closed) {
        // The writer never leaves a quote open; take the rest as the last
        // field rather than failing.
        fields.push_back(std::move(field));
        break;
      }
    } else {
      const size_t start = p;
      while (p < n && text[p] != delimiter && !IsBlank(text[p])) ++p;
      field.assign(text.substr(start, p - start));
    }
    fields.push_back(std::move(field));
    skip_blanks();
    if (p < n && text[p] == delimiter) {
      // Only a delimiter that is the very last character adds a trailing
      // empty field; one followed by blanks does not.
      if (p == n - 1) fields.emplace_back();
      ++p;
      skip_blanks();
    }
  }
}

std::string_view TrimField(std::string_view field) {
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0;
  size_t end = field.size();
  while (begin < end && is_trimmed(field[begin])) ++begin;
  while (end > begin && is_trimmed(field[end - 1])) --end;
  return field.substr(begin, end - begin);
}

std::optional<int32_t> ParseIntegerField(std::string_view text) {
  size_t p = 0;
  const size_t n = text.size();
  while (p < n && text[p] == ' ') ++p;
  bool negative = false;
  if (p < n && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }

  bool hex = false;
  if (p < n && (text[p] == '$' || text[p] == 'x' || text[p] == 'X')) {
    hex = true;
    ++p;
  } else if (p + 1 < n && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    hex = true;
    p += 2;
  }
  if (p == n) return std::nullopt;  // empty, a lone sign or a lone prefix

  // Accumulate in 64 bits and stop as soon as the value leaves its range, so
  // any number of digits (and of leading zeros) is safe.
  uint64_t value = 0;
  if (hex) {
    for (; p < n; ++p) {
      const char c = text[p];
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // 80000000..FFFFFFFF wrap into the negative range; "-" negates with the
    // same 32-bit wrap.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }

  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  for (; p < n; ++p) {
    const char c = text[p];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return std::nullopt;
  }
  const int64_t signed_value =
      negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  return static_cast<int32_t>(signed_value);
}

std::string UpperCaseName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

namespace {

// Calls line(start, size) for every line of text, by the rules of SplitLines.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
  text = CutAtNul(text);
  size_t start = 0;
  const size_t n = text.size();
  const char* data = text.data();
  while (start < n) {
    size_t end = start;
    while (end < n && data[end] != '\r' && data[end] != '\n') ++end;
    line(start, end - start);
    if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ++end;
    start = end + 1;  // past the break; at the very end no empty line follows
  }
}

int32_t NameSize(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? -1 : static_cast<int32_t>(eq);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text,
              [&](size_t start, size_t size) { lines.emplace_back(text.substr(start, size)); });
  return lines;
}

// ---------------------------------------------------------------------------
// The entry list.

void EntryList::LoadFromBytes(std::string_view bytes, const std::string& code_page) {
  LoadFromOwnedBytes(std::string(bytes), code_page);
}

void EntryList::LoadFromOwnedBytes(std::string&& bytes, const std::string& code_page) {
  std::string storage;
  const std::string_view text = DecodeStateTextView(bytes, code_page, &storage);
  size_t base = 0;  // where the text starts in text_
  if (text.empty()) {
    text_.clear();
  } else if (text.data() == storage.data()) {
    text_ = std::move(storage);
  } else {
    // Valid UTF-8 needs no decoding: the lines stay in the bytes read.
    base = static_cast<size_t>(text.data() - bytes.data());
    text_ = std::move(bytes);
  }
  // A short string moves by copy: look at the text where it is now.
  const std::string_view text_now = std::string_view(text_).substr(base, text.size());
  garbage_ = 0;
  lines_.clear();
  // The text is canonical, as SaveToFile writes it, when every line ends in
  // CR LF and nothing else is there (no mark, no NUL and what follows).
  canonical_ = base == 0 && text_now.size() == text_.size();
  size_t breaks = 0;
  for (const char* p = text_now.data();
       (p = static_cast<const char*>(std::memchr(p, '\n', text_now.data() + text_now.size() - p)));
       ++p) {
    ++breaks;
  }
  lines_.reserve(breaks + 1);
  size_t expected = 0;
  ForEachLine(text_now, [&](size_t start, size_t size) {
    const std::string_view line = text_now.substr(start, size);
    canonical_ = canonical_ && start == expected && text_now.substr(start + size, 2) == "\r\n";
    expected = start + size + 2;
    lines_.push_back(Line{base + start, static_cast<uint32_t>(size), NameSize(line)});
  });
  canonical_ = canonical_ && expected == text_now.size();
  InvalidateIndex();
}

std::string EntryList::ToBytes(const std::string& code_page) const {
  // In memory the text is UTF-8: for a UTF-8 code page it is written as it
  // is, after the mark, without a second copy.
  const bool utf8 = IsUtf8CodePage(code_page);
  const std::string_view mark = utf8 ? "\xEF\xBB\xBF" : "";
  std::string out;
  out.reserve(mark.size() + text_.size() + 2 * lines_.size());
  out.append(mark);
  if (canonical_) {
    out.append(text_);
  } else {
    for (const Line& line : lines_) {
      out.append(Text(line));
      out.append("\r\n", 2);
    }
  }
  return utf8 ? out : EncodeStateText(out, code_page);
}

std::vector<std::string> EntryList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(lines_.size());
  for (const Line& line : lines_) lines.emplace_back(Text(line));
  return lines;
}

void EntryList::Reserve(size_t lines, size_t bytes) {
  lines_.reserve(lines);
  text_.reserve(bytes);
  // An index not built yet is built at its first use, at the right size.
  if (index_valid_ && index_.size() < lines * 2 + 2) RebuildIndex(lines);
}

void EntryList::Clear() {
  text_.clear();
  garbage_ = 0;
  canonical_ = true;
  lines_.clear();
  InvalidateIndex();
}

EntryList::Line EntryList::Store(std::initializer_list<std::string_view> parts) {
  if (!canonical_ && !lines_.empty() && garbage_ > 4096 && garbage_ > text_.size() / 2) Compact();
  const size_t offset = text_.size();
  for (const std::string_view part : parts) text_.append(part);
  const auto size = static_cast<uint32_t>(text_.size() - offset);
  text_.append("\r\n", 2);
  return Line{offset, size, NameSize(std::string_view(text_).substr(offset, size))};
}

void EntryList::AppendEntry(std::string_view name, std::string_view value) {
  lines_.push_back(Store({name, "=", value}));
  if (index_valid_) IndexLine(Count() - 1);
}

bool EntryList::HasRepeatedNames() const {
  if (!index_valid_) RebuildIndex();
  return shadowed_ > 0;
}

void EntryList::Append(std::string_view line) {
  lines_.push_back(Store({line}));
  if (index_valid_) IndexLine(Count() - 1);
}

void EntryList::Compact() {
  std::string text;
  text.reserve(text_.size() - garbage_);
  for (Line& line : lines_) {
    const size_t offset = text.size();
    text.append(Text(line));
    text.append("\r\n", 2);
    line.offset = offset;
  }
  text_ = std::move(text);
  garbage_ = 0;
  canonical_ = true;
}

size_t EntryList::FindSlot(std::string_view name, uint32_t hash) const {
  const size_t mask = index_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const IndexSlot& s = index_[slot];
    if (s.line < 0) return slot;
    if (s.hash == hash) {
      const Line& line = lines_[static_cast<size_t>(s.line)];
      if (SameName(NameOf(line), name)) return slot;
    }
  }
}

void EntryList::IndexLine(int i) const {
  const Line& line = lines_[static_cast<size_t>(i)];
  if (line.name_size < 0) return;
  if ((index_used_ + 1) * 2 > index_.size()) {
    RebuildIndex(lines_.size() * 2);  // grows the table and indexes every line, this one too
    return;
  }
  Insert(i, HashName(NameOf(line)));
}

void EntryList::Insert(int i, uint32_t hash) const {
  IndexSlot& s = index_[FindSlot(NameOf(lines_[static_cast<size_t>(i)]), hash)];
  if (s.line >= 0) {  // an earlier line of that name: first match wins
    ++shadowed_;
    return;
  }
  s = IndexSlot{hash, i};
  ++index_used_;
}

void EntryList::RebuildIndex(size_t room) const {
  size_t capacity = 16;
  while (capacity < std::max(lines_.size(), room) * 2 + 2) capacity *= 2;
  index_.assign(capacity, IndexSlot{0, -1});
  index_used_ = 0;
  shadowed_ = 0;
  hint_ = 0;
  index_valid_ = true;
  // A large table does not fit the caches: the hashes of the lines a few
  // steps ahead are computed first and their slots fetched early, so the
  // misses overlap instead of following one another.
  constexpr size_t kAhead = 8;
  uint32_t ahead[kAhead];
  const size_t n = lines_.size();
  const size_t mask = capacity - 1;
  auto hash_of = [&](size_t i) {
    const Line& line = lines_[i];
    return line.name_size < 0 ? 0u : HashName(NameOf(line));
  };
  for (size_t i = 0; i < std::min(n, kAhead); ++i) {
    ahead[i] = hash_of(i);
    __builtin_prefetch(&index_[ahead[i] & mask]);
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t hash = ahead[i % kAhead];
    if (i + kAhead < n) {
      ahead[i % kAhead] = hash_of(i + kAhead);
      __builtin_prefetch(&index_[ahead[i % kAhead] & mask]);
    }
    if (lines_[i].name_size >= 0) Insert(static_cast<int>(i), hash);
  }
}

int EntryList::IndexOfName(std::string_view name) const {
  if (!index_valid_) RebuildIndex();
  const IndexSlot& s = index_[FindSlot(name, HashName(name))];
  return s.line;
}

std::string_view EntryList::Value(std::string_view name) const {
  if (!index_valid_) RebuildIndex();
  // Names are usually asked for in the order of the lines. When no name
  // occurs twice, a line whose name matches is the first match, so the line
  // after the last one found is tried before the index.
  int i = -1;
  if (shadowed_ == 0 && hint_ < lines_.size()) {
    const Line& next = lines_[hint_];
    if (next.name_size >= 0 && SameName(NameOf(next), name)) i = static_cast<int>(hint_);
  }
  if (i < 0) i = IndexOfName(name);
  if (i < 0) return {};
  hint_ = static_cast<size_t>(i) + 1;
  // The value starts after the line's first "="; its name part equals name
  // ignoring case, but folding may change its length in bytes.
  const Line& line = lines_[static_cast<size_t>(i)];
  return Text(line).substr(static_cast<size_t>(line.name_size) + 1);
}

void EntryList::SetValue(std::string_view name, std::string_view value) {
  if (!index_valid_) RebuildIndex();
  // One probe serves both the look-up and, for a new name, the insertion.
  const uint32_t hash = HashName(name);
  const size_t slot = FindSlot(name, hash);
  const int i = index_[slot].line;
  if (value.empty()) {
    if (i >= 0) {
      garbage_ += lines_[static_cast<size_t>(i)].size;
      canonical_ = false;
      lines_.erase(lines_.begin() + i);
      // Every later position shifts and a later line of the same name may
      // now be the first; erasing is linear anyway, so rebuild on demand.
      InvalidateIndex();
    }
    return;
  }
  if (i >= 0) {
    // Same name up to case, same hash: the index stays right.
    Line& old = lines_[static_cast<size_t>(i)];
    if (old.size == name.size() + 1 + value.size()) {
      // Same length: written over in place.
      char* at = text_.data() + old.offset;
      at = std::copy(name.begin(), name.end(), at);
      *at++ = '=';
      std::copy(value.begin(), value.end(), at);
      old.name_size = static_cast<int32_t>(name.size());
    } else {
      // The old characters stay behind, out of order, until Store compacts.
      garbage_ += old.size;
      canonical_ = false;
      old = Store({name, "=", value});
    }
  } else if (name.find('=') != std::string_view::npos || (index_used_ + 1) * 2 > index_.size()) {
    // The line's name part is not name itself, or the table must grow.
    AppendEntry(name, value);
  } else {
    lines_.push_back(Store({name, "=", value}));
    index_[slot] = IndexSlot{hash, Count() - 1};
    ++index_used_;
  }
}

}  // namespace formkeeper
