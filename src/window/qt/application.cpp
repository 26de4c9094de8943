// SPDX-License-Identifier: MIT
// The dispatch point, the application title and the two standard boxes.
#include "application.h"

#include <string_view>
#include <utility>

#include "dispatch.h"
#include "window_texts.h"

namespace formkeeper::window {
namespace {

MessageBoxHook& Hook() {
  // A function-local static is built on first use, so callers do not depend on the order of static
  // initialisation.
  static MessageBoxHook hook;
  return hook;
}

void ShowBox(const MessageBoxRequest& request) {
  // Copied so a hook may replace itself while it runs.
  if (MessageBoxHook hook = Hook()) {
    hook(request);
    return;
  }
  QMessageBox box(request.icon, request.caption, request.text, QMessageBox::Ok);
  box.exec();
}

std::string QtLowerCase(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .toLower()
      .toStdString();
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

QString ApplicationTitleOf(const QString& program_path) {
  return QString::fromStdString(ApplicationTitle(program_path.toStdString(), QtLowerCase));
}

void ShowMessage(const QString& text) {
  ShowBox({QMessageBox::NoIcon, Application::Title(), text});
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The QApplication base is already constructed here, which Title() needs to ask Qt for the file
  // path.
  setApplicationName(Title());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  // Stays false when a handler throws, since the assignment inside the lambda is then not reached.
  bool handled = false;
  Dispatch([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

QString Application::Title() {
  QString path = QCoreApplication::applicationFilePath();
  // When Qt reports no file path, the first program argument serves instead; with neither, the
  // title is derived from an empty path.
  if (path.isEmpty() && !QCoreApplication::arguments().isEmpty()) {
    path = QCoreApplication::arguments().front();
  }
  return ApplicationTitleOf(path);
}

bool Application::Dispatch(const std::function<void()>& handler) {
  // RunHandler turns what it caught into a message for ShowException; an exception from the box
  // itself ends there too.
  return window::RunHandler(handler, &ShowException);
}

void Application::ShowException(const std::string& message) {
  ShowBox({QMessageBox::Critical, Title(), QString::fromStdString(ErrorBoxText(message))});
}

}  // namespace formkeeper::window
