// SPDX-License-Identifier: MIT
// The main window's fixed texts and text rules, the same in every front-end:
// the state file's name, the application title taken from the program's file
// name, what the standard error box says about an error and how it ends its
// text. No toolkit: a front-end passes in what only the system knows (its
// lower-case mapping).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace formkeeper::window {

// The state file: relative, so it lives in the folder the program was
// started from. Creation, reload and close all use this one name.
inline constexpr const char kStateFileName[] = "WXYZ.TXT";

// The system's lower case of a UTF-8 text.
using LowerCase = std::function<std::string(std::string_view)>;

// The application title for the program file program_path (UTF-8): the file
// name without folder, cut at its first ".", its first character kept and
// every character after it lower-cased by lower ("C:\Tools\FORMKEEPER.exe"
// gives "Formkeeper"). Folders end at "/", and on Windows also at "\".
std::string ApplicationTitle(std::string_view program_path, const LowerCase& lower);

// What the standard error box says about an error that escaped a handler. A
// state file error (formkeeper::StateFileError) says it in its own text.
// Anything else says "Not enough memory to complete the operation" when
// memory ran out, else "An unexpected error occurred", followed by ": " and
// the error's text only for a run-time error (std::runtime_error) whose text
// is a message of words. Never an exception's class name: the standard
// library's type errors give that as their text ("std::bad_cast"), and a
// logic error's text names the library's internals, which mean nothing to a
// user.
std::string ErrorMessage(const std::exception_ptr& error);

// The text of the standard error box for an error message: the message,
// followed by "." when the code of its last character is above that of "."
// (a message ending in a letter, a digit or any non-ASCII character gets a
// full stop; one ending in ".", ")" or "!" keeps its end).
std::string ErrorBoxText(std::string_view message);

}  // namespace formkeeper::window
