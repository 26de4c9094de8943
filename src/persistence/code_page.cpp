// SPDX-License-Identifier: MIT
// The state file's bytes and its text: the byte-order marks, strict and
// lenient UTF-8, and the hand-over of every other code page to the
// platform's converter.
#include "formkeeper/code_page.h"

#include "platform/platform.h"
#include "utf8.h"

namespace formkeeper {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// UTF-8 that may hold bad sequences, each bad byte becoming U+FFFD. Valid
// input needs no copy: the result is then bytes itself.
std::string_view RepairUtf8(std::string_view bytes, std::string* storage) {
  if (IsValidUtf8(bytes)) return bytes;
  std::string& out = *storage;
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 2);
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp;
    const size_t len = utf8::Decode(bytes, i, &cp);
    if (len == 0) {
      out.append(kReplacementChar);
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

// Decodes leniently, replacing what cannot be read by U+FFFD.
std::string_view DecodeLenient(std::string_view bytes, const std::string& from,
                               std::string* storage) {
  if (IsUtf8CodePage(from)) return RepairUtf8(bytes, storage);
  if (platform::DecodeToUtf8(bytes, from, storage)) return *storage;
  // An unknown code page: read the bytes as UTF-8 rather than lose them.
  return RepairUtf8(bytes, storage);
}

}  // namespace

std::string FitToCodePage(std::string_view text, const std::string& code_page) {
  if (utf8::AsciiPrefix(text) == text.size() || IsUtf8CodePage(code_page)) {
    return std::string(text);
  }
  std::string fitted;
  if (!platform::FitToCodePage(text, code_page, &fitted)) return std::string(text);
  return fitted;
}

const std::string& DefaultCodePage() {
  static const std::string code_page = platform::DefaultCodePage();
  return code_page;
}

bool IsUtf8CodePage(const std::string& code_page) {
  // "UTF-8", "utf8", "UTF_8" and the Windows number of UTF-8 all name it.
  std::string name;
  for (char c : code_page) {
    if (c == '-' || c == '_') continue;
    name.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name == "UTF8" || name == "CP65001" || name == "65001";
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    i += utf8::AsciiPrefix(bytes.substr(i));  // runs of ASCII, eight bytes at a time
    if (i == bytes.size()) break;
    char32_t cp;
    const size_t len = utf8::Decode(bytes, i, &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string_view DecodeStateTextView(std::string_view bytes, const std::string& code_page,
                                     std::string* storage) {
  if (bytes.substr(0, 3) == kUtf8Bom) {
    bytes.remove_prefix(3);
    // Strict: one bad sequence and the whole text is dropped.
    return IsValidUtf8(bytes) ? bytes : std::string_view();
  }
  const auto starts = [&](unsigned char a, unsigned char b) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == a &&
           static_cast<unsigned char>(bytes[1]) == b;
  };
  if (starts(0xFF, 0xFE) || starts(0xFE, 0xFF)) {
    const char* utf16 = starts(0xFF, 0xFE) ? "UTF-16LE" : "UTF-16BE";
    bytes.remove_prefix(2);
    // A final odd byte is no whole character.
    bytes = bytes.substr(0, bytes.size() & ~size_t{1});
    if (platform::DecodeToUtf8(bytes, utf16, storage)) return *storage;
    storage->clear();
    return *storage;
  }
  return DecodeLenient(bytes, code_page, storage);
}

std::string DecodeStateText(std::string_view bytes, const std::string& code_page) {
  std::string storage;
  const std::string_view text = DecodeStateTextView(bytes, code_page, &storage);
  if (text.data() == storage.data()) return storage;
  return std::string(text);
}

std::string EncodeStateText(std::string_view text, const std::string& code_page) {
  std::string bytes;
  if (!IsUtf8CodePage(code_page) && platform::EncodeFromUtf8(text, code_page, &bytes)) {
    return bytes;
  }
  // UTF-8, or an unknown code page: UTF-8 with its mark, which any reader
  // decodes whatever its own code page. In memory the text is UTF-8 already.
  bytes.reserve(kUtf8Bom.size() + text.size());
  bytes.append(kUtf8Bom);
  bytes.append(text);
  return bytes;
}

}  // namespace formkeeper
