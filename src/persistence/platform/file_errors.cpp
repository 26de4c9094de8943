// The error texts of the state file's operations.
#include "file_errors.h"

#include "formkeeper/errors.h"

namespace formkeeper::platform {

namespace {

std::string Message(const char* what, const std::string& full_path,
                    const std::string& system_message) {
  return std::string(what) + " \"" + full_path + "\". " + TrimSystemMessage(system_message);
}

}  // namespace

std::string TrimSystemMessage(std::string message) {
  while (!message.empty() &&
         (message.back() == ' ' || message.back() == '\t' || message.back() == '\r' ||
          message.back() == '\n' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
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
