// SPDX-License-Identifier: MIT
// The error texts of the state file's operations.
#include "file_errors.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "formkeeper/errors.h"

namespace formkeeper::platform {

namespace {

std::string Message(const char* what, const std::string& full_path,
                    const std::string& system_message) {
  return std::string(what) + " \"" + full_path + "\". " + TrimSystemMessage(system_message);
}

}  // namespace

std::string TrimSystemMessage(std::string message) {
  // East Asian messages end in their own full stops (Windows' messages in
  // the user's language do): ideographic, fullwidth and halfwidth.
  static constexpr std::string_view kWideFullStops[] = {"\xE3\x80\x82", "\xEF\xBC\x8E",
                                                        "\xEF\xBD\xA1"};
  for (;;) {
    if (!message.empty() &&
        (message.back() == ' ' || message.back() == '\t' || message.back() == '\r' ||
         message.back() == '\n' || message.back() == '.')) {
      message.pop_back();
      continue;
    }
    const auto wide = std::find_if(std::begin(kWideFullStops), std::end(kWideFullStops),
                                   [&](std::string_view stop) { return message.ends_with(stop); });
    if (wide == std::end(kWideFullStops)) return message;
    message.resize(message.size() - wide->size());
  }
}

void ThrowOpenError(const std::string& full_path, const std::string& system_message) {
  throw FileOpenError(Message("Cannot open file", full_path, system_message));
}

void ThrowCreateError(const std::string& full_path, const std::string& system_message) {
  throw FileCreateError(Message("Cannot create file", full_path, system_message));
}

void ThrowWriteError(const std::string& full_path, const std::string& system_message) {
  throw FileWriteError(Message("Cannot write file", full_path, system_message));
}

void ThrowTooLargeError(const std::string& full_path) {
  // Not the system's message for EFBIG: that differs between systems (and
  // languages), while this limit is the program's own.
  ThrowOpenError(full_path, "File too large");
}

}  // namespace formkeeper::platform
