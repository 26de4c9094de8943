// SPDX-License-Identifier: MIT
// The state file's bytes and its text: the byte-order marks, strict and
// lenient UTF-8, and the hand-over of every other code page to the
// platform's converter.
#include "formkeeper/code_page.h"

#include "lenient_text.h"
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

namespace {

// The length of the maximal subpart of a UTF-8 sequence at bytes[i] that is
// a valid start of a character but not a whole one (at least 1): Unicode's
// rule for how many bytes one U+FFFD stands for.
size_t MaximalSubpart(std::string_view bytes, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t k = 1;
  for (; k < length && i + k < bytes.size(); ++k) {
    const unsigned char b = at(i + k);
    if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) break;
  }
  return k;
}

void Replace(std::string* out, size_t invalid, TextDamage* damage) {
  damage->invalid_bytes += invalid;
  damage->replaced_at.push_back(out->size());
  out->append(kReplacementChar);
}

std::string DecodeUtf16Lenient(std::string_view bytes, bool little_endian, TextDamage* damage) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? (char32_t{b} << 8 | a) : (char32_t{a} << 8 | b);
  };
  const auto append = [&](char32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t next = unit(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      Replace(&out, 2, damage);  // a surrogate without its other half
    } else {
      append(u);
    }
  }
  if (i < bytes.size()) Replace(&out, 1, damage);  // a final odd byte
  return out;
}

}  // namespace

std::string RepairUtf8Maximal(std::string_view bytes, TextDamage* damage) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t ascii = utf8::AsciiPrefix(bytes.substr(i));
    out.append(bytes.substr(i, ascii));
    i += ascii;
    if (i == bytes.size()) break;
    char32_t cp;
    const size_t len = utf8::Decode(bytes, i, &cp);
    if (len != 0) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      const size_t bad = MaximalSubpart(bytes, i);
      Replace(&out, bad, damage);
      i += bad;
    }
  }
  return out;
}

std::string DecodeStateTextLenient(std::string_view bytes, const std::string& code_page,
                                   TextDamage* damage) {
  *damage = TextDamage{};
  std::string text;
  const auto starts = [&](unsigned char a, unsigned char b) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == a &&
           static_cast<unsigned char>(bytes[1]) == b;
  };
  if (bytes.substr(0, 3) == kUtf8Bom) {
    text = RepairUtf8Maximal(bytes.substr(3), damage);
  } else if (starts(0xFF, 0xFE) || starts(0xFE, 0xFF)) {
    text = DecodeUtf16Lenient(bytes.substr(2), starts(0xFF, 0xFE), damage);
  } else if (IsUtf8CodePage(code_page) || !platform::DecodeToUtf8(bytes, code_page, &text)) {
    text = RepairUtf8Maximal(bytes, damage);
  }
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\n') {
      damage->control_characters = true;
      break;
    }
  }
  return text;
}

}  // namespace formkeeper
