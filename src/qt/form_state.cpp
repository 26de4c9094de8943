// SPDX-License-Identifier: MIT
// FormState: the keeper over a widget tree behind a Qt-style API. Every
// entry point catches what the keeper throws (its file errors, and any
// std::exception such as std::bad_alloc) and turns it into errorString();
// the automatic saves follow the form's close, hide and show events and
// the application's session and quit signals, and skip a form that is being
// destroyed and already lacks some of its widgets.
#include "formkeeper/form_state.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "change_tracker.h"
#include "error_text.h"
#include "file_watch.h"
#include "formkeeper/errors.h"
#include "migrations.h"

#include "kinds.h"

namespace formkeeper {

namespace {

// path as the system names it, and back.
std::filesystem::path ToPath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
QString FromPath(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

// Makes folder and whichever folders above it are missing. Throws
// FileCreateError "Cannot create folder "<path>". <reason>" naming the first
// folder that could not be made and the system's reason for it (a
// read-only parent: "Permission denied"; a file in the way: "Not a
// directory"), rather than leaving the save to fail on its file with a
// reason that hides the cause.
void MakeFolders(const QString& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> missing;  // from the deepest up
  std::error_code error;
  for (fs::path path = ToPath(QDir::cleanPath(folder)); !fs::exists(path, error);
       path = path.parent_path()) {
    if (error) break;  // cannot even be looked at: the creation will say why
    missing.push_back(path);
    if (path == path.parent_path()) break;
  }
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    if (fs::create_directory(*path, error) || !error) continue;
    throw FileCreateError(
        QStringLiteral("Cannot create folder \"%1\". %2")
            .arg(QDir::toNativeSeparators(FromPath(*path)), QString::fromLocal8Bit(error.message()))
            .toStdString());
  }
}

}  // namespace

using qt::ErrorText;

// The state's data and the work of the automatic saves, here only, so that
// they can change without changing FormState's size or layout. q is the
// FormState it belongs to.
class FORMKEEPER_QT_NO_EXPORT FormState::Private {
 public:
  Private(FormState* q, QWidget* form, bool default_path)
      : q_(q), widget_(form), default_path_(default_path) {}

  // One automatic save; false when it failed (already logged, signalled).
  bool AutoSave();
  // Notes the form's class (and walks it if it never was): a form whose
  // class is another at an automatic save is being destroyed.
  void NoteForm(bool shown);
  // Whether the form is being destroyed and a save would miss some of it.
  bool DestroyedInPart() const;
  void CommitData(QSessionManager& manager);
  void AboutToQuit();
  template <class Operation>
  bool Run(const char* what, Operation operation);

  FormState* q_;
  QPointer<QWidget> widget_;
  QString file_path_;
  bool default_path_;
  std::unique_ptr<WidgetForm> form_;
  KindTable kinds_;
  // The one keeper of the form, for its whole life, so that the state last
  // restored or saved (its baseline, which a merging save compares with)
  // carries from one operation to the next. Bound to form_ and kinds_.
  std::unique_ptr<TUserConfig> keeper_;
  KeeperReport report_;
  QString error_;
  // The file's versions and the steps that bring an older one up to date,
  // run by the keeper's load and save filters.
  qt::MigrationRunner migrations_;
  bool migrations_used_ = false;
  // Another process's changes of the file, watched from the first restore
  // or save on.
  qt::FileWatch watch_{[this] { FileChanged(); }};
  bool live_restore_ = false;
  // The file as it is after one of this form's own operations: no change
  // to tell of.
  void Acknowledge() { watch_.Watch(QFileInfo(file_path_).absoluteFilePath()); }
  // Hands the migrations to the keeper as its load and save filters, once
  // the form has any: a form without versions or renames reads and writes
  // its entries as they are (and its unchanged saves stay cheap).
  void UseMigrations();
  void FileChanged();
  bool auto_save_ = false;
  bool keep_open_on_failure_ = false;
  // An automatic save happened since the form was last shown.
  bool saved_since_shown_ = false;
  // A close event just saved; the hide that follows it need not.
  bool close_just_saved_ = false;
  // The form's class as of the last show (or the start of the automatic
  // saves); while Qt's destructors of the form run, its dynamic type is
  // their class instead.
  const std::type_info* form_type_ = nullptr;

  // Changes, defaults and dialogs (below the automatic saves).
  enum class Done { kRestore, kSave };
  // The design values, taken when the FormState is made.
  void StartTracking();
  // Before an operation that applies or captures values: the widgets'
  // change signals wait for AfterOperation.
  void HoldChanges() { tracker_.Hold(); }
  // After an operation: follows the form as the operation walked it, takes
  // its values as the baseline when it succeeded, and returns ok.
  bool AfterOperation(bool ok, Done operation);
  // revert and restoreDefaults: the form walked, then target applied.
  void ApplyTracked(qt::ChangeTracker::Target target);
  // Whether the dialog's accept alone saves and its reject reverts.
  bool DialogDecides() const { return discard_on_reject_ && !dialog_.isNull(); }
  void ConnectDialog();
  void Accepted();
  void Rejected();
  // The buttons of setButtons.
  void OkClicked();
  void CancelClicked();
  bool SaveOrSayWhy();
  void UpdateButtons();

  qt::ChangeTracker tracker_;
  // The form as a dialog (nullptr for other forms), as it was made: while
  // Qt's destructors of a dialog run it is no longer one.
  QPointer<QDialog> dialog_;
  bool discard_on_reject_ = false;
  bool dialog_connected_ = false;
  // The Ok button saved; the accept it leads to need not save again.
  bool ok_saved_ = false;
  QPointer<QDialogButtonBox> buttons_;
  std::vector<QMetaObject::Connection> button_connections_;
};

FormState::FormState(QWidget* form, const QString& filePath, QObject* parent)
    : QObject(parent), d_(std::make_unique<Private>(this, form, filePath.isEmpty())) {
  try {
    d_->file_path_ = d_->default_path_ ? defaultFilePath(form) : filePath;
    d_->form_ = std::make_unique<WidgetForm>(form);
    d_->kinds_ = WidgetKinds();
    d_->keeper_ = std::make_unique<TUserConfig>(*d_->form_, d_->kinds_);
    d_->keeper_->SetPolicy(KeeperPolicy::Library());
    d_->keeper_->SetReport(&d_->report_);
    // The baseline a restore takes: the widgets whose changes are followed
    // and that show their last baseline still need not be asked again.
    qt::ChangeTracker* tracker = &d_->tracker_;
    d_->keeper_->SetBaselineSource(
        [tracker](const Component& control, const KindAdapter& kind, FieldList& fields) {
          return tracker->KnownFields(control, kind, fields);
        });
    d_->StartTracking();
  } catch (...) {
    d_->form_.reset();
    // Left without a form: every operation fails with this text.
    d_->error_ = ErrorText(std::current_exception());
  }
}

FormState::~FormState() = default;

QString FormState::filePath() const { return d_->file_path_; }
QString FormState::errorString() const { return d_->error_; }
const KeeperReport& FormState::report() const { return d_->report_; }
bool FormState::autoSave() const { return d_->auto_save_; }
void FormState::setKeepOpenOnSaveFailure(bool keepOpen) { d_->keep_open_on_failure_ = keepOpen; }
bool FormState::keepOpenOnSaveFailure() const { return d_->keep_open_on_failure_; }
WidgetForm& FormState::widgetForm() { return *d_->form_; }

void FormState::setCodePage(CodePage codePage) {
  if (d_->keeper_ == nullptr) return;
  KeeperPolicy policy = d_->keeper_->Policy();
  policy.write_code_page = codePage;
  d_->keeper_->SetPolicy(policy);
}

CodePage FormState::codePage() const {
  return d_->keeper_ != nullptr ? d_->keeper_->Policy().write_code_page : CodePage::kUtf8;
}

void FormState::setMergeOnSave(bool on) {
  if (d_->keeper_ == nullptr) return;
  KeeperPolicy policy = d_->keeper_->Policy();
  policy.merge_on_save = on;
  d_->keeper_->SetPolicy(policy);
}

bool FormState::mergeOnSave() const {
  return d_->keeper_ != nullptr && d_->keeper_->Policy().merge_on_save;
}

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
  // A dialog is saved when accepted and forgets what was typed before
  // Cancel; any other window is saved when it goes away.
  if (qobject_cast<QDialog*>(form) != nullptr) state->setDiscardOnReject(true);
  state->restore();
  state->setAutoSave(true);
  return state;
}

QString FormState::defaultFilePath(const QWidget* form) try {
  QString name = form != nullptr ? form->objectName() : QString();
  if (name.isEmpty() && form != nullptr)
    name = QString::fromLatin1(form->metaObject()->className());
  return defaultFilePath(name);
} catch (...) {
  return QString();
}

QString FormState::defaultFilePath(const QString& formName) try {
  QString name = formName.isEmpty() ? QStringLiteral("form") : formName;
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
bool FormState::Private::Run(const char* what, Operation operation) {
  // The keeper replaces the report of the last operation, reusing its
  // storage; an operation that never reaches the keeper reports nothing.
  if (form_ == nullptr || keeper_ == nullptr) {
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
      reported = true;
      operation(*keeper_, path);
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
  Private& d = *d_;
  d.HoldChanges();
  const bool ok = d.Run("restore", [&d](TUserConfig& keeper, const std::string& path) {
    keeper.LoadFromFile2(path);
    d.Acknowledge();
  });
  return d.AfterOperation(ok, Private::Done::kRestore);
}

bool FormState::save() {
  Private& d = *d_;
  d.HoldChanges();
  const bool ok = d.Run("save", [&d](TUserConfig& keeper, const std::string& path) {
    // The default place may not exist yet; an explicit folder is the
    // caller's to make.
    if (d.default_path_) MakeFolders(QFileInfo(d.file_path_).absolutePath());
    keeper.SaveToFile2(path);
    d.Acknowledge();
  });
  return d.AfterOperation(ok, Private::Done::kSave);
}

void FormState::Private::FileChanged() {
  if (live_restore_) {
    // Unchanged here, the form takes the file as its new baseline; with
    // changes of the user here, those stay changes (and the widgets the
    // file moved count as changed too, until the next save or revert).
    const bool modified = tracker_.Modified();
    HoldChanges();
    const bool ok = Run("live restore", [this](TUserConfig& keeper, const std::string& path) {
      keeper.LoadChangesFromFile2(path);
      Acknowledge();
    });
    tracker_.Release();
    if (ok && !modified) {
      tracker_.TakeBaseline();
    } else {
      tracker_.Recount();
    }
  }
  Q_EMIT q_->fileChanged();
}

void FormState::Private::UseMigrations() {
  if (keeper_ == nullptr || migrations_used_) return;
  qt::MigrationRunner& migrations = migrations_;
  keeper_->SetLoadFilter([&migrations](EntryList& entries, KeeperReport* report) {
    migrations.OnRead(entries, report != nullptr ? &report->notes : nullptr);
  });
  keeper_->SetSaveFilter([&migrations](EntryList& entries) { migrations.OnWrite(entries); });
  migrations_used_ = true;
}

void FormState::setVersion(int version) {
  d_->migrations_.SetVersion(std::max(version, 0));
  d_->UseMigrations();
}

int FormState::version() const { return d_->migrations_.Version(); }

void FormState::addMigration(int fromVersion, std::function<void(Migration&)> step) {
  try {
    d_->migrations_.AddStep(fromVersion, std::move(step));
    d_->UseMigrations();
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

void FormState::renameEntry(const QString& oldName, const QString& newName) {
  try {
    d_->migrations_.AddRename(oldName, newName);
    d_->UseMigrations();
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

void FormState::setLiveRestore(bool on) { d_->live_restore_ = on; }

bool FormState::liveRestore() const { return d_->live_restore_; }

void FormState::setAutoSave(bool on) try {
  Private& d = *d_;
  if (on == d.auto_save_) return;
  d.auto_save_ = on;
  if (on) {
    d.saved_since_shown_ = false;
    d.close_just_saved_ = false;
    if (!d.widget_.isNull()) {
      d.widget_->installEventFilter(this);
      d.NoteForm(d.widget_->isVisible());
    }
    if (qGuiApp != nullptr) {
      connect(
          qGuiApp, &QGuiApplication::commitDataRequest, this,
          [&d](QSessionManager& manager) { d.CommitData(manager); }, Qt::DirectConnection);
      connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [&d] { d.AboutToQuit(); });
    }
  } else {
    if (!d.widget_.isNull()) d.widget_->removeEventFilter(this);
    if (qGuiApp != nullptr) disconnect(qGuiApp, nullptr, this, nullptr);
  }
} catch (...) {
  // Only memory can run out here.
  d_->error_ = ErrorText(std::current_exception());
}

void FormState::Private::NoteForm(bool shown) {
  QWidget* form = widget_.data();
  if (form == nullptr) return;
  form_type_ = &typeid(*form);
  // A form whose file did not exist yet was never walked; the walk of a
  // shown form is what a save during its destruction is checked against.
  if (shown && form_ != nullptr && !form_->Walked()) form_->Refresh();
  // A main window's docks and toolbars are watched from its show on: saved
  // while the window is destroyed, it can no longer say where they are.
  if (shown) qt::WatchMainWindows(*form);
}

bool FormState::Private::DestroyedInPart() const {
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
  Private& d = *d_;
  if (!d.auto_save_ || watched != d.widget_.data()) return QObject::eventFilter(watched, event);
  // A dialog that saves when accepted saves on nothing else (its close
  // rejects it).
  if (d.DialogDecides() && event->type() != QEvent::Show) {
    return QObject::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::Show:
      d.saved_since_shown_ = false;
      d.close_just_saved_ = false;
      d.NoteForm(true);
      break;
    case QEvent::Close: {
      const bool saved = d.AutoSave();
      // The hide that carries out this close need not save again. A close
      // that the form refuses has no hide: the window stays, so the mark
      // expires right after and the quit will save again.
      d.close_just_saved_ = true;
      QTimer::singleShot(0, this, [&d] {
        if (!d.close_just_saved_) return;
        d.close_just_saved_ = false;
        d.saved_since_shown_ = false;
      });
      if (!saved && d.keep_open_on_failure_) {
        event->ignore();
        return true;  // the form never sees this close
      }
      break;
    }
    case QEvent::Hide:
      // A spontaneous hide is the window being minimised, not going away.
      if (event->spontaneous()) break;
      if (!d.close_just_saved_) d.AutoSave();
      d.close_just_saved_ = false;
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

bool FormState::Private::AutoSave() {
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
  if (q_->save()) return true;
  Q_EMIT q_->saveFailed(error_);
  return false;
}

void FormState::Private::CommitData(QSessionManager& manager) try {
  if (widget_.isNull() || DialogDecides()) return;
  if (!AutoSave() && keep_open_on_failure_) manager.cancel();
} catch (...) {
  // Nothing escapes into Qt's signal delivery (memory running out, a slot
  // of saveFailed that throws).
}

void FormState::Private::AboutToQuit() try {
  if (widget_.isNull() || saved_since_shown_ || DialogDecides()) return;
  AutoSave();
} catch (...) {
  // Nothing escapes into Qt's signal delivery (memory running out, a slot
  // of saveFailed that throws).
}

void FormState::setListMode(ListMode mode) {
  if (d_->form_ != nullptr) d_->form_->SetListMode(mode);
}

void FormState::setListMode(const QObject* widget, ListMode mode) {
  if (d_->form_ == nullptr || widget == nullptr) return;
  try {
    d_->form_->SetListMode(widget, mode);
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

void FormState::setSecretAllowed(const QLineEdit* edit, bool allowed) {
  if (d_->form_ == nullptr || edit == nullptr) return;
  try {
    d_->form_->SetSecretAllowed(edit, allowed);
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

void FormState::setReadOnlyKept(bool kept) {
  if (d_->form_ != nullptr) d_->form_->SetReadOnlyKept(kept);
}

bool FormState::readOnlyKept() const { return d_->form_ != nullptr && d_->form_->ReadOnlyKept(); }

void FormState::setReadOnlyKept(const QWidget* widget, bool kept) {
  if (d_->form_ == nullptr || widget == nullptr) return;
  try {
    d_->form_->SetReadOnlyKept(widget, kept);
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

void FormState::setExcluded(const QObject* object, bool excluded) {
  if (d_->form_ == nullptr || object == nullptr) return;
  try {
    d_->form_->SetExcluded(object, excluded);
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

void FormState::addKind(std::shared_ptr<const KindAdapter> kind) {
  if (kind == nullptr) return;
  try {
    d_->kinds_.AddFirst(std::move(kind));
    d_->tracker_.KindsChanged();
  } catch (...) {
    d_->error_ = ErrorText(std::current_exception());
  }
}

// ---------------------------------------------------------------------------
// Changes, defaults and revert: the ChangeTracker follows the widgets the
// operations walk; restore and save hold its change signals while they run
// and give it their result after.

void FormState::Private::StartTracking() {
  QWidget* form = widget_.data();
  if (form == nullptr) return;
  dialog_ = qobject_cast<QDialog*>(form);
  // The design values: the form as it is made, walked on its own so that
  // the keeper's form is first walked by the first operation, as ever.
  WidgetForm design(form);
  design.Refresh();
  tracker_.Follow(design, kinds_);
  tracker_.Recount();
  connect(&tracker_, &qt::ChangeTracker::modifiedChanged, q_, [this](bool modified) {
    UpdateButtons();
    Q_EMIT q_->modifiedChanged(modified);
  });
  connect(&tracker_, &qt::ChangeTracker::defaultChanged, q_, [this](bool is_default) {
    UpdateButtons();
    Q_EMIT q_->defaultChanged(is_default);
  });
}

bool FormState::Private::AfterOperation(bool ok, Done operation) {
  tracker_.Release();
  try {
    // A restore that found no file walked nothing and changed nothing: the
    // widgets followed are those of the last walk.
    const bool walked =
        form_ != nullptr && form_->Walked() &&
        (operation == Done::kSave || !report_.controls.empty() || !report_.unknown_entries.empty());
    if (walked && !widget_.isNull()) tracker_.Follow(*form_, kinds_);
    if (ok) {
      tracker_.TakeBaseline();
    } else {
      tracker_.Recount();
    }
  } catch (...) {
    // Only memory can run out here; the operation's own result stands.
    qCWarning(LoggingCategory, "%s: changes not followed: %s", qUtf8Printable(file_path_),
              qUtf8Printable(ErrorText(std::current_exception())));
  }
  return ok;
}

void FormState::Private::ApplyTracked(qt::ChangeTracker::Target target) {
  if (form_ == nullptr || widget_.isNull()) return;
  error_.clear();
  try {
    // Widgets made since the last operation are met now.
    form_->Refresh();
    tracker_.Follow(*form_, kinds_);
    tracker_.Apply(target);
  } catch (...) {
    error_ = ErrorText(std::current_exception());
    qCWarning(LoggingCategory, "%s %s failed: %s",
              target == qt::ChangeTracker::Target::kBaseline ? "revert" : "restoreDefaults",
              qUtf8Printable(file_path_), qUtf8Printable(error_));
  }
}

bool FormState::isModified() const { return d_->tracker_.Modified(); }
bool FormState::isDefault() const { return d_->tracker_.Default(); }
void FormState::revert() { d_->ApplyTracked(qt::ChangeTracker::Target::kBaseline); }
void FormState::restoreDefaults() { d_->ApplyTracked(qt::ChangeTracker::Target::kDesign); }

// ---------------------------------------------------------------------------
// Dialogs: saved when accepted, reverted when rejected; the standard buttons.

void FormState::setDiscardOnReject(bool on) try {
  d_->discard_on_reject_ = on;
  if (on) d_->ConnectDialog();
} catch (...) {
  d_->error_ = ErrorText(std::current_exception());
}

bool FormState::discardOnReject() const { return d_->discard_on_reject_; }

void FormState::Private::ConnectDialog() {
  if (dialog_.isNull() || dialog_connected_) return;
  dialog_connected_ = true;
  connect(dialog_.data(), &QDialog::accepted, q_, [this] { Accepted(); });
  connect(dialog_.data(), &QDialog::rejected, q_, [this] { Rejected(); });
}

void FormState::Private::Accepted() try {
  if (!discard_on_reject_) return;  // the hide saves, as for any window
  if (ok_saved_) return;            // the Ok button saved already
  if (auto_save_) AutoSave();
} catch (...) {
  // Nothing escapes into Qt's signal delivery.
}

void FormState::Private::Rejected() try {
  if (discard_on_reject_) q_->revert();
} catch (...) {
  // Nothing escapes into Qt's signal delivery.
}

bool FormState::Private::SaveOrSayWhy() {
  if (q_->save()) return true;
  Q_EMIT q_->saveFailed(error_);
  // Shown without blocking: the dialog stays open behind it, and nothing
  // waits for the user to read it.
  QWidget* form = widget_.data();
  auto* box = new QMessageBox(
      QMessageBox::Warning,
      form != nullptr && !form->windowTitle().isEmpty() ? form->windowTitle()
                                                        : QStringLiteral("Settings"),
      QStringLiteral("The settings could not be saved."), QMessageBox::Ok, form);
  box->setObjectName(QStringLiteral("formkeeperSaveFailed"));
  box->setInformativeText(error_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return false;
}

void FormState::Private::OkClicked() try {
  if (!SaveOrSayWhy()) return;  // the dialog stays open
  if (dialog_.isNull()) return;
  ok_saved_ = true;
  dialog_->accept();
  ok_saved_ = false;
} catch (...) {
  ok_saved_ = false;
}

void FormState::Private::CancelClicked() try {
  if (dialog_.isNull()) {
    q_->revert();
  } else {
    dialog_->reject();  // which reverts
  }
} catch (...) {
  // Nothing escapes into Qt's signal delivery.
}

void FormState::Private::UpdateButtons() {
  QDialogButtonBox* box = buttons_.data();
  if (box == nullptr) return;
  const bool modified = tracker_.Modified();
  for (const QDialogButtonBox::StandardButton which :
       {QDialogButtonBox::Apply, QDialogButtonBox::Reset}) {
    if (QPushButton* button = box->button(which)) button->setEnabled(modified);
  }
  if (QPushButton* button = box->button(QDialogButtonBox::RestoreDefaults))
    button->setEnabled(!tracker_.Default());
}

void FormState::setButtons(QDialogButtonBox* buttons) try {
  Private& d = *d_;
  for (const QMetaObject::Connection& connection : d.button_connections_) disconnect(connection);
  d.button_connections_.clear();
  d.buttons_ = buttons;
  if (buttons == nullptr) return;
  setDiscardOnReject(true);
  // The box's own signals are ours now: Designer connects them to the
  // dialog's accept() and reject(), which would close it without a save.
  disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
  disconnect(buttons, &QDialogButtonBox::rejected, nullptr, nullptr);
  auto& c = d.button_connections_;
  c.push_back(connect(buttons, &QDialogButtonBox::accepted, this, [&d] { d.OkClicked(); }));
  c.push_back(connect(buttons, &QDialogButtonBox::rejected, this, [&d] { d.CancelClicked(); }));
  if (QPushButton* apply = buttons->button(QDialogButtonBox::Apply)) {
    c.push_back(connect(apply, &QPushButton::clicked, this, [&d] {
      try {
        d.SaveOrSayWhy();
      } catch (...) {
        // Nothing escapes into Qt's signal delivery.
      }
    }));
  }
  if (QPushButton* reset = buttons->button(QDialogButtonBox::Reset))
    c.push_back(connect(reset, &QPushButton::clicked, this, &FormState::revert));
  if (QPushButton* defaults = buttons->button(QDialogButtonBox::RestoreDefaults))
    c.push_back(connect(defaults, &QPushButton::clicked, this, &FormState::restoreDefaults));
  d.UpdateButtons();
} catch (...) {
  d_->error_ = ErrorText(std::current_exception());
}

}  // namespace formkeeper
