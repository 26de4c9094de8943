// The dispatch point, the application title and the two standard boxes.
#include "application.h"

#include <QFileInfo>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "formkeeper/errors.h"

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

QString ErrorMessage(const std::exception_ptr& error) {
  const QString unexpected = QStringLiteral("An unexpected error occurred");
  try {
    std::rethrow_exception(error);
  } catch (const StateFileError& e) {
    return QString::fromUtf8(e.what());
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Not enough memory to complete the operation");
  } catch (const std::runtime_error& e) {
    // A single word is a name, not a message: a conversion's range error
    // reads "wstring_convert::from_bytes".
    const QString what = QString::fromUtf8(e.what()).trimmed();
    if (what.contains(QLatin1Char(' '))) return unexpected + QStringLiteral(": ") + what;
  } catch (...) {
    // Anything else, even no std::exception at all, must not reach Qt's
    // frames either.
  }
  return unexpected;
}

bool Application::Dispatch(const std::function<void()>& handler) {
  std::exception_ptr error;
  try {
    handler();
    return true;
  } catch (...) {
    error = std::current_exception();
  }
  try {
    ShowException(ErrorMessage(error));
  } catch (...) {
    // A box that cannot be shown (out of memory) must not take Qt down.
  }
  return false;
}

void Application::ShowException(const QString& message) {
  ShowBox({QMessageBox::Critical, Title(), ErrorBoxText(message)});
}

}  // namespace formkeeper
