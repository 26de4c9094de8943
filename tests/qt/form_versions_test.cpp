// SPDX-License-Identifier: MIT
// FormState across versions and instances: an older file brought up to date
// by the migration steps and renames as it is restored and saved, a newer
// file kept, and a file changed by another instance told of and, when asked,
// restored into the widgets this form has not changed.
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QThread>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "formkeeper/form_state.h"

namespace formkeeper::qt_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Checks how a FormState treats a state file that its own form, at its own version, did not write
// last. The tests build a small form, put known lines into kStateFile directly or through a second
// FormState, restore, and compare the widgets, the report and the lines read back. Versions,
// migration steps and renames have to be set before restore(), which applies them. The tests with
// two writers also need the event loop to run, because word of a changed file arrives as the
// fileChanged signal.
QLineEdit* Edit(QWidget* form, const char* name, const char* text = "") {
  auto* edit = new QLineEdit(text, form);
  edit->setObjectName(name);
  return edit;
}

// The file's lines, read back.
std::vector<std::string> Lines() {
  EntryList entries;
  entries.LoadFromFile(kStateFile);
  return entries.Lines();
}

// The result points into report.controls, so it is valid only while that report lives unchanged;
// null means no control has that exact, case-sensitive name.
const ControlReport* Find(const KeeperReport& report, const std::string& name) {
  for (const ControlReport& control : report.controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

// --- versions and migrations ------------------------------------------------

TEST_F(BindingTest, OlderFileIsMigratedOnceAndSavedAtTheFormsVersion) {
  // The file has no formkeeper.version line and so counts as version 1. With the form at version
  // 3, the steps registered for 1 and 2 both run, in that order.
  WriteBytes(kStateFile, StateFileBytes({"HOSTEDIT=example.org", "THEME=Light,Dark;1", "OLD=x"}));
  QWidget form;
  QLineEdit* host = Edit(&form, "proxyHostEdit", "localhost");
  auto* theme = new QComboBox(&form);
  theme->setObjectName("theme");
  theme->addItems({"Light", "Night"});
  FormState state(&form, kStateFile);
  state.setVersion(3);
  int ran = 0;
  state.addMigration(1, [&](Migration& m) {
    ++ran;
    m.renameEntry("hostEdit", "proxyHostEdit");
    m.removeEntry("old");
  });
  state.addMigration(2, [&](Migration& m) {
    ++ran;
    // The stored list names Dark, which the combo box no longer offers. Renaming the item in the
    // entry lets the restore select Night.
    m.renameItem("theme", "Dark", "Night");
  });
  ASSERT_TRUE(state.restore()) << state.errorString().toStdString();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(host->text(), "example.org");
  EXPECT_EQ(theme->currentText(), "Night");
  EXPECT_THAT(state.report().notes, Contains("migrated from version 1 to 2"));
  EXPECT_THAT(state.report().notes, Contains("migrated from version 2 to 3"));
  EXPECT_THAT(state.report().unknown_entries, IsEmpty());

  ASSERT_TRUE(state.save());
  EXPECT_THAT(Lines(), Contains("formkeeper.version=3"));
  EXPECT_THAT(Lines(), Contains("PROXYHOSTEDIT=example.org"));
  for (const std::string& line : Lines()) {
    EXPECT_FALSE(line.starts_with("HOSTEDIT=") || line.starts_with("OLD=")) << line;
  }

  // The steps count through a reference to ran, so it is reset before the second restore, which
  // reads the file just saved at version 3.
  ran = 0;
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(ran, 0) << "a file of the form's own version is not migrated again";
  EXPECT_THAT(state.report().notes, IsEmpty());
}

TEST_F(BindingTest, RenamedWidgetGetsItsOldEntryWithoutVersions) {
  WriteBytes(kStateFile, StateFileBytes({"NAMEEDIT=Ada"}));
  QWidget form;
  QLineEdit* name = Edit(&form, "userNameEdit");
  FormState state(&form, kStateFile);
  state.renameEntry("nameEdit", "userNameEdit");
  ASSERT_TRUE(state.restore());
  EXPECT_EQ(name->text(), "Ada");
  ASSERT_TRUE(state.save());
  // Comparing the whole list also proves that the old NAMEEDIT line is gone, not just that the new
  // one was added.
  EXPECT_EQ(Lines(), std::vector<std::string>{"USERNAMEEDIT=Ada"})
      << "no version entry without one";
}

TEST_F(BindingTest, NewerFileIsRestoredAsFarAsItFitsAndNeverWrittenBackOlder) {
  // FUTUREBOX has no widget in this form; it stands for an entry that only the newer form knows
  // and that a save here must not drop.
  WriteBytes(kStateFile, StateFileBytes({"formkeeper.version=7", "NAME=Ada", "FUTUREBOX=1"}));
  QWidget form;
  QLineEdit* name = Edit(&form, "name");
  FormState state(&form, kStateFile);
  state.setVersion(2);
  bool ran = false;
  state.addMigration(1, [&](Migration&) { ran = true; });
  ASSERT_TRUE(state.restore());
  EXPECT_FALSE(ran);
  EXPECT_EQ(name->text(), "Ada");
  EXPECT_THAT(state.report().notes, Contains(HasSubstr("version 7")));
  name->setText("Grace");
  // Both ways of saving must keep the unknown entry and the 7. Writing the form's own 2 would make
  // a newer form migrate entries that are already up to date.
  for (const bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merging" : "writing the whole state");
    state.setMergeOnSave(merge);
    ASSERT_TRUE(state.save());
    EXPECT_THAT(Lines(), Contains("NAME=Grace"));
    EXPECT_THAT(Lines(), Contains("FUTUREBOX=1"));
    EXPECT_THAT(Lines(), Contains("formkeeper.version=7"));
  }
}

TEST_F(BindingTest, StepThatThrowsFailsTheRestoreBeforeAnyWidgetChanges) {
  WriteBytes(kStateFile, StateFileBytes({"NAME=Ada"}));
  QWidget form;
  QLineEdit* name = Edit(&form, "name", "design");
  FormState state(&form, kStateFile);
  state.setVersion(2);
  // The file has no version line, so step 1 is due and throws. restore() turns the exception into
  // a false result with its message in errorString(), and the edit keeps "design".
  state.addMigration(1, [](Migration&) { throw std::runtime_error("cannot migrate"); });
  EXPECT_FALSE(state.restore());
  EXPECT_EQ(state.errorString(), "cannot migrate");
  EXPECT_EQ(name->text(), "design");
}

// --- another instance's changes ---------------------------------------------

// Runs the event loop until spy has count signals or a second passed.
bool WaitFor(const QSignalSpy& spy, int count) {
  // The count is tested before the time, so signals already received return at once. A wait for a
  // signal that should not come takes the full 1500 ms.
  QDeadlineTimer deadline(1500);
  while (spy.count() < count && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return spy.count() >= count;
}

TEST_F(BindingTest, AnotherInstancesSaveIsToldAndLiveRestoredIntoUnchangedWidgets) {
  QWidget mine;
  QLineEdit* mine_name = Edit(&mine, "name", "Ada");
  QLineEdit* mine_city = Edit(&mine, "city", "Paris");
  QLineEdit* mine_note = Edit(&mine, "note", "n");
  FormState state(&mine, kStateFile);
  // This save sets the values that later changes are measured against: city still equals its saved
  // Paris when the other save arrives, while note has gone from n to mine.
  ASSERT_TRUE(state.save());
  state.setLiveRestore(true);
  QSignalSpy changed(&state, &FormState::fileChanged);

  // Another instance of the form changes two widgets and saves.
  QWidget theirs;
  Edit(&theirs, "name", "Ada");
  QLineEdit* their_city = Edit(&theirs, "city", "Paris");
  QLineEdit* their_note = Edit(&theirs, "note", "n");
  FormState other(&theirs, kStateFile);
  ASSERT_TRUE(other.restore());
  QThread::msleep(20);  // a later modification time than the first save's
  their_city->setText("Lyon");
  their_note->setText("theirs");
  mine_note->setText("mine");  // the user here changed it too
  ASSERT_TRUE(other.save());

  ASSERT_TRUE(WaitFor(changed, 1)) << "no word of the other instance's save";
  EXPECT_EQ(mine_city->text(), "Lyon") << "unchanged here: restored";
  EXPECT_EQ(mine_note->text(), "mine") << "changed here: the user's value stays";
  EXPECT_EQ(mine_name->text(), "Ada");
  const ControlReport* note = Find(state.report(), "note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->outcome, ControlOutcome::kConflict);

  // The form's own save is no change of another instance's.
  ASSERT_TRUE(state.save());
  QCoreApplication::processEvents();
  // One signal is already counted, so waiting for a second and failing shows that the form's own
  // save raised none.
  EXPECT_FALSE(WaitFor(changed, 2));
  EXPECT_THAT(Lines(), Contains("CITY=Lyon"));
  // The user's value replaces the other instance's "theirs" in the file: the conflict kept it in
  // the widget, and the save writes it out.
  EXPECT_THAT(Lines(), Contains("NOTE=mine"));
}

TEST_F(BindingTest, WithoutLiveRestoreTheFormIsOnlyTold) {
  QWidget mine;
  QLineEdit* city = Edit(&mine, "city", "Paris");
  FormState state(&mine, kStateFile);
  QSignalSpy changed(&state, &FormState::fileChanged);
  ASSERT_TRUE(state.restore());  // no file yet: watched from now on
  // Written without a FormState: a change by any writer is told, not only another form's save.
  WriteBytes(kStateFile, StateFileBytes({"CITY=Lyon"}));
  ASSERT_TRUE(WaitFor(changed, 1));
  EXPECT_EQ(city->text(), "Paris");
}

}  // namespace
}  // namespace formkeeper::qt_test
