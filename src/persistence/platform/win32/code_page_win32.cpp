// SPDX-License-Identifier: MIT
// Code pages on Windows: the ANSI code page (GetACP), converted with the
// system's MultiByteToWideChar and WideCharToMultiByte through UTF-16. Writing
// uses the system's best-fit mapping (the calls' default behaviour), so a
// character the code page lacks becomes what Windows itself would write.
// UTF-16 byte orders need no converter: the bytes are the UTF-16 units.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "formkeeper/code_page.h"
#include "platform/platform.h"
#include "platform/win32/wide_text.h"

namespace formkeeper::platform {

namespace {

// Units handed to one system call: the calls count in int, and a state file
// is far smaller anyway.
constexpr size_t kChunk = size_t{1} << 24;

constexpr wchar_t kReplacementChar = 0xFFFD;

// UTF-16 of bytes in code page cp (the system's multi-byte to wide call),
// appended to *out. Returns false, appending nothing, when the system does
// not convert them: an unknown code page, or with MB_ERR_INVALID_CHARS a
// sequence the code page cannot decode.
bool AppendWide(UINT cp, DWORD flags, std::string_view bytes, std::wstring* out) {
  if (bytes.empty()) return true;
  const int n = static_cast<int>(bytes.size());
  const int len = MultiByteToWideChar(cp, flags, bytes.data(), n, nullptr, 0);
  if (len <= 0) return false;
  const size_t at = out->size();
  out->resize(at + static_cast<size_t>(len));
  MultiByteToWideChar(cp, flags, bytes.data(), n, out->data() + at, len);
  return true;
}

// text in code page cp (the system's wide to multi-byte call, default flags:
// best fit, the code page's default character where nothing fits), in
// pieces that never split a surrogate pair. Returns false when the system
// refuses the code page.
bool FromWide(UINT cp, std::wstring_view text, std::string* out) {
  std::string bytes;
  while (!text.empty()) {
    size_t n = std::min(text.size(), kChunk);
    if (n < text.size() && IS_HIGH_SURROGATE(text[n - 1])) --n;
    const int len =
        WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (len <= 0) return false;
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(len));
    WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(n), bytes.data() + at, len, nullptr,
                        nullptr);
    text.remove_prefix(n);
  }
  *out = std::move(bytes);
  return true;
}

// Appends bytes of code page cp as UTF-16 to *wide, every sequence the code
// page cannot decode becoming U+FFFD. The system's own replacement varies by
// code page (often "?", in some the code page's default character), so the
// bytes are decoded strictly, and only when that fails character by
// character: the shortest run of one to four bytes that decodes is one
// character, a byte that starts none is replaced.
void AppendWideLenient(UINT cp, std::string_view bytes, std::wstring* wide) {
  const size_t at = wide->size();
  if (AppendWide(cp, MB_ERR_INVALID_CHARS, bytes, wide)) return;
  // Some code pages (ISO-2022, ...) take no flags: the system's own reading.
  if (GetLastError() == ERROR_INVALID_FLAGS && AppendWide(cp, 0, bytes, wide)) return;
  wide->resize(at);
  for (size_t i = 0; i < bytes.size();) {
    size_t len = 1;
    bool decoded = false;
    for (; len <= 4 && i + len <= bytes.size(); ++len) {
      if (AppendWide(cp, MB_ERR_INVALID_CHARS, bytes.substr(i, len), wide)) {
        decoded = true;
        break;
      }
    }
    if (decoded) {
      i += len;
    } else {
      wide->push_back(kReplacementChar);
      ++i;
    }
  }
}

// Bytes of code page cp as UTF-16, in pieces of at most kChunk bytes. A
// piece ends after a byte below 0x30 (a line break, say), which in the
// Windows code pages never continues a character: no byte of a double-byte
// code page's second half, nor GB18030's digits, is that low.
std::wstring ToWideLenient(UINT cp, std::string_view bytes) {
  std::wstring wide;
  while (!bytes.empty()) {
    size_t n = bytes.size();
    if (n > kChunk) {
      n = kChunk;
      while (n > 0 && static_cast<unsigned char>(bytes[n - 1]) >= 0x30) --n;
      if (n == 0) n = kChunk;  // no such byte at all: no text of ours
    }
    AppendWideLenient(cp, bytes.substr(0, n), &wide);
    bytes.remove_prefix(n);
  }
  return wide;
}

// The byte order of a UTF-16 code page name, none for any other name.
std::optional<bool> Utf16BigEndian(const std::string& name) {
  if (name == "UTF-16LE") return false;
  if (name == "UTF-16BE") return true;
  return std::nullopt;
}

std::wstring FromUtf16Bytes(std::string_view bytes, bool big_endian) {
  std::wstring units(bytes.size() / 2, L'\0');
  for (size_t k = 0; k < units.size(); ++k) {
    const auto a = static_cast<unsigned char>(bytes[2 * k]);
    const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
    units[k] = static_cast<wchar_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  }
  if (bytes.size() % 2 != 0) units.push_back(kReplacementChar);  // half a unit
  return units;
}

std::string ToUtf16Bytes(std::wstring_view units, bool big_endian) {
  std::string bytes(units.size() * 2, '\0');
  for (size_t k = 0; k < units.size(); ++k) {
    const auto hi = static_cast<char>(static_cast<unsigned>(units[k]) >> 8);
    const auto lo = static_cast<char>(static_cast<unsigned>(units[k]) & 0xFF);
    bytes[2 * k] = big_endian ? hi : lo;
    bytes[2 * k + 1] = big_endian ? lo : hi;
  }
  return bytes;
}

// The number of the code page a name stands for, 0 when the name is unknown
// or the system lacks that code page. Accepted: "CP<n>" and "<n>", the names
// of UTF-8, and the few other names by which the state file's code pages are
// known elsewhere (iconv's).
UINT CodePageOf(const std::string& name) {
  if (IsUtf8CodePage(name)) return CP_UTF8;
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  struct Known {
    const char* name;
    UINT code_page;
  };
  static constexpr Known kKnown[] = {
      {"US-ASCII", 20127}, {"ASCII", 20127},   {"ISO-8859-1", 28591},
      {"BIG5", 950},       {"GB18030", 54936},
  };
  UINT cp = 0;
  std::string_view digits = upper;
  if (digits.starts_with("CP")) digits.remove_prefix(2);
  if (!digits.empty() && digits.size() <= 5 &&
      std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    cp = static_cast<UINT>(std::stoul(std::string(digits)));
  } else {
    for (const Known& known : kKnown) {
      if (upper == known.name) cp = known.code_page;
    }
  }
  // 0 would be CP_ACP and 1 to 3 the other symbolic code pages: no names.
  return cp > 3 && IsValidCodePage(cp) ? cp : 0;
}

}  // namespace

namespace win32 {

std::wstring Widen(std::string_view text) {
  std::wstring wide;
  while (!text.empty()) {
    size_t n = std::min(text.size(), kChunk);
    // Never cut a character: the next piece starts at a lead byte.
    for (int k = 0;
         k < 3 && n > 1 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
         ++k) {
      --n;
    }
    AppendWide(CP_UTF8, 0, text.substr(0, n), &wide);
    text.remove_prefix(n);
  }
  return wide;
}

std::string Narrow(std::wstring_view text) {
  // The system's own handling of a lone surrogate has varied between
  // versions: replace them here.
  std::wstring repaired;
  for (size_t k = 0; k < text.size(); ++k) {
    const bool paired =
        IS_HIGH_SURROGATE(text[k])
            ? k + 1 < text.size() && IS_LOW_SURROGATE(text[k + 1])
            : !IS_LOW_SURROGATE(text[k]) || (k > 0 && IS_HIGH_SURROGATE(text[k - 1]));
    if (paired) continue;
    if (repaired.empty()) repaired = text;
    repaired[k] = kReplacementChar;
  }
  if (!repaired.empty()) text = repaired;
  std::string out;
  FromWide(CP_UTF8, text, &out);
  return out;
}

}  // namespace win32

std::string DefaultCodePage() {
  const UINT cp = GetACP();
  return cp == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(cp);
}

bool DecodeToUtf8(std::string_view bytes, const std::string& from, std::string* out) {
  if (const std::optional<bool> big_endian = Utf16BigEndian(from)) {
    *out = win32::Narrow(FromUtf16Bytes(bytes, *big_endian));
    return true;
  }
  const UINT cp = CodePageOf(from);
  if (cp == 0) return false;
  *out = win32::Narrow(ToWideLenient(cp, bytes));
  return true;
}

bool EncodeFromUtf8(std::string_view text, const std::string& to, std::string* out) {
  if (const std::optional<bool> big_endian = Utf16BigEndian(to)) {
    *out = ToUtf16Bytes(win32::Widen(text), *big_endian);
    return true;
  }
  const UINT cp = CodePageOf(to);
  return cp != 0 && FromWide(cp, win32::Widen(text), out);
}

bool FitToCodePage(std::string_view text, const std::string& to, std::string* out) {
  // The system's conversions cost little to start: no converters to keep.
  std::string bytes;
  return EncodeFromUtf8(text, to, &bytes) && DecodeToUtf8(bytes, to, out);
}

}  // namespace formkeeper::platform
