// SPDX-License-Identifier: MIT
// UTF-8 <-> UTF-16 conversions and window texts.
#include "wide_text.h"

#include <limits>
#include <new>

namespace formkeeper::win32 {
namespace {

int CheckedSize(size_t size) {
  // The conversion functions count in int; a longer text cannot be a
  // control's text anyway.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
  return static_cast<int>(size);
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int in = CheckedSize(utf8.size());
  // The first call has no buffer and only measures: the two bytes C3 A9 (é) give size 1. The
  // second fills exactly that many units.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int in = CheckedSize(utf16.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // GetWindowTextW counts the terminator in its buffer size, so a text of length 5 needs 6 units
  // to keep its last character.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  // The measured length may exceed the real text; cutting to the copied count drops the terminator
  // and any excess, leaving nothing when the copy fails.
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return Narrow(text);
}

// SetWindowTextW reads up to the first NUL, so text after an embedded one is not set.
void SetText(HWND window, std::string_view text) { SetWindowTextW(window, Widen(text).c_str()); }

std::string LowerCase(std::string_view utf8) {
  std::wstring wide = Widen(utf8);
  if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Narrow(wide);
}

}  // namespace formkeeper::win32
