// SPDX-License-Identifier: MIT
// Tests of the keeper under the library's policy against a small in-memory
// form: how a save merges with a file another instance changed since the
// restore, what a file that does not read cleanly gives and the copy kept of
// it, saves that would change nothing, and the load and save filters.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formkeeper/control_kinds.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"
#include "lenient_text.h"
#include "memory_form.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using test::ReadBytes;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::MemoryEdit;
using testing::MemoryForm;

namespace fs = std::filesystem;

constexpr char kFile[] = "state.txt";
const std::string kBom = "\xEF\xBB\xBF";

// UTF-8 with its mark, lines ending in CR LF: what a library form writes.
std::string Utf8File(const std::vector<std::string>& lines) {
  std::string bytes = kBom;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines of the state file as it is now.
std::vector<std::string> FileLines() {
  EntryList entries;
  entries.LoadFromBytes(ReadBytes(kFile), "UTF-8");
  return entries.Lines();
}

// One instance of a form of three edits A, B and C, with its keeper under
// the library's policy.
struct Instance {
  Instance() : keeper(form) {
    form.Add<MemoryEdit>("A", "a0");
    form.Add<MemoryEdit>("B", "b0");
    form.Add<MemoryEdit>("C", "c0");
    keeper.SetPolicy(KeeperPolicy::Library());
    keeper.SetReport(&report);
  }
  MemoryEdit& Edit(const char* name) { return form.Get<MemoryEdit>(name); }
  // The names of the controls the last operation reported as conflicts.
  std::vector<std::string> Conflicts() const {
    std::vector<std::string> names;
    for (const ControlReport& control : report.controls) {
      if (control.outcome == ControlOutcome::kConflict) names.push_back(control.name);
    }
    return names;
  }

  MemoryForm form;
  TUserConfig keeper;
  KeeperReport report;
};

using PolicyTest = test::InTempFolder;

// ---------------------------------------------------------------------------
// Merge on save.

TEST_F(PolicyTest, MergingSaveKeepsWhatAnotherInstanceChanged) {
  const std::vector<std::string> restored = {"A=a1", "X=unknown", "B=b1", "C=c1"};
  struct Case {
    const char* what;
    bool restore;                         // restore first (a baseline)
    std::vector<std::string> initial;     // empty: no file
    std::function<void(Instance&)> here;  // this instance's changes
    std::vector<std::string> there;       // the file at the save; empty: as restored
    std::vector<std::string> expected;
    std::vector<std::string> conflicts;
  };
  const auto set = [](const char* name, const char* text) {
    return [=](Instance& i) { i.Edit(name).SetText(text); };
  };
  const auto nothing = [](Instance&) {};
  const Case cases[] = {
      {"changed here only",
       true,
       restored,
       set("A", "here"),
       {},
       {"A=here", "X=unknown", "B=b1", "C=c1"},
       {}},
      {"changed there only",
       true,
       restored,
       nothing,
       {"A=a1", "X=unknown", "B=there", "C=c1"},
       {"A=a1", "X=unknown", "B=there", "C=c1"},
       {}},
      {"different controls changed here and there",
       true,
       restored,
       set("A", "here"),
       {"A=a1", "X=unknown", "B=there", "C=c1"},
       {"A=here", "X=unknown", "B=there", "C=c1"},
       {}},
      {"the same control changed here and there: ours wins",
       true,
       restored,
       set("B", "here"),
       {"A=a1", "X=unknown", "B=there", "C=c1"},
       {"A=a1", "X=unknown", "B=here", "C=c1"},
       {"B"}},
      {"the same change here and there is no conflict",
       true,
       restored,
       set("B", "same"),
       {"A=a1", "X=unknown", "B=same", "C=c1"},
       {"A=a1", "X=unknown", "B=same", "C=c1"},
       {}},
      // A file without an entry for a control takes this form's value.
      {"no entry there, changed here",
       true,
       restored,
       set("C", "here"),
       {"A=a1", "X=unknown", "B=b1"},
       {"A=a1", "X=unknown", "B=b1", "C=here"},
       {}},
      {"no entry there, unchanged here",
       true,
       restored,
       nothing,
       {"A=a1", "X=unknown", "B=b1"},
       {"A=a1", "X=unknown", "B=b1", "C=c1"},
       {}},
      {"cleared here",
       true,
       restored,
       set("A", ""),
       {},
       {"A=\"\"", "X=unknown", "B=b1", "C=c1"},
       {}},
      {"unknown entries stay in their place",
       true,
       restored,
       set("C", "here"),
       {"Y=new", "A=a1", "X=unknown", "B=b1", "C=c1", "Z=last"},
       {"Y=new", "A=a1", "X=unknown", "B=b1", "C=here", "Z=last"},
       {}},
      {"no baseline: all ours, unknown entries stay",
       false,
       restored,
       nothing,
       {"A=a1", "X=unknown", "B=there", "C=c1"},
       {"A=a0", "X=unknown", "B=b0", "C=c0"},
       {}},
      {"restored without a file: the file made meanwhile counts",
       true,
       {},
       set("A", "here"),
       {"B=there", "X=unknown"},
       {"B=there", "X=unknown", "A=here", "C=c0"},
       {}},
      {"no file at all: the whole state",
       true,
       {},
       set("A", "here"),
       {},
       {"A=here", "B=b0", "C=c0"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(kFile);
    if (!c.initial.empty()) WriteBytes(kFile, Utf8File(c.initial));
    Instance one;
    if (c.restore) one.keeper.LoadFromFile2(kFile);
    c.here(one);
    if (!c.there.empty()) WriteBytes(kFile, Utf8File(c.there));
    one.keeper.SaveToFile2(kFile);
    EXPECT_THAT(FileLines(), ElementsAreArray(c.expected));
    EXPECT_THAT(one.Conflicts(), ElementsAreArray(c.conflicts));
  }
}

// The baseline after a merging save is this form's own state: a value the
// other instance wrote, which this form never showed, is not undone by the
// next save of this form.
TEST_F(PolicyTest, ASecondMergingSaveDoesNotUndoTheOtherInstancesChange) {
  WriteBytes(kFile, Utf8File({"A=a1", "B=b1", "C=c1"}));
  Instance one;
  one.keeper.LoadFromFile2(kFile);
  WriteBytes(kFile, Utf8File({"A=a1", "B=there", "C=c1"}));
  one.keeper.SaveToFile2(kFile);
  one.keeper.SaveToFile2(kFile);
  EXPECT_THAT(FileLines(), ElementsAre("A=a1", "B=there", "C=c1"));
  EXPECT_THAT(one.Conflicts(), ElementsAre());
}

TEST_F(PolicyTest, ClassicPolicyWritesTheWholeState) {
  WriteBytes(kFile, Utf8File({"A=a1", "X=unknown", "B=b1", "C=c1"}));
  Instance one;
  one.keeper.SetPolicy(KeeperPolicy::Classic());
  one.keeper.LoadFromFile2(kFile);
  EXPECT_EQ(one.keeper.Baseline(), nullptr);
  WriteBytes(kFile, Utf8File({"A=a1", "X=unknown", "B=there", "C=c1"}));
  one.keeper.SaveToFile2(kFile);
  EXPECT_EQ(ReadBytes(kFile), test::StateFileBytes({"A=a1", "B=b1", "C=c1"}));
}

TEST_F(PolicyTest, MergingSaveOfAFileThatCannotBeReadFailsAndChangesNothing) {
  fs::create_directory(kFile);  // a folder where the file should be
  Instance one;
  EXPECT_THROW(one.keeper.SaveToFile2(kFile), FileCreateError);
  EXPECT_TRUE(fs::is_directory(kFile));
  fs::remove(kFile);

  if (!test::CanActAsNobody()) GTEST_SKIP() << "an unreadable file needs another identity";
  fs::permissions(fs::current_path(), fs::perms::all);
  const std::string bytes = Utf8File({"A=a1", "B=b1"});
  WriteBytes(kFile, bytes);
  fs::permissions(kFile, fs::perms::owner_write | fs::perms::others_write);  // write only
  {
    test::Unprivileged nobody;
    EXPECT_THROW(one.keeper.SaveToFile2(kFile), FileCreateError);
  }
  fs::permissions(kFile, fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(kFile), bytes);
  // No temporary file stays.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::current_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ElementsAre(kFile));
}

// ---------------------------------------------------------------------------
// Lenient reading and the copy of a damaged file.

TEST(LenientTextTest, EachMaximalInvalidSubpartIsOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
    uint64_t invalid;
  };
  const Case cases[] = {
      {"valid text is unchanged", kBom + "A=\xC3\xA9t\xC3\xA9\r\n", "A=\xC3\xA9t\xC3\xA9\r\n", 0},
      {"at the start of a line",
       kBom + "\xFF"
              "A=1\r\n",
       r + "A=1\r\n", 1},
      {"in the middle of a value", kBom + "A=x\xFFy\r\n", "A=x" + r + "y\r\n", 1},
      {"at the end of a line", kBom + "A=x\xFF\r\nB=2\r\n", "A=x" + r + "\r\nB=2\r\n", 1},
      {"in a name", kBom + "N\xC3M=1\r\n", "N" + r + "M=1\r\n", 1},
      {"a sequence cut short at the end of the file", kBom + "A=\xF0\x9F\x98", "A=" + r, 3},
      {"an overlong form is two", kBom + "A=\xC0\x80", "A=" + r + r, 2},
      {"a surrogate is three", kBom + "A=\xED\xA0\x80", "A=" + r + r + r, 3},
      {"without a mark, read as UTF-8",
       "A=\xF0\x9F\x98"
       "B",
       "A=" + r + "B", 3},
      {"UTF-16LE with a lone surrogate",
       std::string("\xFF\xFE"
                   "A\0=\0\x00\xD8x\0",
                   10),
       "A=" + r + "x", 2},
      {"UTF-16BE with a final odd byte", std::string("\xFE\xFF\0A\0=\0", 7), "A=" + r, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextDamage damage;
    EXPECT_EQ(DecodeStateTextLenient(c.bytes, "UTF-8", &damage), c.text);
    EXPECT_EQ(damage.invalid_bytes, c.invalid);
    EXPECT_EQ(damage.replaced_at.size(), c.invalid == 0 ? 0u : damage.replaced_at.size());
    EXPECT_EQ(damage.Clean(), c.invalid == 0);
  }
  TextDamage damage;
  DecodeStateTextLenient(std::string("A=1\r\n\0B=2", 10), "UTF-8", &damage);
  EXPECT_FALSE(damage.Clean()) << "a NUL";
  DecodeStateTextLenient("A=1\x01\x02\x03", "UTF-8", &damage);
  EXPECT_FALSE(damage.Clean()) << "control characters: no state file";
  DecodeStateTextLenient("A=1\tx\r\n", "UTF-8", &damage);
  EXPECT_TRUE(damage.Clean()) << "a tab";
}

TEST_F(PolicyTest, LenientLoadRestoresEveryOtherEntryAndSaysWhatWasDamaged) {
  WriteBytes(kFile, kBom + "A=a\xFF\r\nB=b1\r\nC=c1\r\n");
  Instance one;
  one.keeper.LoadFromFile2(kFile);
  EXPECT_EQ(one.Edit("A").Text(), "a\xEF\xBF\xBD");
  EXPECT_EQ(one.Edit("B").Text(), "b1");
  EXPECT_EQ(one.Edit("C").Text(), "c1");
  ASSERT_EQ(one.report.notes.size(), 1u);
  EXPECT_THAT(one.report.notes[0], HasSubstr("1 invalid byte read as U+FFFD, in A"));

  // The classic rule drops the whole text.
  Instance classic;
  classic.keeper.SetPolicy(KeeperPolicy::Classic());
  classic.keeper.LoadFromFile2(kFile);
  EXPECT_EQ(classic.Edit("B").Text(), "b0");
  EXPECT_TRUE(classic.report.notes.empty());
}

TEST_F(PolicyTest, ADamagedFileIsCopiedOnceBeforeItIsReplaced) {
  const std::string damaged = kBom + "A=a1\r\nB\xFF=b1\r\nX=kept\r\n";
  const std::string bak = std::string(kFile) + ".bak";
  WriteBytes(kFile, damaged);
  Instance one;
  one.keeper.LoadFromFile2(kFile);
  one.Edit("A").SetText("here");
  one.keeper.SaveToFile2(kFile);
  EXPECT_EQ(ReadBytes(bak), damaged);
  ASSERT_FALSE(one.report.notes.empty());
  EXPECT_THAT(one.report.notes.back(), HasSubstr(bak));
  EXPECT_TRUE(IsValidUtf8(ReadBytes(kFile)));
  EXPECT_THAT(FileLines(), ::testing::Contains("X=kept"));

  // The same damage again (the file put back): the copy stays as it is.
#ifndef _WIN32
  struct stat before {};
  stat(bak.c_str(), &before);
#endif
  WriteBytes(kFile, damaged);
  one.Edit("A").SetText("again");
  one.keeper.SaveToFile2(kFile);
  EXPECT_EQ(ReadBytes(bak), damaged);
#ifndef _WIN32
  struct stat after {};
  stat(bak.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the .bak was written again";
#endif

  // A clean file is never copied.
  fs::remove(bak);
  one.Edit("A").SetText("clean");
  one.keeper.SaveToFile2(kFile);
  one.keeper.LoadFromFile2(kFile);
  one.Edit("A").SetText("clean again");
  one.keeper.SaveToFile2(kFile);
  EXPECT_FALSE(fs::exists(bak));
  EXPECT_TRUE(one.report.notes.empty());
}

TEST_F(PolicyTest, ABinaryFileCountsAsDamaged) {
  const std::string binary(
      "\x7F"
      "ELF\x02\x01\x01\0\0\0A=1",
      14);
  WriteBytes(kFile, binary);
  Instance one;
  one.keeper.LoadFromFile2(kFile);
  ASSERT_FALSE(one.report.notes.empty());
  EXPECT_THAT(one.report.notes[0], HasSubstr("no state file"));
  one.keeper.SaveToFile2(kFile);
  EXPECT_EQ(ReadBytes(std::string(kFile) + ".bak"), binary);
}

// ---------------------------------------------------------------------------
// Saves that would change nothing, and the filters.

TEST_F(PolicyTest, ASaveThatWouldWriteTheSameBytesWritesNothing) {
  Instance one;
  one.keeper.SaveToFile2(kFile);
  const std::string bytes = ReadBytes(kFile);
  EXPECT_EQ(bytes, Utf8File({"A=a0", "B=b0", "C=c0"}));
#ifndef _WIN32
  struct stat before {};
  stat(kFile, &before);
  one.keeper.SaveToFile2(kFile);
  struct stat after {};
  stat(kFile, &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
#else
  one.keeper.SaveToFile2(kFile);
#endif
  EXPECT_EQ(ReadBytes(kFile), bytes);
  ASSERT_EQ(one.report.controls.size(), 3u);
  EXPECT_EQ(one.report.controls[0].outcome, ControlOutcome::kWritten);
}

// Another instance rewrites the file in place, keeping its size and, where
// the system lets a test set it, its modification time, as a quick rewrite
// within the time stamp's granularity would.
void RewriteInPlace(const std::string& bytes) {
#ifndef _WIN32
  struct stat before {};
  ASSERT_EQ(stat(kFile, &before), 0);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(before.st_size)) << "the case must keep the size";
  WriteBytes(kFile, bytes);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, kFile, times, 0), 0);
#else
  WriteBytes(kFile, bytes);
#endif
}

// A save with nothing changed in the form writes nothing when the file
// holds what the last save left there; once another instance has changed
// the file, even in place with the same size and time, it merges as any
// save does: after a save that wrote, and after one that found nothing to
// write.
TEST_F(PolicyTest, AnUnchangedSaveMergesAFileAnotherInstanceChangedInPlace) {
  // Lines of other instances and odd lines read back as they were written.
  const std::vector<std::string> start = {"X=other", "", "no name", "A=a0", "B=b0", "C=c0"};
  struct Case {
    const char* what;
    std::vector<std::string> theirs;  // the file as the other instance leaves it
    std::vector<std::string> expected;
    bool damaged;  // so that a copy is kept
  };
  const std::vector<Case> cases = {
      {"their change of B stays",
       {"X=other", "", "no name", "A=a0", "B=b9", "C=c0"},
       {"X=other", "", "no name", "A=a0", "B=b9", "C=c0"},
       false},
      {"A's entry they dropped comes back",
       {"X=other", "", "no name", "Q=a0", "B=b0", "C=c0"},
       {"X=other", "", "no name", "Q=a0", "B=b0", "C=c0", "A=a0"},
       false},
      {"a damaged byte is kept in a copy",
       {"X=other", "", "no name", "A=a0", "B=b\xFF", "C=c0"},
       {"X=other", "", "no name", "A=a0", "B=b\xEF\xBF\xBD", "C=c0"},
       true},
  };
  for (const bool last_save_wrote : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (last_save_wrote ? ", after a writing save" : ""));
      fs::remove(std::string(kFile) + ".bak");
      WriteBytes(kFile, Utf8File(start));
      Instance one;
      one.keeper.LoadFromFile2(kFile);
      if (last_save_wrote) {
        one.Edit("A").SetText("a1");
        one.keeper.SaveToFile2(kFile);
        one.Edit("A").SetText("a0");
      }
      one.keeper.SaveToFile2(kFile);
      ASSERT_EQ(ReadBytes(kFile), Utf8File(start));
      one.keeper.SaveToFile2(kFile);  // settled: nothing to write
      ASSERT_EQ(ReadBytes(kFile), Utf8File(start));

      RewriteInPlace(Utf8File(c.theirs));
      one.keeper.SaveToFile2(kFile);
      EXPECT_EQ(ReadBytes(kFile), Utf8File(c.expected));
      EXPECT_EQ(fs::exists(std::string(kFile) + ".bak"), c.damaged);
      EXPECT_EQ(one.report.notes.empty(), !c.damaged);
      // The file as this save left it is settled in turn.
      one.keeper.SaveToFile2(kFile);
      EXPECT_EQ(ReadBytes(kFile), Utf8File(c.expected));
      EXPECT_THAT(one.report.notes, ElementsAre());
    }
  }
}

// An edit box whose state is kept out of the file while it is locked, with
// a reason that names its text's size: a kind whose outcome and reason
// change with the control.
class LockableEdit : public MemoryEdit {
 public:
  using MemoryEdit::MemoryEdit;
  bool locked = false;
};

class LockableEditKind : public KindAdapter {
 public:
  std::string_view KindName() const override { return "lockable edit box"; }
  bool Matches(const Component& component) const override {
    return dynamic_cast<const LockableEdit*>(&component) != nullptr;
  }
  KindResult Capture(const Component& component, FieldList& fields) const override {
    const auto& edit = dynamic_cast<const LockableEdit&>(component);
    if (edit.locked) {
      return KindResult::Skipped("locked, " + std::to_string(edit.Text().size()) + " characters");
    }
    fields.Append(edit.Text());
    return KindResult::Written();
  }
  KindResult Apply(Component& component, const FieldList& fields) const override {
    if (fields.Count() > 0) dynamic_cast<LockableEdit&>(component).SetText(fields[0]);
    return KindResult::Restored();
  }
};

// A form whose last controls can be taken away.
class ShrinkingForm : public ComponentOwner {
 public:
  int ComponentCount() const override { return form.ComponentCount() - removed; }
  Component* Components(int index) const override { return form.Components(index); }
  template <class T>
  T& Get(std::string_view name) const {
    return form.Get<T>(name);
  }

  MemoryForm form;
  int removed = 0;  // how many of the last controls are gone
};

// A save that follows one that found the file holding its bytes compares
// the form with what that save captured instead of capturing it anew; any
// change of the form must still come out as a save without that record
// writes it: the same bytes, the same report. Both when the save merges
// and when it writes this form's entries alone (a control gone then takes
// its entry with it).
TEST_F(PolicyTest, AChangeAfterASaveThatWroteNothingIsSavedAsAnyChange) {
  const KindTable kinds =
      KindTable(KindTable::Classic()).AddFirst(std::make_shared<LockableEditKind>());
  using testing::MemoryCheckBox;
  using testing::MemoryListBox;
  using testing::MemoryPageControl;
  using testing::MemoryRadioGroup;
  using Change = std::function<void(ShrinkingForm&)>;
  struct Case {
    const char* what;
    Change change;
  };
  const std::vector<Case> cases = {
      {"nothing", [](ShrinkingForm&) {}},
      {"a text of the same size", [](ShrinkingForm& f) { f.Get<MemoryEdit>("A").SetText("a1"); }},
      {"a text emptied", [](ShrinkingForm& f) { f.Get<MemoryEdit>("A").SetText(""); }},
      {"a text with a line break", [](ShrinkingForm& f) { f.Get<MemoryEdit>("A").SetText("a\n"); }},
      {"items split elsewhere",
       [](ShrinkingForm& f) {
         f.Get<MemoryListBox>("L").SetItems({"a", "bc"});
       }},
      {"one item holding the delimiter",
       [](ShrinkingForm& f) { f.Get<MemoryListBox>("L").SetItems({"ab,c"}); }},
      {"an empty item more",
       [](ShrinkingForm& f) {
         f.Get<MemoryListBox>("L").SetItems({"ab", "c", ""});
       }},
      {"the selected item", [](ShrinkingForm& f) { f.Get<MemoryListBox>("L").SetItemIndex(0); }},
      {"a check box", [](ShrinkingForm& f) { f.Get<MemoryCheckBox>("K").SetChecked(true); }},
      {"the page", [](ShrinkingForm& f) { f.Get<MemoryPageControl>("P").SetActivePageIndex(2); }},
      {"a control kept out", [](ShrinkingForm& f) { f.Get<LockableEdit>("S").locked = true; }},
      {"the last control's items",
       [](ShrinkingForm& f) {
         f.Get<MemoryRadioGroup>("R").SetItems({"x", "y", "z"});
       }},
      {"the last control gone", [](ShrinkingForm& f) { f.removed = 1; }},
      {"a control added", [](ShrinkingForm& f) { f.form.Add<MemoryEdit>("Z", "z"); }},
      {"a control added that is not kept",
       [](ShrinkingForm& f) { f.form.Add<testing::MemoryOther>("Label", "TLabel"); }},
  };
  // The bytes and the report of a save of the form after change, with or
  // without the record of a save that wrote nothing; before changes the
  // form first.
  KeeperPolicy policy = KeeperPolicy::Library();
  const auto save_after = [&](const Change& change, bool after_unchanged_save,
                              const Change& before) {
    fs::remove(kFile);
    ShrinkingForm form;
    form.form.Add<MemoryEdit>("A", "a0");
    form.form.Add<MemoryListBox>("L", std::vector<std::string>{"ab", "c"});
    form.form.Add<MemoryCheckBox>("K");
    form.form.Add<MemoryPageControl>("P", 3, 1);
    form.form.Add<LockableEdit>("S", "s0");
    form.form.Add<MemoryRadioGroup>("R", std::vector<std::string>{"x", "y"});
    before(form);
    TUserConfig keeper(form, kinds);
    KeeperReport report;
    keeper.SetReport(&report);
    keeper.SetPolicy(policy);
    keeper.SaveToFile2(kFile);
    if (after_unchanged_save) {
      keeper.SaveToFile2(kFile);  // finds its bytes: writes nothing
    } else {
      keeper.SetPolicy(policy);  // forgets the save it settled
    }
    change(form);
    keeper.SaveToFile2(kFile);
    std::vector<std::string> reported;
    for (const ControlReport& control : report.controls) {
      reported.push_back(control.name + " " + control.kind + " " +
                         std::to_string(static_cast<int>(control.outcome)) + " " + control.reason);
    }
    return std::make_pair(ReadBytes(kFile), reported);
  };
  const Change as_built = [](ShrinkingForm&) {};
  const Change locked = [](ShrinkingForm& f) { f.Get<LockableEdit>("S").locked = true; };
  const Change unlock = [](ShrinkingForm& f) { f.Get<LockableEdit>("S").locked = false; };
  for (const bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merging" : "not merging");
    policy.merge_on_save = merge;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(save_after(c.change, true, as_built), save_after(c.change, false, as_built));
      // The same from a form with a control kept out.
      EXPECT_EQ(save_after(c.change, true, locked), save_after(c.change, false, locked));
    }
    // A control kept out that is kept again.
    EXPECT_EQ(save_after(unlock, true, locked), save_after(unlock, false, locked));
    // A change does write.
    EXPECT_NE(save_after(cases[1].change, true, as_built).first,
              save_after(cases[0].change, true, as_built).first);
  }
}

// Two instances in one process, each with a handle of its own (another
// instance's lock is the system's, so threads show it as processes do, also
// under wine): a save waits while the other holds the file, then merges.
TEST_F(PolicyTest, ASaveWaitsWhileAnotherInstanceHoldsTheFileAndKeepsItsChange) {
  Instance one;
  Instance two;
  one.keeper.SaveToFile2(kFile);
  one.keeper.LoadFromFile2(kFile);
  two.keeper.LoadFromFile2(kFile);
  std::promise<void> holding;
  std::atomic<bool> one_done{false};
  // The save filter runs under the save's hold on the file.
  one.keeper.SetSaveFilter([&](EntryList&) {
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    one_done = true;
  });
  one.Edit("A").SetText("a1");
  two.Edit("B").SetText("b2");
  std::thread first([&] { one.keeper.SaveToFile2(kFile); });
  holding.get_future().wait();
  two.keeper.SaveToFile2(kFile);
  EXPECT_TRUE(one_done) << "the second save did not wait for the first";
  first.join();
  EXPECT_EQ(ReadBytes(kFile), Utf8File({"A=a1", "B=b2", "C=c0"}));
}

// Renames the entry OLD to A, as a migration would.
void RenameOldToA(EntryList& entries) {
  EntryList renamed;
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string name(entries.NameAt(i));
    renamed.Append((name == "OLD" ? std::string("A") : name) + "=" +
                   std::string(entries.ValueAt(i)));
  }
  entries = renamed;
}

TEST_F(PolicyTest, TheFiltersSeeTheEntriesReadAndTheEntriesWritten) {
  WriteBytes(kFile, Utf8File({"OLD=migrated", "X=unknown"}));
  Instance one;
  std::vector<std::string> calls;
  one.keeper.SetLoadFilter([&](EntryList& entries, KeeperReport* report) {
    calls.push_back("load " + std::to_string(entries.Count()));
    EXPECT_EQ(report, &one.report);
    RenameOldToA(entries);
  });
  one.keeper.SetSaveFilter([&](EntryList& entries) {
    calls.push_back("save " + std::to_string(entries.Count()));
    entries.SetValue("VERSION", "3");
  });
  one.keeper.LoadFromFile2(kFile);
  EXPECT_EQ(one.Edit("A").Text(), "migrated") << "the filter runs before the entries are applied";

  // Another instance of the old version writes OLD again: the merge read is
  // filtered too, so it arrives as A (changed there, kept).
  WriteBytes(kFile, Utf8File({"OLD=there", "X=unknown"}));
  one.keeper.SaveToFile2(kFile);
  EXPECT_THAT(FileLines(), ElementsAre("A=there", "X=unknown", "B=b0", "C=c0", "VERSION=3"));
  EXPECT_THAT(calls, ElementsAre("load 2", "load 2", "save 4"));
}

}  // namespace
}  // namespace formkeeper
