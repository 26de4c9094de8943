// SPDX-License-Identifier: MIT
// The texts of the state file's errors, shared by every platform's file
// operations: "Cannot open file "<full path>". <system message>" and its two
// siblings. Internal.
#pragma once

#include <string>

namespace formkeeper::platform {

// The system's message as the errors show it: without the trailing blanks,
// line breaks and full stops (also the ideographic and fullwidth ones of
// East Asian messages) some messages carry, so it reads well after the
// error's own full stop.
std::string TrimSystemMessage(std::string message);

// Throw FileOpenError, FileCreateError and FileWriteError with their texts.
[[noreturn]] void ThrowOpenError(const std::string& full_path, const std::string& system_message);
[[noreturn]] void ThrowCreateError(const std::string& full_path, const std::string& system_message);
[[noreturn]] void ThrowWriteError(const std::string& full_path, const std::string& system_message);

// Throws FileOpenError for a file beyond the size a load reads: "Cannot open
// file "<full path>". File too large", the same text on every platform.
[[noreturn]] void ThrowTooLargeError(const std::string& full_path);

}  // namespace formkeeper::platform
