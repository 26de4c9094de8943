// SPDX-License-Identifier: MIT
// The application: its title, the one dispatch point for event handlers, the
// two standard boxes and the message loop. No exception may unwind through
// a window procedure (a system frame), so every handler of a form or a
// control runs through Dispatch(), which shows an escaping exception in the
// standard error box and lets the program carry on. Boxes go through a
// replaceable hook so tests can see them without a modal loop.
#pragma once

#include <functional>
#include <string>

namespace formkeeper::win32 {

class TForm;

// A message box about to be shown.
struct MessageBoxRequest {
  bool error_icon = false;  // the standard error box; else the plain one
  std::string caption;
  std::string text;
};

// Shows a box; the default (an empty hook) shows a modal MessageBoxW with
// one OK button.
using MessageBoxHook = std::function<void(const MessageBoxRequest&)>;

// Replaces the hook through which every box is shown and returns the
// previous one. An empty hook restores the real boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The plain message box: text, one OK button, no icon, the application
// title as caption; returns when it is dismissed.
void ShowMessage(const std::string& text);

class Application {
 public:
  // The common controls (tabs, up-down) this layer uses; call once before
  // creating a form. Throws std::runtime_error when they cannot be loaded.
  static void Initialize();

  // The application title: the running program's file name without folder,
  // cut at its first ".", every character after the first lower-cased.
  static std::string Title();

  // Runs handler. Returns true when it finished normally; when it throws,
  // shows the error box (ShowException) with what it says about the error
  // (window::ErrorMessage) and returns false. Nothing escapes.
  static bool Dispatch(const std::function<void()>& handler);

  // The standard error box: the error box text of message (a full stop
  // added as the system does), error icon, OK button, the application title
  // as caption; returns when it is dismissed.
  static void ShowException(const std::string& message);

  // Makes main_form the main form (closing it ends the loop) and runs the
  // message loop until then. Returns the exit code of the loop.
  static int Run(TForm& main_form);

  // The main form while Run() runs, else nullptr.
  static TForm* MainForm();
};

}  // namespace formkeeper::win32
