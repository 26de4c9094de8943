// SPDX-License-Identifier: MIT
// Fuzz target for reading state-file bytes and for the entry list. The first
// input byte picks the default code page and drives the operations; the rest
// are the file's bytes. Properties: decoding gives valid UTF-8; lines hold no
// CR, LF or NUL; LoadFromBytes gives exactly the decoded lines; Value and
// SetValue agree with a plain first-match scan (so the entry list's index
// never disagrees with its lines); and under UTF-8 ToBytes reads back to the
// same lines. The lenient decoding gives valid UTF-8 and equals the strict
// one for input without invalid bytes.
#ifdef _WIN32
#include "names.h"  // the library's own case table: Windows has no C.UTF-8
#else
#include <locale.h>
#include <clocale>
#include <cwctype>
#endif

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "fuzz_check.h"
#include "lenient_text.h"

namespace formkeeper::fuzz {

namespace {

constexpr std::array<const char*, 4> kCodePages = {"UTF-8", "ISO-8859-1", "CP1252", "GB18030"};

// Decodes one UTF-8 sequence at text[i]; returns its length or 0 when it is
// not valid (overlong, surrogate, beyond U+10FFFF, cut short).
size_t Utf8Sequence(std::string_view text, size_t i, char32_t* code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length;
  char32_t value;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *code = value;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t code;
    const size_t length = Utf8Sequence(text, i, &code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The simple upper case of a character, independently of the library where
// the C library has it (the C.UTF-8 locale, from whose glibc version the
// library's table was taken once).
char32_t UpperCase(char32_t code) {
#ifdef _WIN32
  return names::UpperCase(code);
#else
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return utf8 == nullptr ? code
                         : static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), utf8));
#endif
}

// Names compared as the entry list promises: each character by its simple
// upper case (ASCII and other letters alike).
std::u32string Folded(std::string_view name) {
  std::u32string folded;
  for (size_t i = 0; i < name.size();) {
    char32_t code;
    size_t length = Utf8Sequence(name, i, &code);
    if (length == 0) {  // names taken from decoded lines are valid; be safe anyway
      code = 0xFFFD0000u + static_cast<unsigned char>(name[i]);
      length = 1;
    } else {
      code = UpperCase(code);
    }
    folded.push_back(code);
    i += length;
  }
  return folded;
}

std::string_view NamePart(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

int ReferenceIndex(const std::vector<std::string>& lines, std::string_view name) {
  const std::u32string wanted = Folded(name);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find('=') != std::string::npos && Folded(NamePart(lines[i])) == wanted) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string ReferenceValue(const std::vector<std::string>& lines, std::string_view name) {
  const int i = ReferenceIndex(lines, name);
  if (i < 0) return {};
  const std::string& line = lines[static_cast<size_t>(i)];
  return line.substr(line.find('=') + 1);
}

void ReferenceSetValue(std::vector<std::string>& lines, std::string_view name,
                       std::string_view value) {
  const int i = ReferenceIndex(lines, name);
  if (value.empty()) {
    if (i >= 0) lines.erase(lines.begin() + i);
  } else if (i >= 0) {
    lines[static_cast<size_t>(i)] = std::string(name) + "=" + std::string(value);
  } else {
    lines.push_back(std::string(name) + "=" + std::string(value));
  }
}

// A name to look up: one from the lines, with its ASCII letters' case
// flipped when asked, or one that is not there.
std::string PickName(const std::vector<std::string>& lines, unsigned choice) {
  if (lines.empty() || choice % 5 == 4) return "NO_SUCH_NAME" + std::to_string(choice % 3);
  std::string name(NamePart(lines[choice % lines.size()]));
  return (choice & 0x20) != 0 ? OtherCase(std::move(name)) : name;
}

}  // namespace

int DecodeEntriesTarget(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned control = data[0];
  const std::string code_page = kCodePages[control % kCodePages.size()];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string text = DecodeStateText(bytes, code_page);
  FUZZ_CHECK(IsValidUtf8(text));
  // The lenient reading of library forms: always valid UTF-8, and the strict
  // reading's text wherever no byte was invalid.
  TextDamage damage;
  const std::string lenient = DecodeStateTextLenient(bytes, code_page, &damage);
  FUZZ_CHECK(IsValidUtf8(lenient));
  FUZZ_CHECK(damage.replaced_at.size() <= damage.invalid_bytes);
  if (damage.invalid_bytes == 0) FUZZ_CHECK(lenient == text);
  const std::vector<std::string> lines = SplitLines(text);
  for (const auto& line : lines)
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);

  EntryList entries;
  entries.LoadFromBytes(bytes, code_page);
  FUZZ_CHECK(entries.Lines() == lines);

  // A short run of look-ups and changes, checked against the plain scan
  // after every step; the input's own bytes choose names and operations.
  std::vector<std::string> reference = lines;
  for (size_t step = 0; step < 24 && step < bytes.size(); ++step) {
    const unsigned choice = static_cast<unsigned char>(bytes[step]) ^ (control >> 2);
    const std::string name = PickName(reference, choice);
    switch ((choice >> 6) & 3) {
      case 0:
        break;
      case 1:
        entries.SetValue(name, "v" + std::to_string(step));
        ReferenceSetValue(reference, name, "v" + std::to_string(step));
        break;
      case 2:
        entries.SetValue(name, "");
        ReferenceSetValue(reference, name, "");
        break;
      case 3:
        entries.Append(name + "=a" + std::to_string(step));
        reference.push_back(name + "=a" + std::to_string(step));
        break;
    }
    FUZZ_CHECK(entries.Lines() == reference);
    FUZZ_CHECK(entries.Value(name) == ReferenceValue(reference, name));
  }

  if (code_page == "UTF-8" && IsValidUtf8(text)) {
    EntryList again;
    again.LoadFromBytes(entries.ToBytes("UTF-8"), "UTF-8");
    FUZZ_CHECK(again.Lines() == entries.Lines());
  } else {
    // Other code pages may lose characters on the way out; only the shape
    // is checked: one CR LF per line.
    const std::string out = entries.ToBytes(code_page);
    size_t breaks = 0;
    for (size_t i = out.find("\r\n"); i != std::string::npos; i = out.find("\r\n", i + 2)) ++breaks;
    FUZZ_CHECK(breaks >= static_cast<size_t>(entries.Count()));
  }
  return 0;
}

}  // namespace formkeeper::fuzz

FORMKEEPER_FUZZ_ENTRY(DecodeEntriesTarget)
