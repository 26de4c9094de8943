// SPDX-License-Identifier: MIT
// The Qt application object and the window's one dispatch point for event
// handlers. Qt's event loop is not exception-safe, so no exception may cross
// a Qt frame: every handler of the window runs through Dispatch(), which
// shows an escaping exception in the standard error box and lets the program
// carry on. Application::notify() does the same as a backstop for anything
// else. The texts come from window_texts.h, shared with the Win32 window.
// Message boxes go through a replaceable hook so tests can see them without
// a modal loop.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <string>

namespace formkeeper::window {

// A message box about to be shown.
struct MessageBoxRequest {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
};

// Shows a box; the default (an empty hook) execs a modal QMessageBox with one
// OK button.
using MessageBoxHook = std::function<void(const MessageBoxRequest&)>;

// Replaces the hook through which every box of the window is shown and
// returns the previous one. An empty hook restores the real boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The application title for a program file path: window::ApplicationTitle
// with Qt's lower case ("/usr/bin/ÄPFEL.bin" gives "Äpfel").
QString ApplicationTitleOf(const QString& program_path);

// The plain message box: text, one OK button, no icon, the application title
// as caption; returns when it is dismissed.
void ShowMessage(const QString& text);

class Application : public QApplication {
 public:
  // argc and argv must outlive the application. Sets the application name to
  // Title().
  Application(int& argc, char** argv);

  // Delivers the event through Dispatch(): an exception escaping any event
  // handler is shown in the error box and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;

  // The application title: ApplicationTitleOf the running program's file.
  // Needs a QCoreApplication.
  static QString Title();

  // Runs handler. Returns true when it finished normally; when it throws,
  // shows the error box (ShowException) with window::ErrorMessage of the
  // error and returns false. Nothing escapes.
  static bool Dispatch(const std::function<void()>& handler);

  // The standard error box: window::ErrorBoxText of message (UTF-8), error
  // icon, OK button, the application title as caption; returns when it is
  // dismissed.
  static void ShowException(const std::string& message);
};

}  // namespace formkeeper::window
