// The text rules of the state file: joining and splitting field lists,
// reading integer fields, cutting text into lines, and the entry list with
// its case-insensitive look-up by name. Pure text work on UTF-8; the file
// system and the code-page conversions live in state_file_io.cpp.
#include "state_file.h"

#include <locale.h>
#include <wctype.h>

#include <cstddef>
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

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string FoldName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) < 0x80) {  // the usual case: ASCII
      folded.push_back(AsciiUpper(c));
      ++i;
      continue;
    }
    char32_t cp;
    const size_t len = DecodeUtf8(name, i, &cp);
    if (len == 0) {
      folded.push_back(c);
      ++i;
      continue;
    }
    const locale_t loc = FoldLocale();
    if (loc != static_cast<locale_t>(nullptr)) {
      // wchar_t is 32 bits on glibc, so every code point fits.
      cp = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), loc));
    }
    AppendUtf8(cp, &folded);
    i += len;
  }
  return folded;
}

// The name part of a line: the text before its first "="; nullopt for a
// line without "=", which never matches a name.
std::optional<std::string_view> NamePart(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return line.substr(0, eq);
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
  text = CutAtNul(text);
  std::vector<std::string> fields;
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
  return fields;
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
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

std::vector<std::string> SplitLines(std::string_view text) {
  text = CutAtNul(text);
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t n = text.size();
  while (start < n) {
    size_t end = start;
    while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(start, end - start));
    if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
    start = end + 1;  // past the break; at the very end no empty line follows
  }
  return lines;
}

// ---------------------------------------------------------------------------
// The entry list.

void EntryList::LoadFromBytes(std::string_view bytes, const std::string& code_page) {
  lines_ = SplitLines(DecodeStateText(bytes, code_page));
  index_.clear();
  InvalidateIndex();
}

std::string EntryList::ToBytes(const std::string& code_page) const {
  size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return EncodeStateText(text, code_page);
}

void EntryList::Clear() {
  lines_.clear();
  index_.clear();
  index_valid_ = true;  // an empty list has an empty, complete index
}

void EntryList::Append(std::string line) {
  if (index_valid_) {
    if (const auto name = NamePart(line)) {
      // try_emplace keeps an earlier line of the same name: first match wins.
      index_.try_emplace(FoldName(*name), Count());
    }
  }
  lines_.push_back(std::move(line));
}

int EntryList::IndexOfName(std::string_view name) const {
  if (!index_valid_) {
    index_.clear();
    index_.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (const auto line_name = NamePart(lines_[i])) {
        index_.try_emplace(FoldName(*line_name), static_cast<int>(i));
      }
    }
    index_valid_ = true;
  }
  const auto it = index_.find(FoldName(name));
  return it == index_.end() ? -1 : it->second;
}

std::string EntryList::Value(std::string_view name) const {
  const int i = IndexOfName(name);
  if (i < 0) return std::string();
  // The value starts after the line's first "="; its name part equals name
  // ignoring case, but folding may change its length in bytes.
  const std::string& line = lines_[static_cast<size_t>(i)];
  return line.substr(line.find('=') + 1);
}

void EntryList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) {
      lines_.erase(lines_.begin() + i);
      // Every later position shifts and a later line of the same name may
      // now be the first; erasing is linear anyway, so rebuild on demand.
      InvalidateIndex();
    }
    return;
  }
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line.append(name).push_back('=');
  line.append(value);
  if (i >= 0) {
    // Same name up to case, same folded key: the index stays right.
    lines_[static_cast<size_t>(i)] = std::move(line);
  } else {
    Append(std::move(line));
  }
}

}  // namespace formkeeper
