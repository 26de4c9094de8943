// SPDX-License-Identifier: MIT
// The versions of a state file and the steps that bring an older one up to
// date, on the entries as the keeper reads and writes them: which steps run
// for which file, what each change to the entries does, and how a file from
// a newer version of the form is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "migrations.h"

namespace formkeeper::qt_test {
namespace {

// A list's entry as the list kinds write it.
std::string ListEntry(const char* name, const std::vector<std::string>& items, int index) {
  FieldList fields(';');
  fields.AppendList(items);
  fields.Append(std::to_string(index));
  std::string line = std::string(name) + "=";
  fields.AppendJoined(&line);
  return line;
}

EntryList Entries(const std::vector<std::string>& lines) {
  EntryList entries;
  for (const std::string& line : lines) entries.Append(line);
  return entries;
}

// One step's work on a file of version 1, read by a form of version 2.
struct StepCase {
  const char* what;
  std::vector<std::string> file;
  std::function<void(Migration&)> step;
  std::vector<std::string> expected;  // the entries the widgets then get
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.what; }

class MigrationStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(MigrationStepTest, ChangesTheEntriesBeforeTheyAreApplied) {
  const StepCase& c = GetParam();
  qt::MigrationRunner runner;
  runner.SetVersion(2);
  runner.AddStep(1, c.step);
  EntryList entries = Entries(c.file);
  std::vector<std::string> notes;
  runner.OnRead(entries, &notes);
  EXPECT_EQ(entries.Lines(), c.expected);
  EXPECT_EQ(notes, std::vector<std::string>{"migrated from version 1 to 2"});
}

const StepCase kStepCases[] = {
    // --- renames --------------------------------------------------------
    {"rename keeps the entry's place",
     {"A=1", "HOSTEDIT=example.org", "B=2"},
     [](Migration& m) { m.renameEntry("hostEdit", "proxyHostEdit"); },
     {"A=1", "PROXYHOSTEDIT=example.org", "B=2"}},
    {"rename ignores case",
     {"hostedit=x"},
     [](Migration& m) { m.renameEntry("HostEdit", "proxyHost"); },
     {"PROXYHOST=x"}},
    {"rename onto a name the file has: that entry stays",
     {"OLD=1", "NEW=2"},
     [](Migration& m) { m.renameEntry("old", "new"); },
     {"NEW=2"}},
    {"rename of an entry the file lacks changes nothing",
     {"A=1"},
     [](Migration& m) { m.renameEntry("missing", "other"); },
     {"A=1"}},
    // --- removal ----------------------------------------------------------
    {"remove",
     {"A=1", "GONE=2", "B=3"},
     [](Migration& m) { m.removeEntry("gone"); },
     {"A=1", "B=3"}},
    // --- items ------------------------------------------------------------
    {"rename an item keeps the selection on it",
     {ListEntry("THEME", {"Light", "Dark", "Solarized dark", "a;b"}, 1)},
     [](Migration& m) { m.renameItem("theme", "Dark", "Night sky"); },
     {ListEntry("THEME", {"Light", "Night sky", "Solarized dark", "a;b"}, 1)}},
    {"rename an item that is not there changes nothing",
     {"THEME=Light,Dark;1"},
     [](Migration& m) { m.renameItem("theme", "dark", "Night"); },
     {"THEME=Light,Dark;1"}},
    // --- values -----------------------------------------------------------
    {"values read and set",
     {"PORT=8080", "HOST=h"},
     [](Migration& m) {
       m.setValue("port", QString::number(m.value("PORT").toInt() + 1));
       m.setValue("newBox", "1");
       m.setValue("host", "");
       EXPECT_EQ(m.value("missing"), "");
       EXPECT_EQ(m.fromVersion(), 1);
     },
     {"PORT=8081", "NEWBOX=1"}},
};

INSTANTIATE_TEST_SUITE_P(EachChange, MigrationStepTest, ::testing::ValuesIn(kStepCases));

TEST(MigrationRunnerTest, StepsRunInOrderOnceAndOnlyForOlderFiles) {
  qt::MigrationRunner runner;
  runner.SetVersion(3);
  std::vector<int> ran;
  // Registered out of order: they still run from the file's version up.
  runner.AddStep(2, [&](Migration& m) {
    ran.push_back(2);
    m.renameEntry("b", "c");
  });
  runner.AddStep(1, [&](Migration& m) {
    ran.push_back(1);
    m.renameEntry("a", "b");
  });
  struct Case {
    std::vector<std::string> file;
    std::vector<int> ran;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {{"A=x"}, {1, 2}, {"C=x"}},                             // no version: 1
      {{"formkeeper.version=1", "A=x"}, {1, 2}, {"C=x"}},     // said so
      {{"formkeeper.version=2", "B=x"}, {2}, {"C=x"}},        // one step to go
      {{"B=x", "formkeeper.version=3"}, {}, {"B=x"}},         // up to date
      {{"formkeeper.version=junk", "A=x"}, {1, 2}, {"C=x"}},  // unreadable: 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.front());
    ran.clear();
    EntryList entries = Entries(c.file);
    runner.OnRead(entries, nullptr);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(entries.Lines(), c.entries) << "no widget sees the version entry";
  }
}

TEST(MigrationRunnerTest, SaveWritesTheVersionOnlyOnceOneIsSet) {
  qt::MigrationRunner runner;
  EntryList entries = Entries({"A=1"});
  runner.OnWrite(entries);
  EXPECT_EQ(entries.Lines(), std::vector<std::string>{"A=1"}) << "a form without versions";
  runner.SetVersion(4);
  runner.OnWrite(entries);
  EXPECT_EQ(entries.Lines(), (std::vector<std::string>{"A=1", "formkeeper.version=4"}));
}

TEST(MigrationRunnerTest, FileFromANewerVersionIsKeptAndNeverMigrated) {
  qt::MigrationRunner runner;
  runner.SetVersion(2);
  bool ran = false;
  runner.AddStep(1, [&](Migration&) { ran = true; });
  EntryList read = Entries({"formkeeper.version=5", "EDIT=new", "FUTUREBOX=1"});
  std::vector<std::string> notes;
  runner.OnRead(read, &notes);
  EXPECT_FALSE(ran);
  EXPECT_EQ(read.Lines(), (std::vector<std::string>{"EDIT=new", "FUTUREBOX=1"}));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("version 5"), std::string::npos) << notes[0];
  // This form writes its own widgets; the newer file's other entries and
  // its version stay.
  EntryList written = Entries({"EDIT=changed"});
  runner.OnWrite(written);
  EXPECT_EQ(written.Lines(),
            (std::vector<std::string>{"EDIT=changed", "FUTUREBOX=1", "formkeeper.version=5"}));
  // A later file of this form's own version ends that.
  EntryList own = Entries({"formkeeper.version=2", "EDIT=x"});
  runner.OnRead(own, nullptr);
  EntryList again = Entries({"EDIT=x"});
  runner.OnWrite(again);
  EXPECT_EQ(again.Lines(), (std::vector<std::string>{"EDIT=x", "formkeeper.version=2"}));
}

TEST(MigrationRunnerTest, RenamesWithoutVersionsRunOnEveryRead) {
  qt::MigrationRunner runner;
  runner.AddRename("oldName", "newName");
  for (int read = 0; read < 2; ++read) {
    EntryList entries = Entries({"OLDNAME=v", "X=1"});
    std::vector<std::string> notes;
    runner.OnRead(entries, &notes);
    EXPECT_EQ(entries.Lines(), (std::vector<std::string>{"NEWNAME=v", "X=1"}));
    EXPECT_EQ(notes.size(), 1u);
  }
  EntryList current = Entries({"NEWNAME=v"});
  std::vector<std::string> notes;
  runner.OnRead(current, &notes);
  EXPECT_TRUE(notes.empty()) << "nothing to rename, nothing to say";
}

}  // namespace
}  // namespace formkeeper::qt_test
