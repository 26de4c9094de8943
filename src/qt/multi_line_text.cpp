// SPDX-License-Identifier: MIT
// The multi-line text escape, byte by byte: every byte it changes is ASCII,
// so the UTF-8 sequences of other characters pass through untouched.
#include "multi_line_text.h"

namespace formkeeper::qt {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EscapeMultiLine(std::string_view text) {
  std::string field;
  AppendEscapedMultiLine(text, &field);
  return field;
}

void AppendEscapedMultiLine(std::string_view text, std::string* out) {
  std::string& field = *out;
  field.reserve(field.size() + text.size() + text.size() / 8 + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        field += "\\\\";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\t':
        field += "\\t";
        break;
      case ' ':
        // Only at the ends, where trimming would take it.
        field += i == 0 || i + 1 == text.size() ? "\\s" : " ";
        break;
      default:
        if (c < 32) {
          field += "\\x";
          field += kHex[c >> 4];
          field += kHex[c & 15];
        } else {
          field += static_cast<char>(c);
        }
    }
  }
}

std::string UnescapeMultiLine(std::string_view field) {
  std::string text;
  AppendUnescapedMultiLine(field, &text);
  return text;
}

void AppendUnescapedMultiLine(std::string_view field, std::string* out) {
  std::string& text = *out;
  text.reserve(text.size() + field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c != '\\' || i + 1 == field.size()) {
      text += c;
      continue;
    }
    const char next = field[i + 1];
    char plain = 0;
    switch (next) {
      case '\\':
        plain = '\\';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 's':
        plain = ' ';
        break;
      case 'x':
        if (i + 3 < field.size() && HexValue(field[i + 2]) >= 0 && HexValue(field[i + 3]) >= 0) {
          const int value = HexValue(field[i + 2]) * 16 + HexValue(field[i + 3]);
          // Only ASCII, so that the text stays valid UTF-8.
          if (value < 128) {
            text += static_cast<char>(value);
            i += 3;
            continue;
          }
        }
        text += c;  // not an escape: the backslash stands for itself
        continue;
      default:
        text += c;
        continue;
    }
    text += plain;
    ++i;
  }
}

}  // namespace formkeeper::qt
