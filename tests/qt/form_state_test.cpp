// SPDX-License-Identifier: MIT
// Tests of FormState, the Qt-style API: a realistic Designer settings
// dialog kept and restored whole; restore and save returning false only for
// file errors, with the keeper's texts; the automatic saves (once per
// close, not again at the quit); a shown form deleted without a close saved
// whole or not at all; a failed automatic save signalled, and the close it
// may refuse; the report and its log; the per-widget options; an
// application's own kind; and no exception ever crossing the API.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <functional>
#include <new>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "formkeeper/form_state.h"
#include "ui_settings_dialog.h"

namespace formkeeper::qt_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

// The Designer dialog of the example.
class SettingsDialog : public QDialog {
 public:
  SettingsDialog() { ui.setupUi(this); }
  Ui::SettingsDialog ui;
};

// Every message of the category "formkeeper" while alive.
class LogRecorder {
 public:
  LogRecorder() : previous_(qInstallMessageHandler(&LogRecorder::Handle)) { Messages().clear(); }
  ~LogRecorder() { qInstallMessageHandler(previous_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  struct Message {
    QtMsgType type;
    std::string text;
  };
  static std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
  }
  bool Has(QtMsgType type, const std::string& part) const {
    for (const Message& message : Messages()) {
      if (message.type == type && message.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::string_view(context.category) == "formkeeper") {
      Messages().push_back({type, text.toStdString()});
    }
  }
  QtMessageHandler previous_;
};

const ControlReport* Find(const KeeperReport& report, const std::string& name) {
  for (const ControlReport& control : report.controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The Designer dialog: dozens of named controls of every kind, saved,
// changed and restored into a fresh dialog.

void EditEverything(Ui::SettingsDialog& ui) {
  ui.nameEdit->setText("Ada Lovelace");
  ui.emailEdit->setText("ada@example.org");
  ui.passwordEdit->setText("s3cret");
  ui.languageCombo->setCurrentIndex(2);
  ui.darkRadio->setChecked(true);
  ui.startMinimizedCheck->setChecked(true);
  ui.checkUpdatesCheck->setChecked(false);
  ui.nightlyRadio->setChecked(true);
  ui.tabs->setCurrentIndex(2);
  ui.proxyGroup->setChecked(true);
  ui.proxyHostEdit->setText("proxy.local");
  ui.proxyPortSpin->setValue(3128);
  ui.proxyTypeCombo->setCurrentIndex(1);
  ui.timeoutSpin->setValue(45);
  ui.retriesSlider->setValue(7);
  ui.bandwidthSpin->setValue(256.125);
  ui.ipv6Check->setChecked(true);
  ui.notesEdit->setPlainText(
      "First line\r\nSecond; \"quoted\", with, commas\rThird \\n not a break\n\ttabbed  ");
  ui.signatureEdit->setPlainText("-- \nAda");
  ui.tabWidthSpin->setValue(8);
  ui.wrapCheck->setChecked(true);
  ui.encodingCombo->setCurrentIndex(1);
  ui.recentList->setCurrentRow(1);
  ui.startDateEdit->setDate(QDate(2025, 3, 14));
  ui.backupTimeEdit->setTime(QTime(23, 59, 58));
  ui.nextRunEdit->setDateTime(QDateTime(QDate(2025, 12, 31), QTime(18, 30)));
  ui.priorityDial->setValue(9);
  ui.weekendsCheck->setChecked(true);
  ui.modeStack->setCurrentIndex(1);
  ui.advancedArgsEdit->setText("--fast --jobs=2");
  ui.categoryList->setCurrentRow(2);
  ui.mainSplitter->setSizes({150, 420});
  ui.fileTree->header()->resizeSection(0, 150);
  ui.fileTree->header()->moveSection(2, 0);
  ui.fileTree->setSortingEnabled(true);
  ui.fileTree->sortByColumn(1, Qt::DescendingOrder);
  ui.shortcutTable->horizontalHeader()->resizeSection(1, 140);
}

TEST_F(BindingTest, DesignerDialogComesBackWhole) {
  SettingsDialog edited;
  edited.setGeometry(30, 40, 600, 480);
  edited.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edited));
  EditEverything(edited.ui);
  const QString notes = edited.ui.notesEdit->toPlainText();
  ASSERT_TRUE(notes.contains('\n') && notes.contains('"') && notes.contains(';'));

  FormState saving(&edited, "settings.txt");
  ASSERT_TRUE(saving.save()) << saving.errorString().toStdString();
  EXPECT_GE(saving.report().controls.size(), 36u);
  const ControlReport* password = Find(saving.report(), "passwordEdit");
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(password->outcome, ControlOutcome::kSkipped);
  EXPECT_THAT(password->reason, HasSubstr("password"));
  const std::string file = ReadBytes("settings.txt");
  EXPECT_EQ(file.find("s3cret"), std::string::npos) << "no password in the file";
  EXPECT_EQ(file.find_first_of("\r\n"), file.find("\r\n")) << "no break but the lines' own";

  // A fresh dialog, restored before it is shown, as applications do.
  SettingsDialog fresh;
  FormState restoring(&fresh, "settings.txt");
  ASSERT_TRUE(restoring.restore()) << restoring.errorString().toStdString();
  for (const ControlReport& control : restoring.report().controls) {
    if (control.name == "passwordEdit") continue;
    EXPECT_EQ(control.outcome, ControlOutcome::kRestored) << control.name << ": " << control.reason;
  }
  EXPECT_THAT(restoring.report().unknown_entries, IsEmpty());
  fresh.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));

  EXPECT_EQ(fresh.ui.notesEdit->toPlainText(), notes);
  EXPECT_EQ(fresh.ui.signatureEdit->toPlainText(), "-- \nAda");
  EXPECT_EQ(fresh.ui.passwordEdit->text(), "");
  EXPECT_TRUE(fresh.ui.nightlyRadio->isChecked());
  EXPECT_EQ(fresh.ui.bandwidthSpin->value(), 256.125);
  EXPECT_EQ(fresh.geometry(), QRect(30, 40, 600, 480));
  EXPECT_EQ(fresh.ui.mainSplitter->sizes(), edited.ui.mainSplitter->sizes());
  // Everything else: the state written again is the same, line by line.
  EXPECT_EQ(Save(fresh), Save(edited));
}

// ---------------------------------------------------------------------------
// Restore and save: false only for file errors, with the keeper's texts.

TEST_F(BindingTest, RestoreSucceedsWithoutAFileAndWithAnyContent) {
  SettingsDialog dialog;
  FormState state(&dialog, kStateFile);
  const std::vector<std::string> before = Save(dialog);
  fs::remove(kStateFile);
  EXPECT_TRUE(state.restore());
  EXPECT_EQ(state.errorString(), "");
  for (const std::string& bytes :
       {std::string("\xEF\xBB\xBF\xFF\xFE garbage"), std::string("NAMEEDIT\0=x\r\n=;;\"", 17),
        std::string("TABS=99\nNAMEEDIT=\"unterminated\nNOSUCHCONTROL=1")}) {
    WriteBytes(kStateFile, bytes);
    EXPECT_TRUE(state.restore()) << state.errorString().toStdString();
  }
  EXPECT_THAT(state.report().unknown_entries, ElementsAre("NOSUCHCONTROL"));
  EXPECT_EQ(dialog.ui.nameEdit->text(), "unterminated");
  dialog.ui.nameEdit->clear();
  EXPECT_EQ(Save(dialog), before);
}

TEST_F(BindingTest, UnreadableFileFailsTheRestoreBeforeAnyWidgetChanges) {
  SettingsDialog dialog;
  const std::vector<std::string> before = Save(dialog);
  WriteBytes(kStateFile, StateFileBytes({"NAMEEDIT=changed"}));
  fs::permissions(Folder(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(kStateFile, fs::perms::none);
  FormState state(&dialog, kStateFile);
  test::Unprivileged nobody;
  EXPECT_FALSE(state.restore());
  EXPECT_EQ(
      state.errorString().toStdString(),
      "Cannot open file \"" + (fs::current_path() / kStateFile).string() + "\". Permission denied");
  EXPECT_EQ(dialog.ui.nameEdit->text(), "");
}

TEST_F(BindingTest, FailedSaveKeepsThePreviousFileAndSaysWhy) {
  SettingsDialog dialog;
  dialog.ui.nameEdit->setText("new");
  {
    FormState missing_folder(&dialog, "no such folder/state.txt");
    EXPECT_FALSE(missing_folder.save());
    EXPECT_THAT(
        missing_folder.errorString().toStdString(),
        HasSubstr("Cannot create file \"" + (fs::current_path() / "no such folder").string()));
    EXPECT_FALSE(fs::exists("no such folder")) << "an explicit path's folder is not made";
  }
  fs::create_directory("locked");
  WriteBytes("locked/state.txt", "previous");
  const fs::perms read_only = fs::perms::owner_read | fs::perms::owner_exec |
                              fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(Folder(), read_only | fs::perms::owner_write);
  fs::permissions("locked", read_only);
  FormState state(&dialog, "locked/state.txt");
  {
    test::Unprivileged nobody;
    EXPECT_FALSE(state.save());
  }
  EXPECT_THAT(state.errorString().toStdString(), HasSubstr("Cannot create file"));
  EXPECT_EQ(ReadBytes("locked/state.txt"), "previous");
  fs::permissions("locked", fs::perms::owner_all);
  EXPECT_TRUE(state.save());
  EXPECT_EQ(state.errorString(), "") << "a success clears the last error";
}

// The application's identity and configuration home for one test, put
// back as they were when it ends: the default file path follows all three.
class ApplicationConfig {
 public:
  ApplicationConfig(const char* organization, const char* application)
      : organization_(QCoreApplication::organizationName()),
        application_(QCoreApplication::applicationName()),
        config_home_(qgetenv("XDG_CONFIG_HOME")) {
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
  }
  ~ApplicationConfig() {
    QCoreApplication::setOrganizationName(organization_);
    QCoreApplication::setApplicationName(application_);
    if (config_home_.isNull()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", config_home_);
    }
  }
  ApplicationConfig(const ApplicationConfig&) = delete;
  ApplicationConfig& operator=(const ApplicationConfig&) = delete;

  static void SetHome(const fs::path& home) { qputenv("XDG_CONFIG_HOME", home.string().c_str()); }

 private:
  QString organization_;
  QString application_;
  QByteArray config_home_;
};

// The default place: the application's configuration folder, made when
// needed; the file named after the form.
TEST_F(BindingTest, DefaultFileLivesInTheApplicationsConfigurationFolder) {
  const ApplicationConfig config("Example Org", "demo");
  ApplicationConfig::SetHome(Folder() / "config");

  SettingsDialog dialog;
  const fs::path expected = Folder() / "config/Example Org/demo/SettingsDialog.txt";
  EXPECT_EQ(FormState::defaultFilePath(&dialog).toStdString(), expected.string());
  QWidget odd;
  odd.setObjectName("a/b c:d");
  EXPECT_EQ(fs::path(FormState::defaultFilePath(&odd).toStdString()).filename(), "a_b_c_d.txt");

  FormState state(&dialog);
  dialog.ui.nameEdit->setText("kept");
  EXPECT_TRUE(state.save()) << state.errorString().toStdString();
  EXPECT_TRUE(fs::exists(expected));
  // An explicit path is honoured as it is.
  FormState explicit_path(&dialog, "here.txt");
  EXPECT_TRUE(explicit_path.save());
  EXPECT_TRUE(fs::exists("here.txt"));
}

// The default file's folder that cannot be made is named, with the real
// cause: not the file's "No such file or directory" but the first folder
// that could not be created and the system's reason for it.
TEST_F(BindingTest, AFolderThatCannotBeMadeIsNamedWithItsCause) {
  const ApplicationConfig config("Org", "demo");
  struct Case {
    const char* what;
    std::function<void(const fs::path& home)> stage;
    std::string folder;  // the folder named, under the configuration home
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a read-only parent",
       [](const fs::path& home) {
         fs::create_directories(home);
         fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
       },
       "Org", "Permission denied"},
      {"a file in the way",
       [](const fs::path& home) {
         fs::create_directories(home);
         WriteBytes((home / "Org").string(), "not a folder");
       },
       "Org/demo", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path home = Folder() / c.what;
    ApplicationConfig::SetHome(home);
    c.stage(home);
    SettingsDialog dialog;
    FormState state(&dialog);
    {
      test::Unprivileged nobody;
      EXPECT_FALSE(state.save());
    }
    EXPECT_EQ(state.errorString().toStdString(),
              "Cannot create folder \"" + (home / c.folder).string() + "\". " + c.reason);
    fs::permissions(home, fs::perms::owner_all);
  }
}

// ---------------------------------------------------------------------------
// The one call: restore now, save when the window goes away. The settings
// dialog stands for any window here: it is told to save as one
// (setDiscardOnReject(false)), where a dialog kept by keep() alone is saved
// only when accepted (form_changes_test).

// keep() for form, saving as any window does.
FormState* KeepAsWindow(QWidget* form, const QString& file) {
  FormState* state = FormState::keep(form, file);
  if (state != nullptr) state->setDiscardOnReject(false);
  return state;
}

void Quit() {
  // What the application does on its way out, without leaving the tests.
  QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
}

TEST_F(BindingTest, KeepRestoresNowAndSavesOnceWhenTheWindowCloses) {
  {
    SettingsDialog first;
    first.ui.nameEdit->setText("from the first run");
    ASSERT_TRUE(FormState(&first, kStateFile).save());
  }
  SettingsDialog dialog;
  FormState* state = KeepAsWindow(&dialog, kStateFile);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->parent(), &dialog);
  EXPECT_EQ(dialog.ui.nameEdit->text(), "from the first run");

  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.ui.nameEdit->setText("closed");
  ino_t inode = Inode(kStateFile);
  EXPECT_TRUE(dialog.close());
  EXPECT_NE(Inode(kStateFile), inode) << "the close saves";
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("NAMEEDIT=closed"));
  inode = Inode(kStateFile);
  Quit();
  EXPECT_EQ(Inode(kStateFile), inode) << "the quit does not save a second time";

  // Shown again and accepted (hidden, no close event): saved again.
  dialog.show();
  dialog.ui.nameEdit->setText("accepted");
  dialog.accept();
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("NAMEEDIT=accepted"));
  inode = Inode(kStateFile);
  Quit();
  EXPECT_EQ(Inode(kStateFile), inode);
}

// Automatic saving turned off: neither a close, a hide by code nor the quit
// saves, until it is turned on again.
TEST_F(BindingTest, AutomaticSavingTurnedOffSavesNoMore) {
  SettingsDialog dialog;
  FormState* state = KeepAsWindow(&dialog, kStateFile);
  ASSERT_NE(state, nullptr);
  ASSERT_TRUE(state->autoSave());
  state->setAutoSave(false);
  EXPECT_FALSE(state->autoSave());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.ui.nameEdit->setText("unsaved");
  EXPECT_TRUE(dialog.close());
  dialog.show();
  dialog.accept();
  dialog.show();
  Quit();
  EXPECT_FALSE(fs::exists(kStateFile));

  state->setAutoSave(true);
  dialog.ui.nameEdit->setText("again");
  Quit();
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("NAMEEDIT=again"));
}

// A kept window deleted while it is shown is saved as it goes.
TEST_F(BindingTest, KeptWindowDeletedWhileShownIsSaved) {
  auto* dialog = new SettingsDialog;
  KeepAsWindow(dialog, kStateFile);
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->ui.nameEdit->setText("deleted");
  delete dialog;
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("NAMEEDIT=deleted"));
}

// A shown form deleted without being closed is hidden by Qt from inside its
// destructor, after the application's subclass is gone: a widget the
// subclass held by value no longer exists, while widgets on the heap are
// still there. Every form below has two named edits, "first" and "second".

QLineEdit* AddEdit(QWidget* form, const char* name) {
  auto* edit = new QLineEdit(form);
  edit->setObjectName(name);
  return edit;
}

// form with both edits on the heap.
QWidget* WithTwoEdits(QWidget* form) {
  AddEdit(form, "first");
  AddEdit(form, "second");
  return form;
}

// "first" a member held by value; without Q_OBJECT, so its class is QDialog's
// as Qt's meta-objects see it.
class MemberDialog : public QDialog {
 public:
  MemberDialog() : first(this) {
    first.setObjectName("first");
    AddEdit(this, "second");
  }
  QLineEdit first;
};

// "first" a member held by value, in a widget window (QWidget's destructor
// hides it, not QDialog's).
class MemberWidget : public QWidget {
  Q_OBJECT

 public:
  MemberWidget() : first(this) {
    first.setObjectName("first");
    AddEdit(this, "second");
  }
  QLineEdit first;
};

// As Designer makes them: the named widgets on the heap, children of the
// form; an unnamed member (kept by nobody) goes first without harm.
class HeapDialog : public QDialog {
  Q_OBJECT

 public:
  HeapDialog() : caption(this) {
    AddEdit(this, "first");
    AddEdit(this, "second");
  }
  QLabel caption;
};

// As Designer makes a QWidget form: its widgets in a named layout.
class LaidOutWidget : public QWidget {
  Q_OBJECT

 public:
  LaidOutWidget() {
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->addWidget(AddEdit(this, "first"));
    layout->addWidget(AddEdit(this, "second"));
  }
};

TEST_F(BindingTest, ShownFormDeletedWithoutClosingIsSavedWholeOrNotAtAll) {
  const struct {
    const char* form;
    std::function<QWidget*()> make;
    bool whole;  // all named widgets still there when Qt hides the form
  } cases[] = {
      {"QDialog subclass holding an edit by value", [] { return new MemberDialog; }, false},
      {"QWidget subclass holding an edit by value", [] { return new MemberWidget; }, false},
      {"QDialog subclass with its edits on the heap", [] { return new HeapDialog; }, true},
      {"plain QWidget", [] { return WithTwoEdits(new QWidget); }, true},
      {"plain QDialog", [] { return WithTwoEdits(new QDialog); }, true},
      // Qt deletes a widget's layout before it hides the widget; a layout
      // is no component, so its going early takes nothing from the save.
      {"QWidget subclass with its edits in a named layout", [] { return new LaidOutWidget; }, true},
      {"plain QMainWindow (its own layout is named)", [] { return WithTwoEdits(new QMainWindow); },
       true},
  };
  const std::string previous = StateFileBytes({"FIRST=previous", "SECOND=previous"});
  for (const auto& c : cases) {
    for (const bool last_run : {true, false}) {
      SCOPED_TRACE(std::string(c.form) + (last_run ? ", with" : ", without") +
                   " a file from the last run");
      fs::remove(kStateFile);
      if (last_run) WriteBytes(kStateFile, previous);
      QWidget* form = c.make();
      KeepAsWindow(form, kStateFile);
      form->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
      for (QLineEdit* edit : form->findChildren<QLineEdit*>()) edit->setText("session");
      LogRecorder log;
      delete form;

      std::vector<std::string> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
        files.push_back(entry.path().filename().string());
      if (c.whole) {
        EXPECT_EQ(ReadBytes(kStateFile), StateFileBytes({"FIRST=session", "SECOND=session"}));
        EXPECT_THAT(files, ElementsAre(kStateFile));
        EXPECT_FALSE(log.Has(QtWarningMsg, "deleted while shown"));
      } else {
        // The last run's state stays as it was, nothing half-written beside it.
        EXPECT_EQ(ReadBytes(kStateFile), last_run ? previous : "");
        EXPECT_EQ(files,
                  last_run ? std::vector<std::string>{kStateFile} : std::vector<std::string>{});
        EXPECT_TRUE(log.Has(QtWarningMsg, "not saved: the form was deleted while shown"));
      }
    }
  }
}

// A close the application refuses still saves; the window stays, so the
// quit that follows saves again.
TEST_F(BindingTest, RefusedCloseSavesAndTheQuitSavesAgain) {
  class Stubborn : public SettingsDialog {
   protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
  } dialog;
  KeepAsWindow(&dialog, kStateFile);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.ui.nameEdit->setText("refused");
  EXPECT_FALSE(dialog.close());
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("NAMEEDIT=refused"));
  QCoreApplication::processEvents();
  dialog.ui.nameEdit->setText("at the quit");
  Quit();
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("NAMEEDIT=\"at the quit\""));
}

// A failed automatic save is never silent: a warning and saveFailed. The
// close goes ahead unless the application asked to keep the window open.
TEST_F(BindingTest, FailedAutomaticSaveIsSignalledAndMayKeepTheWindowOpen) {
  for (const bool keep_open : {false, true}) {
    SCOPED_TRACE(keep_open ? "keep open" : "close anyway");
    SettingsDialog dialog;
    FormState* state = KeepAsWindow(&dialog, "no such folder/state.txt");
    state->setKeepOpenOnSaveFailure(keep_open);
    QSignalSpy failed(state, &FormState::saveFailed);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    LogRecorder log;
    EXPECT_EQ(dialog.close(), !keep_open);
    EXPECT_EQ(dialog.isVisible(), keep_open);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_THAT(failed.at(0).at(0).toString().toStdString(), HasSubstr("Cannot create file"));
    EXPECT_TRUE(log.Has(QtWarningMsg, "Cannot create file"));
  }
}

// ---------------------------------------------------------------------------
// The report and its log

TEST_F(BindingTest, ReportSaysWhatBecameOfEachWidgetAndIsLogged) {
  SettingsDialog dialog;
  WriteBytes(kStateFile, StateFileBytes({"NAMEEDIT=Ada", "TABS=9", "PASSWORDEDIT=planted",
                                         "LANGUAGECOMBO=English,Klingon;1", "OLDSETTING=1"}));
  FormState state(&dialog, kStateFile);
  LogRecorder log;
  QLoggingCategory::setFilterRules("formkeeper.debug=true");
  EXPECT_TRUE(state.restore());
  QLoggingCategory::setFilterRules("");

  const KeeperReport& report = state.report();
  EXPECT_EQ(Find(report, "nameEdit")->outcome, ControlOutcome::kRestored);
  EXPECT_EQ(Find(report, "emailEdit")->outcome, ControlOutcome::kNoEntry);
  EXPECT_EQ(Find(report, "tabs")->outcome, ControlOutcome::kRejected);
  EXPECT_EQ(Find(report, "tabs")->reason, "page 9 does not exist (5 pages)");
  EXPECT_EQ(Find(report, "languageCombo")->reason, "item \"Klingon\" is no longer there");
  EXPECT_EQ(Find(report, "passwordEdit")->outcome, ControlOutcome::kSkipped);
  EXPECT_EQ(dialog.ui.passwordEdit->text(), "") << "a planted password is not applied";
  EXPECT_THAT(report.unknown_entries, ElementsAre("OLDSETTING"));
  EXPECT_EQ(Find(report, "nameEdit")->kind, "edit box");
  EXPECT_EQ(Find(report, "tabs")->kind, "page control");

  EXPECT_TRUE(log.Has(QtInfoMsg, "tabs (page control) rejected: page 9 does not exist"));
  EXPECT_TRUE(log.Has(QtDebugMsg, "nameEdit (edit box) restored"));
  EXPECT_TRUE(log.Has(QtDebugMsg, "entry OLDSETTING names no control"));
  EXPECT_FALSE(LoggingCategory().isDebugEnabled()) << "details are off by default";
}

// ---------------------------------------------------------------------------
// Options, an application's kind, and exceptions

TEST_F(BindingTest, SecretsAreKeptOnlyWhereAllowedAndExcludedWidgetsNever) {
  SettingsDialog dialog;
  dialog.ui.passwordEdit->setText("s3cret");
  dialog.ui.emailEdit->setText("private@example.org");
  FormState state(&dialog, kStateFile);
  state.setExcluded(dialog.ui.emailEdit);
  ASSERT_TRUE(state.save());
  std::string file = ReadBytes(kStateFile);
  EXPECT_THAT(file, Not(HasSubstr("s3cret")));
  EXPECT_THAT(file, Not(HasSubstr("EMAILEDIT")));

  state.setSecretAllowed(dialog.ui.passwordEdit);
  ASSERT_TRUE(state.save());
  EXPECT_THAT(ReadBytes(kStateFile), HasSubstr("PASSWORDEDIT=s3cret"));
  dialog.ui.passwordEdit->clear();
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(dialog.ui.passwordEdit->text(), "s3cret");
}

// Read-only text widgets show what the application puts there: not kept
// (so a restore cannot put stale text over them) unless the application
// asks, for the whole form or one widget, which wins.
TEST_F(BindingTest, ReadOnlyTextIsKeptOnlyWhereTheApplicationAsks) {
  QWidget root;
  QLineEdit* status = AddEdit(&root, "Status");
  status->setText("Connected");
  status->setReadOnly(true);
  auto* log = new QPlainTextEdit("line 1", &root);
  log->setObjectName("Log");
  log->setReadOnly(true);
  // Its items can still be chosen; the text shown cannot be typed.
  auto* shown = new QComboBox(&root);
  shown->setObjectName("Shown");
  shown->setEditable(true);
  shown->setEditText("shown");
  shown->lineEdit()->setReadOnly(true);
  AddEdit(&root, "Name")->setText("Ada");
  WriteBytes("planted.txt",
             StateFileBytes({"STATUS=stale", "LOG=old", "SHOWN.TEXT=x", "NAME=Ada"}));

  FormState state(&root, kStateFile);
  // What each save captures, alone: no entry of an earlier save merged in.
  state.setMergeOnSave(false);
  EXPECT_FALSE(state.readOnlyKept());
  ASSERT_TRUE(state.save());
  EXPECT_EQ(ReadBytes(kStateFile), StateFileBytes({"SHOWN=;-1", "NAME=Ada"}));
  for (const char* name : {"Status", "Log", "Shown.TEXT"}) {
    const ControlReport* skipped = Find(state.report(), name);
    ASSERT_NE(skipped, nullptr) << name;
    EXPECT_EQ(skipped->outcome, ControlOutcome::kSkipped) << name;
    EXPECT_THAT(skipped->reason, HasSubstr("read-only")) << name;
  }
  FormState planted(&root, "planted.txt");
  ASSERT_TRUE(planted.restore());
  EXPECT_EQ(status->text(), "Connected");
  EXPECT_EQ(log->toPlainText(), "line 1");
  EXPECT_EQ(shown->currentText(), "shown");
  EXPECT_EQ(Find(planted.report(), "Status")->outcome, ControlOutcome::kSkipped);

  state.setReadOnlyKept(true);
  state.setReadOnlyKept(log, false);
  ASSERT_TRUE(state.save());
  EXPECT_EQ(ReadBytes(kStateFile),
            StateFileBytes({"STATUS=Connected", "SHOWN=;-1", "SHOWN.TEXT=shown", "NAME=Ada"}));

  state.setReadOnlyKept(false);
  state.setReadOnlyKept(log);
  ASSERT_TRUE(state.save());
  EXPECT_EQ(ReadBytes(kStateFile), StateFileBytes({R"(LOG="line 1")", "SHOWN=;-1", "NAME=Ada"}));
  log->setPlainText("changed");
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(log->toPlainText(), "line 1");
}

// An application's widget class, kept by its own kind, which wins over the
// built-in kind of the class it derives from.
class PathEdit : public QLineEdit {
  Q_OBJECT
};

class PathEditKind final : public WidgetKind<PathEdit> {
 public:
  std::string_view KindName() const override { return "path"; }

 protected:
  KindResult CaptureWidget(const PathEdit& edit, const WidgetComponent&,
                           FieldList& fields) const override {
    fields.Append(edit.text().toStdString());
    fields.Append(std::to_string(edit.cursorPosition()));
    return KindResult::Written();
  }
  KindResult ApplyWidget(PathEdit& edit, const WidgetComponent&,
                         const FieldList& fields) const override {
    edit.setText(QString::fromStdString(std::string(TrimField(fields[0]))));
    if (fields.Count() > 1) edit.setCursorPosition(IntegerFieldOr(TrimField(fields[1]), 0));
    return KindResult::Restored();
  }
};

// A kind whose widget fails: a capture out of memory, an apply that throws.
class BrokenEdit : public QLineEdit {
  Q_OBJECT
};

class BrokenKind final : public WidgetKind<BrokenEdit> {
 public:
  std::string_view KindName() const override { return "broken"; }

 protected:
  KindResult CaptureWidget(const BrokenEdit&, const WidgetComponent&, FieldList&) const override {
    throw std::bad_alloc();
  }
  KindResult ApplyWidget(BrokenEdit&, const WidgetComponent&, const FieldList&) const override {
    throw std::runtime_error("the widget broke");
  }
};

TEST_F(BindingTest, ApplicationKindGoesBeforeTheBuiltInOnes) {
  QWidget root;
  auto* path = new PathEdit;
  path->setParent(&root);
  path->setObjectName("Path");
  path->setText("/usr/share");
  path->setCursorPosition(4);
  FormState state(&root, kStateFile);
  state.addKind(std::make_shared<PathEditKind>());
  ASSERT_TRUE(state.save());
  EXPECT_EQ(ReadBytes(kStateFile), StateFileBytes({"PATH=/usr/share;4"}));
  path->setText("elsewhere");
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(path->text(), "/usr/share");
  EXPECT_EQ(path->cursorPosition(), 4);
  EXPECT_EQ(state.report().controls.at(0).kind, "path");
}

TEST_F(BindingTest, NoExceptionCrossesTheApi) {
  QWidget root;
  auto* broken = new BrokenEdit;
  broken->setParent(&root);
  broken->setObjectName("Broken");
  WriteBytes(kStateFile, "previous");
  FormState state(&root, kStateFile);
  state.addKind(std::make_shared<BrokenKind>());
  EXPECT_FALSE(state.save());
  EXPECT_EQ(state.errorString(), "Not enough memory");
  EXPECT_EQ(ReadBytes(kStateFile), "previous");
  WriteBytes(kStateFile, StateFileBytes({"BROKEN=x"}));
  EXPECT_FALSE(state.restore());
  EXPECT_EQ(state.errorString(), "the widget broke");

  auto* gone = new QWidget;
  FormState orphan(gone, kStateFile);
  delete gone;
  EXPECT_FALSE(orphan.restore());
  EXPECT_FALSE(orphan.save());
  EXPECT_EQ(orphan.errorString(), "The form no longer exists");
  EXPECT_EQ(FormState::keep(nullptr), nullptr);

  // Nor out of the automatic saves into Qt's event delivery, even when the
  // failure signal reaches a slot that throws.
  QDialog dialog;
  AddEdit(&dialog, "Edit1");
  FormState* kept = FormState::keep(&dialog, "no such folder/state.txt");
  QObject::connect(kept, &FormState::saveFailed,
                   [](const QString&) { throw std::runtime_error("the slot broke"); });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  bool closed = false;
  EXPECT_NO_THROW(closed = dialog.close());
  EXPECT_TRUE(closed) << "the close goes ahead";
}

// A form of two line edits, as two instances of one application show it.
struct TwoEdits {
  TwoEdits() {
    first = new QLineEdit(&root);
    first->setObjectName(QStringLiteral("first"));
    second = new QLineEdit(&root);
    second->setObjectName(QStringLiteral("second"));
  }
  QWidget root;
  QLineEdit* first;
  QLineEdit* second;
};

// Two FormStates of one file, each restored and then saved: one keeper per
// FormState carries the restored state to the save, so each save keeps the
// other's change, and a widget both changed is logged as a conflict.
TEST_F(BindingTest, SavesOfTwoInstancesMergeAndReportAConflict) {
  WriteBytes(kStateFile,
             "\xEF\xBB\xBF"
             "FIRST=1\r\nSECOND=2\r\n");
  TwoEdits one, two;
  FormState a(&one.root, kStateFile), b(&two.root, kStateFile);
  EXPECT_TRUE(a.mergeOnSave());
  EXPECT_EQ(a.codePage(), CodePage::kUtf8);
  ASSERT_TRUE(a.restore());
  ASSERT_TRUE(b.restore());
  one.first->setText(QStringLiteral("a"));
  two.second->setText(QStringLiteral("b"));
  ASSERT_TRUE(a.save());
  ASSERT_TRUE(b.save());
  EXPECT_EQ(ReadBytes(kStateFile),
            "\xEF\xBB\xBF"
            "FIRST=a\r\nSECOND=b\r\n");

  one.second->setText(QStringLiteral("mine"));
  LogRecorder log;
  ASSERT_TRUE(a.save());
  ASSERT_EQ(a.report().controls.size(), 2u);
  EXPECT_EQ(a.report().controls[1].outcome, ControlOutcome::kConflict);
  EXPECT_TRUE(log.Has(QtInfoMsg, "second (edit box) conflict"));
  EXPECT_EQ(ReadBytes(kStateFile),
            "\xEF\xBB\xBF"
            "FIRST=a\r\nSECOND=mine\r\n");

  // Without merging, a save writes the whole state: b's stale view of FIRST
  // goes over a's change.
  b.setMergeOnSave(false);
  ASSERT_TRUE(b.save());
  EXPECT_EQ(ReadBytes(kStateFile),
            "\xEF\xBB\xBF"
            "FIRST=1\r\nSECOND=b\r\n");
}

// A form of one widget of each common value kind.
struct ValueWidgets {
  ValueWidgets() {
    edit = new QLineEdit(&root);
    edit->setObjectName(QStringLiteral("edit"));
    check = new QCheckBox(&root);
    check->setObjectName(QStringLiteral("check"));
    combo = new QComboBox(&root);
    combo->setObjectName(QStringLiteral("combo"));
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    spin = new QSpinBox(&root);
    spin->setObjectName(QStringLiteral("spin"));
  }
  QWidget root;
  QLineEdit* edit;
  QCheckBox* check;
  QComboBox* combo;
  QSpinBox* spin;
};

// A restore's baseline is what each widget shows once the file is applied,
// whether the file moved the widget or left it as it was: a later save that
// finds another instance's changes keeps them for every widget unchanged
// here, restore after restore, and writes the one changed here.
TEST_F(BindingTest, EveryRestoreIsTheBaselineOfTheNextMerge) {
  ValueWidgets one, two;
  FormState a(&one.root, kStateFile), b(&two.root, kStateFile);
  two.edit->setText(QStringLiteral("first"));
  two.check->setChecked(true);
  two.combo->setCurrentIndex(1);
  two.spin->setValue(5);
  ASSERT_TRUE(b.save());
  ASSERT_TRUE(a.restore());  // moves every widget of a's form
  two.check->setChecked(false);
  ASSERT_TRUE(b.save());
  ASSERT_TRUE(a.restore());  // moves the check box only
  EXPECT_FALSE(a.isModified());
  two.edit->setText(QStringLiteral("second"));
  two.combo->setCurrentIndex(2);
  two.spin->setValue(7);
  ASSERT_TRUE(b.save());
  one.check->setChecked(true);
  ASSERT_TRUE(a.save());

  ValueWidgets three;
  FormState c(&three.root, kStateFile);
  ASSERT_TRUE(c.restore());
  EXPECT_EQ(three.edit->text(), QStringLiteral("second"));
  EXPECT_TRUE(three.check->isChecked());
  EXPECT_EQ(three.combo->currentIndex(), 2);
  EXPECT_EQ(three.spin->value(), 7);
}

TEST_F(BindingTest, ADamagedFileIsRestoredAsFarAsItGoesAndKeptBesideIt) {
  const std::string damaged =
      "\xEF\xBB\xBF"
      "FIRST=x\xFF"
      "y\r\nSECOND=2\r\n";
  WriteBytes(kStateFile, damaged);
  TwoEdits one;
  FormState state(&one.root, kStateFile);
  LogRecorder log;
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(one.first->text(), QString::fromUtf8("x\uFFFDy"));
  EXPECT_EQ(one.second->text(), QStringLiteral("2"));
  EXPECT_TRUE(log.Has(QtWarningMsg, "1 invalid byte read as U+FFFD, in FIRST"));
  ASSERT_TRUE(state.save());
  EXPECT_EQ(ReadBytes(std::string(kStateFile) + ".bak"), damaged);
  EXPECT_TRUE(log.Has(QtWarningMsg, ".bak"));
}

}  // namespace
}  // namespace formkeeper::qt_test

#include "form_state_test.moc"
