// FormState: the keeper over a widget tree behind a Qt-style API. Every
// entry point catches what the keeper throws (its file errors, and any
// std::exception such as std::bad_alloc) and turns it into errorString();
// the automatic saves follow the form's close, hide and show events and
// the application's session and quit signals, and skip a form that is being
// destroyed and already lacks some of its widgets.
#include "formkeeper/form_state.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <new>
#include <typeinfo>

namespace formkeeper {
namespace {

// What errorString() says for a failure that is not the state file's.
QString ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Not enough memory");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

}  // namespace

FormState::FormState(QWidget* form, const QString& filePath, QObject* parent)
    : QObject(parent), widget_(form), default_path_(filePath.isEmpty()) {
  try {
    file_path_ = default_path_ ? defaultFilePath(form) : filePath;
    form_ = std::make_unique<WidgetForm>(form);
    kinds_ = WidgetKinds();
  } catch (...) {
    // Left without a form: every operation fails with this text.
    error_ = ErrorText(std::current_exception());
  }
}

FormState::~FormState() = default;

FormState* FormState::keep(QWidget* form, const QString& filePath) {
  if (form == nullptr) return nullptr;
  FormState* state = nullptr;
  try {
    state = new FormState(form, filePath, form);
  } catch (...) {
    qCWarning(LoggingCategory, "cannot keep the form's state: %s",
              qUtf8Printable(ErrorText(std::current_exception())));
    return nullptr;
  }
  state->restore();
  state->setAutoSave(true);
  return state;
}

QString FormState::defaultFilePath(const QWidget* form) try {
  QString name = form != nullptr ? form->objectName() : QString();
  if (name.isEmpty() && form != nullptr)
    name = QString::fromLatin1(form->metaObject()->className());
  if (name.isEmpty()) name = QStringLiteral("form");
  for (QChar& c : name) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
    if (!plain) c = u'_';
  }
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u'/' + name +
         QStringLiteral(".txt");
} catch (...) {
  return QString();
}

template <class Operation>
bool FormState::Run(const char* what, Operation operation) {
  // The keeper replaces the report of the last operation, reusing its
  // storage; an operation that never reaches the keeper reports nothing.
  if (form_ == nullptr) {
    report_ = {};
    // The constructor failed and said why.
    qCWarning(LoggingCategory, "%s %s failed: %s", what, qUtf8Printable(file_path_),
              qUtf8Printable(error_));
    return false;
  }
  error_.clear();
  bool reported = false;  // whether the keeper has the report
  try {
    if (widget_.isNull()) {
      error_ = QStringLiteral("The form no longer exists");
    } else {
      const std::string path = QFile::encodeName(file_path_).toStdString();
      TUserConfig keeper(*form_, kinds_);
      keeper.SetReport(&report_);
      reported = true;
      operation(keeper, path);
      LogReport(report_, what, file_path_);
      return true;
    }
  } catch (...) {
    error_ = ErrorText(std::current_exception());
  }
  if (!reported) report_ = {};
  qCWarning(LoggingCategory, "%s %s failed: %s", what, qUtf8Printable(file_path_),
            qUtf8Printable(error_));
  return false;
}

bool FormState::restore() {
  return Run("restore",
             [](TUserConfig& keeper, const std::string& path) { keeper.LoadFromFile2(path); });
}

bool FormState::save() {
  return Run("save", [this](TUserConfig& keeper, const std::string& path) {
    // The default place may not exist yet; an explicit folder is the
    // caller's to make.
    if (default_path_) QDir().mkpath(QFileInfo(file_path_).absolutePath());
    keeper.SaveToFile2(path);
  });
}

void FormState::setAutoSave(bool on) try {
  if (on == auto_save_) return;
  auto_save_ = on;
  if (on) {
    saved_since_shown_ = false;
    close_just_saved_ = false;
    if (!widget_.isNull()) {
      widget_->installEventFilter(this);
      NoteForm(widget_->isVisible());
    }
    if (qGuiApp != nullptr) {
      connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &FormState::CommitData,
              Qt::DirectConnection);
      connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &FormState::AboutToQuit);
    }
  } else {
    if (!widget_.isNull()) widget_->removeEventFilter(this);
    if (qGuiApp != nullptr) disconnect(qGuiApp, nullptr, this, nullptr);
  }
} catch (...) {
  // Only memory can run out here.
  error_ = ErrorText(std::current_exception());
}

void FormState::NoteForm(bool shown) {
  QWidget* form = widget_.data();
  if (form == nullptr) return;
  form_type_ = &typeid(*form);
  // A form whose file did not exist yet was never walked; the walk of a
  // shown form is what a save during its destruction is checked against.
  if (shown && form_ != nullptr && !form_->Walked()) form_->Refresh();
}

bool FormState::DestroyedInPart() const {
  const QWidget* form = widget_.data();
  if (form == nullptr || form_type_ == nullptr || form_ == nullptr) return false;
  // The form is whole until its class changes, which happens only once the
  // destructors of the application's classes have run.
  if (typeid(*form) == *form_type_) return false;
  // Qt hides the form before it deletes the children, so heap children are
  // all there; a member held by value is not. Without a walk there is no
  // telling.
  return !form_->Walked() || form_->LostSinceWalk();
}

bool FormState::eventFilter(QObject* watched, QEvent* event) try {
  if (!auto_save_ || watched != widget_.data()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Show:
      saved_since_shown_ = false;
      close_just_saved_ = false;
      NoteForm(true);
      break;
    case QEvent::Close: {
      const bool saved = AutoSave();
      // The hide that carries out this close need not save again. A close
      // that the form refuses has no hide: the window stays, so the mark
      // expires right after and the quit will save again.
      close_just_saved_ = true;
      QTimer::singleShot(0, this, [this] {
        if (!close_just_saved_) return;
        close_just_saved_ = false;
        saved_since_shown_ = false;
      });
      if (!saved && keep_open_on_failure_) {
        event->ignore();
        return true;  // the form never sees this close
      }
      break;
    }
    case QEvent::Hide:
      // A spontaneous hide is the window being minimised, not going away.
      if (event->spontaneous()) break;
      if (!close_just_saved_) AutoSave();
      close_just_saved_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
} catch (...) {
  // Nothing escapes into Qt's event delivery (memory running out, a slot
  // of saveFailed that throws); the event goes on to the form.
  return false;
}

bool FormState::AutoSave() {
  saved_since_shown_ = true;
  if (DestroyedInPart()) {
    // Not a failed save: there is no close to refuse and nobody to tell
    // but the log.
    qCWarning(LoggingCategory,
              "%s not saved: the form was deleted while shown, with part of it already gone; "
              "close it (or call save()) before deleting it to keep its state",
              qUtf8Printable(file_path_));
    return true;
  }
  if (save()) return true;
  Q_EMIT saveFailed(error_);
  return false;
}

void FormState::CommitData(QSessionManager& manager) try {
  if (widget_.isNull()) return;
  if (!AutoSave() && keep_open_on_failure_) manager.cancel();
} catch (...) {
  // Nothing escapes into Qt's signal delivery (memory running out, a slot
  // of saveFailed that throws).
}

void FormState::AboutToQuit() try {
  if (widget_.isNull() || saved_since_shown_) return;
  AutoSave();
} catch (...) {
  // Nothing escapes into Qt's signal delivery (memory running out, a slot
  // of saveFailed that throws).
}

void FormState::setListMode(ListMode mode) {
  if (form_ != nullptr) form_->SetListMode(mode);
}

void FormState::setListMode(const QObject* widget, ListMode mode) {
  if (form_ == nullptr || widget == nullptr) return;
  try {
    form_->SetListMode(widget, mode);
  } catch (...) {
    error_ = ErrorText(std::current_exception());
  }
}

void FormState::setSecretAllowed(const QLineEdit* edit, bool allowed) {
  if (form_ == nullptr || edit == nullptr) return;
  try {
    form_->SetSecretAllowed(edit, allowed);
  } catch (...) {
    error_ = ErrorText(std::current_exception());
  }
}

void FormState::setReadOnlyKept(bool kept) {
  if (form_ != nullptr) form_->SetReadOnlyKept(kept);
}

bool FormState::readOnlyKept() const { return form_ != nullptr && form_->ReadOnlyKept(); }

void FormState::setReadOnlyKept(const QWidget* widget, bool kept) {
  if (form_ == nullptr || widget == nullptr) return;
  try {
    form_->SetReadOnlyKept(widget, kept);
  } catch (...) {
    error_ = ErrorText(std::current_exception());
  }
}

void FormState::setExcluded(const QObject* object, bool excluded) {
  if (form_ == nullptr || object == nullptr) return;
  try {
    form_->SetExcluded(object, excluded);
  } catch (...) {
    error_ = ErrorText(std::current_exception());
  }
}

void FormState::addKind(std::shared_ptr<const KindAdapter> kind) {
  if (kind == nullptr) return;
  try {
    kinds_.AddFirst(std::move(kind));
  } catch (...) {
    error_ = ErrorText(std::current_exception());
  }
}

}  // namespace formkeeper
