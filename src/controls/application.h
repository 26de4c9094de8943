// The application object and the one dispatch point for event handlers.
// Qt's event loop is not exception-safe, so no exception may cross a Qt
// frame: every handler of a form or control runs through Dispatch(), which
// shows an escaping exception in the standard error box and lets the program
// carry on. Application::notify() does the same as a backstop for anything
// else. Message boxes go through a replaceable hook so tests can see them
// without a modal loop.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

namespace formkeeper {

// A message box about to be shown.
struct MessageBoxRequest {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
};

// Shows a box; the default (an empty hook) execs a modal QMessageBox with one
// OK button.
using MessageBoxHook = std::function<void(const MessageBoxRequest&)>;

// Replaces the hook through which every box of this layer is shown and
// returns the previous one. An empty hook restores the real boxes.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The application title for a program file path: the file name without
// folder, cut at its first ".", every character after the first lower-cased
// ("/usr/bin/FormKeeper.bin" gives "Formkeeper").
QString TitleFromFileName(const QString& path);

// What the standard error box says about an error that escaped a handler. A
// state file error (formkeeper::StateFileError) says it in its own text.
// Anything else says "Not enough memory to complete the operation" when
// memory ran out, else "An unexpected error occurred", followed by ": " and
// the error's text only for a run-time error (std::runtime_error) whose text
// is a message of words. Never an exception's class name: the standard
// library's type errors give that as their text ("std::bad_cast",
// "bad_function_call"), and a logic error's text names the library's
// internals, which mean nothing to a user.
QString ErrorMessage(const std::exception_ptr& error);

// The text of the standard error box for an error message: the message,
// followed by "." when its last character's code is above that of ".".
QString ErrorBoxText(const QString& message);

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

  // The application title: TitleFromFileName of the running program's file.
  // Needs a QCoreApplication.
  static QString Title();

  // Runs handler. Returns true when it finished normally; when it throws,
  // shows the error box (ShowException) with ErrorMessage of the error and
  // returns false. Nothing escapes.
  static bool Dispatch(const std::function<void()>& handler);

  // The standard error box: ErrorBoxText(message), error icon, OK button,
  // the application title as caption; returns when it is dismissed.
  static void ShowException(const QString& message);
};

}  // namespace formkeeper
