// The dispatch point, the application title and the two standard boxes.
#include "application.h"

#include <QFileInfo>
#include <exception>
#include <utility>

namespace formkeeper {
namespace {

MessageBoxHook& Hook() {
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

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

QString TitleFromFileName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
  // Code comparison, as the standard box does: a message ending in ")",
  // "!" or "." keeps its end, one ending in a letter, a digit or any
  // non-ASCII character gets a full stop.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
  return message;
}

void ShowMessage(const QString& text) {
  ShowBox({QMessageBox::NoIcon, Application::Title(), text});
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(Title());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  Dispatch([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

QString Application::Title() {
  QString path = QCoreApplication::applicationFilePath();
  if (path.isEmpty() && !QCoreApplication::arguments().isEmpty()) {
    path = QCoreApplication::arguments().front();
  }
  return TitleFromFileName(path);
}

bool Application::Dispatch(const std::function<void()>& handler) {
  QString message;
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    message = QString::fromUtf8(error.what());
  } catch (...) {
    // Not one of ours, but it must not reach Qt's frames either.
    message = QStringLiteral("Unknown error");
  }
  try {
    ShowException(message);
  } catch (...) {
    // A box that cannot be shown (out of memory) must not take Qt down.
  }
  return false;
}

void Application::ShowException(const QString& message) {
  ShowBox({QMessageBox::Critical, Title(), ErrorBoxText(message)});
}

}  // namespace formkeeper
