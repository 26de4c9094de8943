// SPDX-License-Identifier: MIT
// The system's message for the last error.
#include "system_error.h"

#include <windows.h>

#include "wide_text.h"

namespace formkeeper::win32 {

std::runtime_error SystemError(const std::string& what) {
  const DWORD code = GetLastError();
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer != nullptr ? buffer : L"", length);
  LocalFree(buffer);
  // The system ends its messages with a full stop and a line break.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  if (code == 0 || message.empty()) return std::runtime_error(what);
  return std::runtime_error(what + ": " + Narrow(message));
}

}  // namespace formkeeper::win32
