// SPDX-License-Identifier: MIT
// Tests of the keeper against the in-memory main window: the exact bytes it
// writes, what each entry does to its control when read back, the order in
// which controls are applied, how classes are recognised, and that file
// errors leave both the form and the previous file alone.
#ifndef _WIN32
#include <unistd.h>  // symlink, lchown
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"
#include "memory_form.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using testing::BuildMainWindow;
using ::testing::ElementsAre;
using testing::MemoryCheckBox;
using testing::MemoryComboBox;
using testing::MemoryEdit;
using testing::MemoryForm;
using testing::MemoryListBox;
using testing::MemoryOther;
using testing::MemoryPageControl;
using testing::MemoryRadioGroup;
using testing::Snapshot;

namespace fs = std::filesystem;

constexpr char kFileName[] = "WXYZ.TXT";

// The main window closed untouched, in creation order.
const std::vector<std::string>& kUntouchedLines = test::UntouchedStateLines();

using test::ReadBytes;
using test::StateFileBytes;
using test::WriteBytes;

// Every test runs in its own empty folder and uses the relative file name,
// as the program does.
class KeeperTest : public test::InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    dir_ = Folder();
  }

  void Save(MemoryForm& form) { TUserConfig(form).SaveToFile2(kFileName); }
  void Load(MemoryForm& form) { TUserConfig(form).LoadFromFile2(kFileName); }
  // Save, with what the keeper reports of it.
  KeeperReport SaveReporting(MemoryForm& form) {
    KeeperReport report;
    TUserConfig keeper(form);
    keeper.SetReport(&report);
    keeper.SaveToFile2(kFileName);
    return report;
  }

  fs::path dir_;
  std::unique_ptr<MemoryForm> form_ = BuildMainWindow();
};

// ---------------------------------------------------------------------------
// Writing

TEST_F(KeeperTest, UntouchedMainWindowWritesItsNineteenEntries) {
  Save(*form_);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes(kUntouchedLines));
  // Without a mark (any code page but UTF-8: Windows' 1252 and 950) the file
  // is byte for byte the one every build writes.
  if (!IsUtf8CodePage(DefaultCodePage())) {
    EXPECT_EQ(ReadBytes(kFileName), ReadBytes(test::DataFile("untouched_state.txt")));
  }
}

// tests/data/edited_state_utf8.txt is what the Linux build writes under a
// UTF-8 locale for a window edited with text from several scripts (with the
// byte-order mark). Every build reads it back to the same window, whatever
// its own code page.
TEST_F(KeeperTest, StateFileWrittenUnderUtf8ReadsTheSameEverywhere) {
  form_->Get<MemoryEdit>("Edit1").SetText("\xE6\x95\xB8\xE9\x87\x8F caf\xC3\xA9 \xE2\x82\xAC");
  form_->Get<MemoryEdit>("Edit2").SetText(
      "Gr\xC3\xB6\xC3\x9F"
      "e \xCE\xA3\xCF\x83 \xD0\x96");
  form_->Get<MemoryListBox>("ListBox2")
      .SetItems({"\xC4\x81", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1,\"x\""});
  form_->Get<MemoryListBox>("ListBox2").SetItemIndex(1);
  const fs::path written_by_linux = test::DataFile("edited_state_utf8.txt");
  if (IsUtf8CodePage(DefaultCodePage())) {
    Save(*form_);
    EXPECT_EQ(ReadBytes(kFileName), ReadBytes(written_by_linux));
  }

  fs::copy_file(written_by_linux, kFileName, fs::copy_options::overwrite_existing);
  auto fresh = BuildMainWindow();
  Load(*fresh);
  EXPECT_EQ(Snapshot(*fresh), Snapshot(*form_));
}

TEST_F(KeeperTest, SavingTwiceAndSavingWhatWasLoadedGiveTheSameBytes) {
  form_->Get<MemoryEdit>("Edit1").SetText("two  words, \"quoted\"");
  form_->Get<MemoryListBox>("ListBox2").SetItems({"", "x;y", " lead", "trail "});
  form_->Get<MemoryListBox>("ListBox2").SetItemIndex(2);
  form_->Get<MemoryCheckBox>("CheckBox1").SetChecked(true);
  form_->Get<MemoryPageControl>("PageControl5").SetActivePageIndex(0);
  Save(*form_);
  const std::string first = ReadBytes(kFileName);
  Save(*form_);
  EXPECT_EQ(ReadBytes(kFileName), first);

  auto fresh = BuildMainWindow();
  Load(*fresh);
  EXPECT_EQ(Snapshot(*fresh), Snapshot(*form_));
  Save(*fresh);
  EXPECT_EQ(ReadBytes(kFileName), first);
}

TEST_F(KeeperTest, FormWithoutKeptControlsDeletesTheFileAndWritesNothing) {
  MemoryForm form;
  form.Add<MemoryOther>("Label1", "TLabel");
  form.Add<MemoryOther>("Panel1", "TPanel");
  form.Add<MemoryOther>("Button1", "TButton");
  WriteBytes(kFileName, StateFileBytes(kUntouchedLines));

  Save(form);
  EXPECT_FALSE(fs::exists(kFileName));
  Save(form);  // nothing to delete is no error
  EXPECT_TRUE(fs::is_empty(dir_)) << "no file of any name is left behind";
}

// Names are written with ASCII letters upper-cased and nothing else changed;
// two components whose names differ only in case share one line, which the
// later one replaces in place.
TEST_F(KeeperTest, NamesAreWrittenWithAsciiLettersUpperCased) {
  MemoryForm form;
  form.Add<MemoryEdit>("eDit1", "x");
  form.Add<MemoryEdit>("Größe_2", "y");
  form.Add<MemoryCheckBox>("EDIT1", true);
  Save(form);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"EDIT1=1", "GRößE_2=y"}));
}

// An entry that could not stand in the file: a CR, LF or NUL in the value
// would cut the file's lines (NUL: the rest of the file) on reading; a "="
// in the name would end the entry's name early (so the value came back
// under another name), and a line break in it would start a line of its own
// (which a load would take for another control's entry). Such a control is
// skipped and reported; every other control is written as usual.
TEST_F(KeeperTest, ControlWhoseEntryCannotStandIsSkippedAndReported) {
  const struct {
    std::string name;
    std::string text;
    const char* reason;
  } bad[] = {
      {"Edit2", "a\nb", "its text holds a line break"},
      {"Edit3", "a\rb", "its text holds a line break"},
      {"Edit4", std::string("a\0b", 3), "its text holds a line break"},
      {"p=q", "t=evil", "its name holds"},
      {"x\nEdit9", "t=evil", "its name holds"},
      {"x\rEdit9", "t=evil", "its name holds"},
      {std::string("x\0Edit9", 7), "t=evil", "its name holds"},
  };
  MemoryForm form;
  form.Add<MemoryEdit>("Edit1", "before");
  for (const auto& b : bad) form.Add<MemoryEdit>(b.name, b.text);
  form.Add<MemoryEdit>("Edit5", "after");
  const KeeperReport report = SaveReporting(form);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"EDIT1=before", "EDIT5=after"}));
  ASSERT_EQ(report.controls.size(), std::size(bad) + 2);
  for (size_t i = 0; i < std::size(bad); ++i) {
    const ControlReport& control = report.controls[i + 1];
    EXPECT_EQ(control.outcome, ControlOutcome::kSkipped) << test::Hex(bad[i].name);
    EXPECT_THAT(control.reason, ::testing::HasSubstr(bad[i].reason)) << test::Hex(bad[i].name);
  }
  EXPECT_EQ(report.controls.back().outcome, ControlOutcome::kWritten);
}

// Of controls whose names are the same ignoring case, the last one's entry is
// the one written (in the place of the first); each control whose entry was
// replaced is reported as skipped, naming the control that replaced it, so
// the report does not claim a value was kept that is not in the file.
TEST_F(KeeperTest, ControlWhoseEntryALaterOneReplacesIsReportedSkipped) {
  MemoryForm form;
  form.Add<MemoryEdit>("dup", "first");
  form.Add<MemoryEdit>("Other", "o");
  form.Add<MemoryEdit>("DUP", "second");
  form.Add<MemoryEdit>("Unique", "");
  form.Add<MemoryCheckBox>("dUp", true);
  const KeeperReport report = SaveReporting(form);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"DUP=1", "OTHER=o", "UNIQUE=\"\""}));
  struct Expected {
    const char* name;
    ControlOutcome outcome;
    const char* reason;
  };
  const Expected expected[] = {
      {"dup", ControlOutcome::kSkipped,
       "its entry was replaced by that of DUP, whose name is the same ignoring case"},
      {"Other", ControlOutcome::kWritten, ""},
      {"DUP", ControlOutcome::kSkipped,
       "its entry was replaced by that of dUp, whose name is the same ignoring case"},
      {"Unique", ControlOutcome::kWritten, ""},
      {"dUp", ControlOutcome::kWritten, ""},
  };
  ASSERT_EQ(report.controls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(report.controls[i].name, expected[i].name) << i;
    EXPECT_EQ(report.controls[i].outcome, expected[i].outcome) << expected[i].name;
    EXPECT_EQ(report.controls[i].reason, expected[i].reason) << expected[i].name;
  }
}

// A report kept from one operation to the next holds only what the last one
// did: no control, reason or unknown entry of an earlier one stays behind,
// and a load that finds no file reports nothing.
TEST_F(KeeperTest, EachOperationReplacesTheReport) {
  MemoryForm large;
  large.Add<MemoryEdit>("Edit1", "before");
  large.Add<MemoryEdit>("Edit2", "a\nb");
  large.Add<MemoryEdit>("Edit3", "a\rb");
  large.Add<MemoryEdit>("Edit4", "x");
  MemoryForm small;
  small.Add<MemoryEdit>("Edit2", "kept");
  small.Add<MemoryEdit>("Other", "kept");
  KeeperReport report;
  TUserConfig saver(large);
  saver.SetReport(&report);
  saver.SaveToFile2(kFileName);
  ASSERT_EQ(report.controls.size(), 4u);

  TUserConfig loader(small);
  loader.SetReport(&report);
  loader.LoadFromFile2(kFileName);
  ASSERT_EQ(report.controls.size(), 2u);
  for (const ControlReport& control : report.controls) {
    EXPECT_EQ(control.kind, "edit box") << control.name;
    EXPECT_EQ(control.outcome, ControlOutcome::kNoEntry) << control.name;
    EXPECT_EQ(control.reason, "") << control.name;
  }
  EXPECT_EQ(report.controls[0].name, "Edit2");
  EXPECT_EQ(report.controls[1].name, "Other");
  EXPECT_THAT(report.unknown_entries, ::testing::ElementsAre("EDIT1", "EDIT4"));

  saver.SaveToFile2(kFileName);
  ASSERT_EQ(report.controls.size(), 4u);
  EXPECT_THAT(report.unknown_entries, ::testing::IsEmpty());
  EXPECT_EQ(report.controls[1].outcome, ControlOutcome::kSkipped);

  fs::remove(kFileName);
  loader.LoadFromFile2(kFileName);
  EXPECT_THAT(report.controls, ::testing::IsEmpty());
  EXPECT_THAT(report.unknown_entries, ::testing::IsEmpty());
}

// The keeper asks the form to bring its list of components up to date once
// at the start of each operation, before listing them.
TEST_F(KeeperTest, EachOperationRefreshesTheFormFirst) {
  class GrowingForm : public MemoryForm {
   public:
    void Refresh() override { Add<MemoryEdit>("Edit" + std::to_string(++refreshes), "x"); }
    int refreshes = 0;
  } form;
  Save(form);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"EDIT1=x"}));
  Load(form);
  Save(form);
  EXPECT_EQ(form.refreshes, 3);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"EDIT1=x", "EDIT2=x", "EDIT3=x"}));
}

// ---------------------------------------------------------------------------
// Edits of the main window, both ways: the edited state writes the untouched
// file with exactly the one entry replaced, and that file read into a fresh
// window gives the edited state again.

struct EditCase {
  const char* label;
  std::function<void(MemoryForm&)> edit;
  const char* entry;  // the line that replaces the control's line
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.label << " -> " << c.entry; }

class KeeperEditTest : public KeeperTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(KeeperEditTest, WritesTheEntryAndReadsItBack) {
  const EditCase& c = GetParam();
  c.edit(*form_);
  Save(*form_);

  std::vector<std::string> expected = kUntouchedLines;
  const std::string name = std::string(c.entry).substr(0, std::string(c.entry).find('='));
  for (auto& line : expected) {
    if (line.compare(0, name.size() + 1, name + "=") == 0) line = c.entry;
  }
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes(expected));

  auto fresh = BuildMainWindow();
  Load(*fresh);
  EXPECT_EQ(Snapshot(*fresh), Snapshot(*form_));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, KeeperEditTest,
    ::testing::Values(
        EditCase{"Edit1 text with comma and blank",
                 [](MemoryForm& f) { f.Get<MemoryEdit>("Edit1").SetText("Hello, world"); },
                 "EDIT1=\"Hello, world\""},
        EditCase{"Edit3 text with semicolon",
                 [](MemoryForm& f) { f.Get<MemoryEdit>("Edit3").SetText("a;b"); }, "EDIT3=\"a;b\""},
        EditCase{"Edit5 empty", [](MemoryForm& f) { f.Get<MemoryEdit>("Edit5").SetText(""); },
                 "EDIT5=\"\""},
        EditCase{"Edit1 text with equals sign",
                 [](MemoryForm& f) { f.Get<MemoryEdit>("Edit1").SetText("a=b"); }, "EDIT1=a=b"},
        EditCase{"RadioGroup1 third button",
                 [](MemoryForm& f) { f.Get<MemoryRadioGroup>("RadioGroup1").SetItemIndex(2); },
                 "RADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;2"},
        EditCase{"CheckBox2 checked",
                 [](MemoryForm& f) { f.Get<MemoryCheckBox>("CheckBox2").SetChecked(true); },
                 "CHECKBOX2=1"},
        EditCase{"ListBox1 items with blank and quotes, fourth selected",
                 [](MemoryForm& f) {
                   auto& list = f.Get<MemoryListBox>("ListBox1");
                   list.SetItems({"1", "2", "3 4", "say \"hi\""});
                   list.SetItemIndex(3);
                 },
                 R"(LISTBOX1="1,2,""3 4"",""say """"hi""""""";3)"},
        EditCase{"ListBox1 without items",
                 [](MemoryForm& f) { f.Get<MemoryListBox>("ListBox1").SetItems({}); },
                 "LISTBOX1=;-1"},
        EditCase{"ComboBox1 second item selected",
                 [](MemoryForm& f) { f.Get<MemoryComboBox>("ComboBox1").SetItemIndex(1); },
                 "COMBOBOX1=A,B,C,D,E,F;1"},
        EditCase{
            "PageControlA first page",
            [](MemoryForm& f) { f.Get<MemoryPageControl>("PageControlA").SetActivePageIndex(0); },
            "PAGECONTROLA=0"}));

// ---------------------------------------------------------------------------
// Reading entries the keeper would never write. Each case prepares the
// window (before), loads the file, and compares the whole window with a
// window that got the expected change directly, so any collateral change
// shows up too.

struct LoadCase {
  const char* label;
  std::string file;  // without a byte-order mark: the default code page reads it
  std::function<void(MemoryForm&)> before;
  std::function<void(MemoryForm&)> expected_change;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.label << ", file:\n" << ::testing::PrintToString(c.file);
}

void NoChange(MemoryForm&) {}

class KeeperLoadTest : public KeeperTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(KeeperLoadTest, AppliesTheEntryAsTheControlsDo) {
  const LoadCase& c = GetParam();
  c.before(*form_);
  auto expected = BuildMainWindow();
  c.before(*expected);
  c.expected_change(*expected);

  WriteBytes(kFileName, c.file);
  Load(*form_);
  EXPECT_EQ(Snapshot(*form_), Snapshot(*expected));
}

auto Edit(const char* name, const char* text) {
  return [=](MemoryForm& f) { f.Get<MemoryEdit>(name).SetText(text); };
}
auto Check(const char* name, bool checked) {
  return [=](MemoryForm& f) { f.Get<MemoryCheckBox>(name).SetChecked(checked); };
}
template <class View>
auto Select(const char* name, int index) {
  return [=](MemoryForm& f) { f.Get<View>(name).SetItemIndex(index); };
}
template <class View>
auto Items(const char* name, std::vector<std::string> items, int index) {
  return [=](MemoryForm& f) {
    f.Get<View>(name).SetItems(items);
    f.Get<View>(name).SetItemIndex(index);
  };
}
auto Page(const char* name, int index) {
  return [=](MemoryForm& f) { f.Get<MemoryPageControl>(name).SetActivePageIndex(index); };
}

INSTANTIATE_TEST_SUITE_P(
    ListControls, KeeperLoadTest,
    ::testing::Values(
        LoadCase{"empty item list empties a list box with a selection", "LISTBOX1=;-1\r\n",
                 Select<MemoryListBox>("ListBox1", 3), Items<MemoryListBox>("ListBox1", {}, -1)},
        LoadCase{"list box index beyond its items selects nothing", "LISTBOX1=a,b;5\r\n", NoChange,
                 Items<MemoryListBox>("ListBox1", {"a", "b"}, -1)},
        LoadCase{"list box without index field keeps nothing selected", "LISTBOX1=x,y\r\n",
                 Select<MemoryListBox>("ListBox1", 1),
                 Items<MemoryListBox>("ListBox1", {"x", "y"}, -1)},
        LoadCase{"list box index that does not parse selects nothing", "LISTBOX1=x,y;one\r\n",
                 Select<MemoryListBox>("ListBox1", 1),
                 Items<MemoryListBox>("ListBox1", {"x", "y"}, -1)},
        LoadCase{"quoted item list with blanks and quotes",
                 "LISTBOX2=\"1,2,\"\"3 4\"\",\"\"say \"\"\"\"hi\"\"\"\"\"\"\";3\r\n", NoChange,
                 Items<MemoryListBox>("ListBox2", {"1", "2", "3 4", "say \"hi\""}, 3)},
        LoadCase{"combo box index shows the item in the edit part", "COMBOBOX1=P,Q;1\r\n", NoChange,
                 Items<MemoryComboBox>("ComboBox1", {"P", "Q"}, 1)},
        LoadCase{"combo box without index field keeps its edit text", "COMBOBOX1=P,Q\r\n",
                 Select<MemoryComboBox>("ComboBox1", 2),
                 [](MemoryForm& f) {
                   f.Get<MemoryComboBox>("ComboBox1").SetItems({"P", "Q"});
                   ASSERT_EQ(f.Get<MemoryComboBox>("ComboBox1").EditText(), "C");
                 }},
        LoadCase{"combo box index -1 right after its items keeps its edit text",
                 "COMBOBOX2=P,Q;-1\r\n", NoChange,
                 [](MemoryForm& f) {
                   f.Get<MemoryComboBox>("ComboBox2").SetItems({"P", "Q"});
                 }},
        LoadCase{"radio group index 99 selects the last button", "RADIOGROUP1=AAA,BBB,CCC;99\r\n",
                 NoChange, Items<MemoryRadioGroup>("RadioGroup1", {"AAA", "BBB", "CCC"}, 2)},
        LoadCase{"radio group index -5 selects none",
                 "RADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;-5\r\n",
                 Select<MemoryRadioGroup>("RadioGroup1", 4),
                 Select<MemoryRadioGroup>("RadioGroup1", -1)},
        LoadCase{"radio group without index field keeps its position, clamped",
                 "RADIOGROUP1=X,Y\r\n", Select<MemoryRadioGroup>("RadioGroup1", 5),
                 [](MemoryForm& f) {
                   f.Get<MemoryRadioGroup>("RadioGroup1").SetItems({"X", "Y"});
                   ASSERT_EQ(f.Get<MemoryRadioGroup>("RadioGroup1").ItemIndex(), 1);
                 }},
        LoadCase{"radio group with an empty item list has no buttons", "RADIOGROUP1=\"\";3\r\n",
                 Select<MemoryRadioGroup>("RadioGroup1", 5),
                 Items<MemoryRadioGroup>("RadioGroup1", {}, -1)}));

INSTANTIATE_TEST_SUITE_P(
    PagesAndCheckBoxes, KeeperLoadTest,
    ::testing::Values(LoadCase{"page index beyond the pages leaves none active",
                               "PAGECONTROLA=3\r\n", NoChange, Page("PageControlA", -1)},
                      LoadCase{"non-numeric page index leaves none active", "PAGECONTROLA=abc\r\n",
                               NoChange, Page("PageControlA", -1)},
                      LoadCase{"page control without pages stays without an active page",
                               "PAGECONTROL2=0\r\nPAGECONTROL4=$0\r\n", NoChange, NoChange},
                      LoadCase{"page index read as integer with blanks", "PAGECONTROL5=\" 0 \"\r\n",
                               NoChange, Page("PageControl5", 0)},
                      LoadCase{"check box field 1 with blanks around it", "CHECKBOX1= 1 \r\n",
                               NoChange, Check("CheckBox1", true)},
                      LoadCase{"check box quoted field 1 with blanks inside",
                               "CHECKBOX1=\" 1 \"\r\n", NoChange, Check("CheckBox1", true)},
                      LoadCase{"check box 01 unchecks", "CHECKBOX1=01\r\n",
                               Check("CheckBox1", true), Check("CheckBox1", false)},
                      LoadCase{"check box true unchecks", "CHECKBOX1=true\r\n",
                               Check("CheckBox1", true), Check("CheckBox1", false)},
                      LoadCase{"check box empty field unchecks", "CHECKBOX1=\"\"\r\n",
                               Check("CheckBox1", true), Check("CheckBox1", false)},
                      LoadCase{"check box empty value leaves the box", "CHECKBOX1=\r\n",
                               Check("CheckBox1", true), NoChange},
                      LoadCase{"check box second field is ignored", "CHECKBOX1=1;0\r\n", NoChange,
                               Check("CheckBox1", true)}));

INSTANTIATE_TEST_SUITE_P(
    EditsAndNames, KeeperLoadTest,
    ::testing::Values(
        LoadCase{"edit text is trimmed", "EDIT1=  abc  \r\n", NoChange, Edit("Edit1", "abc")},
        LoadCase{"quoted edit text is trimmed too", "EDIT1=\"  abc  \"\r\n", NoChange,
                 Edit("Edit1", "abc")},
        LoadCase{"unquoted blank splits: only the first field is the text", "EDIT1=a b\r\n",
                 NoChange, Edit("Edit1", "a")},
        LoadCase{"blanks inside a quoted text survive", "EDIT1=\" two  words \"\r\n", NoChange,
                 Edit("Edit1", "two  words")},
        LoadCase{"empty quoted text empties the edit", "EDIT2=\"\"\r\n", NoChange,
                 Edit("Edit2", "")},
        LoadCase{"value containing equals signs is read whole", "EDIT1=a=b=c\r\n", NoChange,
                 Edit("Edit1", "a=b=c")},
        LoadCase{"names in the file in lower and mixed case match",
                 "edit1=lower\r\nCheckBox2=1\r\nlistBOX2=q;0\r\n", NoChange,
                 [](MemoryForm& f) {
                   Edit("Edit1", "lower")(f);
                   Check("CheckBox2", true)(f);
                   Items<MemoryListBox>("ListBox2", {"q"}, 0)(f);
                 }},
        LoadCase{"of two lines with one name the first is used", "EDIT1=first\r\nEDIT1=second\r\n",
                 NoChange, Edit("Edit1", "first")},
        LoadCase{"order of lines does not matter, lines ending in LF or CR",
                 "EDIT6=7\nEDIT4=four\rPAGECONTROLA=0", NoChange,
                 [](MemoryForm& f) {
                   Edit("Edit6", "7")(f);
                   Edit("Edit4", "four")(f);
                   Page("PageControlA", 0)(f);
                 }},
        LoadCase{"unknown names, components not kept and lines without = change nothing",
                 "NOSUCH=1\r\nBUTTON1=x\r\nTABSHEET1=0\r\nLABEL2=y\r\nEDIT1\r\n=EDIT1\r\n\r\n",
                 NoChange, NoChange},
        LoadCase{"empty file changes nothing", "", NoChange, NoChange},
        LoadCase{"file with an invalid UTF-8 byte after the mark reads as empty",
                 "\xEF\xBB\xBF"
                 "EDIT1=x\r\nEDIT2=\xFF\r\n",
                 NoChange, NoChange},
        LoadCase{"file in UTF-16LE with its mark",
                 std::string("\xFF\xFE"
                             "E\0D\0I\0T\0"
                             "1\0=\0\xE9\0\r\0\n\0",
                             20),
                 NoChange, Edit("Edit1", "\xC3\xA9")}));

// The keeper hands each field to its control as it stands (no clamping of
// its own), items before the index, ignores fields beyond those the kind
// has, and does not touch a control that has no entry.
class LoggingListBox : public MemoryListBox {
 public:
  LoggingListBox(std::string name, std::vector<std::string>* log)
      : MemoryListBox(std::move(name)), log_(log) {}
  void SetItems(const std::vector<std::string>& items) override {
    std::string text;
    for (const auto& item : items) text += "<" + item + ">";
    log_->push_back(Name() + ".SetItems(" + text + ")");
    MemoryListBox::SetItems(items);
  }
  void SetItemIndex(int index) override {
    log_->push_back(Name() + ".SetItemIndex(" + std::to_string(index) + ")");
    MemoryListBox::SetItemIndex(index);
  }

 private:
  std::vector<std::string>* log_;
};

class LoggingPageControl : public MemoryPageControl {
 public:
  LoggingPageControl(std::string name, std::vector<std::string>* log)
      : MemoryPageControl(std::move(name), 2), log_(log) {}
  void SetActivePageIndex(int index) override {
    log_->push_back(Name() + ".SetActivePageIndex(" + std::to_string(index) + ")");
    MemoryPageControl::SetActivePageIndex(index);
  }

 private:
  std::vector<std::string>* log_;
};

class LoggingEdit : public MemoryEdit {
 public:
  LoggingEdit(std::string name, std::vector<std::string>* log)
      : MemoryEdit(std::move(name)), log_(log) {}
  void SetText(const std::string& text) override {
    log_->push_back(Name() + ".SetText(" + text + ")");
    MemoryEdit::SetText(text);
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(KeeperTest, HandsFieldsToControlsUnchangedInComponentOrder) {
  std::vector<std::string> log;
  MemoryForm form;
  form.Add<LoggingListBox>("List", &log);
  form.Add<LoggingPageControl>("Pages", &log);
  form.Add<LoggingEdit>("Text", &log);
  form.Add<LoggingListBox>("Untouched", &log);
  form.Add<LoggingPageControl>("Empty", &log);
  form.Add<LoggingListBox>("Below", &log);
  WriteBytes(kFileName,
             "TEXT=a b c\r\nPAGES=-7;3\r\nLIST=\"\"\"x, y\"\",z\";99;extra;more\r\nEMPTY=\r\n"
             "BELOW=q;-3\r\n");
  Load(form);
  EXPECT_THAT(log, ElementsAre("List.SetItems(<x, y><z>)", "List.SetItemIndex(99)",
                               "Pages.SetActivePageIndex(-7)", "Text.SetText(a)",
                               "Below.SetItems(<q>)", "Below.SetItemIndex(-3)"));
}

TEST_F(KeeperTest, MissingFileOrFolderOfThatNameChangesNothing) {
  const std::string before = Snapshot(*form_);
  Load(*form_);
  EXPECT_EQ(Snapshot(*form_), before);
  EXPECT_FALSE(fs::exists(kFileName)) << "loading never creates the file";

  fs::create_directory(kFileName);
  Load(*form_);
  EXPECT_EQ(Snapshot(*form_), before);
}

// A file far beyond any form's state (a sparse 4 GiB file whose first bytes
// are real entries) is not read: the load fails before any control changes,
// the window keeps its design values, and the next save replaces the file as
// usual.
TEST_F(KeeperTest, AnOversizedFileIsNotReadAndTheNextSaveReplacesIt) {
  WriteBytes(kFileName, StateFileBytes({"EDIT1=changed", "CHECKBOX2=1"}));
  fs::resize_file(kFileName, std::uintmax_t{4} << 30);
  const std::string before = Snapshot(*form_);
  try {
    Load(*form_);
    FAIL() << "loading an oversized file did not throw";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + (dir_ / kFileName).string() + "\". File too large");
  }
  EXPECT_EQ(Snapshot(*form_), before);

  Save(*form_);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes(kUntouchedLines));
}

// Check boxes raise their click while loading, in component order (not file
// order), after the controls created before them have been restored and
// before those created after them.
TEST_F(KeeperTest, CheckBoxClicksAreRaisedInComponentOrder) {
  std::vector<std::string> clicks;
  auto& check1 = form_->Get<MemoryCheckBox>("CheckBox1");
  auto& check2 = form_->Get<MemoryCheckBox>("CheckBox2");
  auto& edit1 = form_->Get<MemoryEdit>("Edit1");  // created before CheckBox1
  auto& edit6 = form_->Get<MemoryEdit>("Edit6");  // created before CheckBox2
  auto& edit2 = form_->Get<MemoryEdit>("Edit2");  // created after CheckBox1
  check1.OnClick = [&] {
    clicks.push_back("CheckBox1 " + std::to_string(check1.Checked()) + " Edit1=" + edit1.Text() +
                     " Edit2=" + edit2.Text());
  };
  check2.OnClick = [&] {
    clicks.push_back("CheckBox2 " + std::to_string(check2.Checked()) + " Edit6=" + edit6.Text());
  };
  WriteBytes(kFileName, "CHECKBOX2=1\r\nEDIT6=9\r\nEDIT2=two\r\nCHECKBOX1=1\r\nEDIT1=one\r\n");

  Load(*form_);
  EXPECT_THAT(clicks, ElementsAre("CheckBox1 1 Edit1=one Edit2=Edit2", "CheckBox2 1 Edit6=9"));

  clicks.clear();
  Load(*form_);
  EXPECT_TRUE(clicks.empty()) << "a box already in the stored state is not clicked";
}

// ---------------------------------------------------------------------------
// Recognising controls by class: a derived class counts as its base, and a
// class that is two kinds at once is the first of edit, list box, combo box,
// check box, radio group, page control.

class NumberEdit : public MemoryEdit {
 public:
  using MemoryEdit::MemoryEdit;
};

class EditAndListBox : public MemoryEdit, public MemoryListBox {
 public:
  explicit EditAndListBox(const std::string& name)
      : MemoryEdit(name, "text"), MemoryListBox(name, {"L"}) {}
};
class ListBoxAndComboBox : public MemoryListBox, public MemoryComboBox {
 public:
  explicit ListBoxAndComboBox(const std::string& name)
      : MemoryListBox(name, {"L"}), MemoryComboBox(name, "edit", {"C"}) {}
};
class ComboBoxAndCheckBox : public MemoryComboBox, public MemoryCheckBox {
 public:
  explicit ComboBoxAndCheckBox(const std::string& name)
      : MemoryComboBox(name, "edit", {"C"}), MemoryCheckBox(name) {}
};
class RadioGroupAndCheckBox : public MemoryRadioGroup, public MemoryCheckBox {
 public:
  explicit RadioGroupAndCheckBox(const std::string& name)
      : MemoryRadioGroup(name, {"R"}), MemoryCheckBox(name) {}
};
class PageControlAndRadioGroup : public MemoryPageControl, public MemoryRadioGroup {
 public:
  explicit PageControlAndRadioGroup(const std::string& name)
      : MemoryPageControl(name, 3, 1), MemoryRadioGroup(name, {"R"}) {}
};

struct KindCase {
  const char* label;
  std::function<std::unique_ptr<Component>()> make;
  const char* saved;   // the entry written for the untouched component
  const char* loaded;  // an entry to read back
  std::function<std::string(const Component&)> state;  // what the read entry changed
  const char* expected_state;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

class KeeperKindTest : public KeeperTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KeeperKindTest, TheFirstMatchingKindIsKept) {
  const KindCase& c = GetParam();
  MemoryForm form;
  form.Adopt(c.make());
  Save(form);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({c.saved}));

  WriteBytes(kFileName, std::string(c.loaded) + "\r\n");
  Load(form);
  EXPECT_EQ(c.state(*form.Components(0)), c.expected_state);
}

template <class T, class Base>
std::function<std::unique_ptr<Component>()> Make() {
  return [] { return std::unique_ptr<Component>(static_cast<Base*>(new T("X"))); };
}

std::string ListState(const ItemListView& v) {
  std::string s;
  for (const auto& item : v.Items()) s += item + "|";
  return s + std::to_string(v.ItemIndex());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, KeeperKindTest,
    ::testing::Values(
        KindCase{"class derived from an edit box",
                 [] { return std::unique_ptr<Component>(new NumberEdit("X", "42")); }, "X=42",
                 "X=7", [](const Component& c) { return dynamic_cast<const EditView&>(c).Text(); },
                 "7"},
        KindCase{"edit box and list box is an edit box", Make<EditAndListBox, MemoryEdit>(),
                 "X=text", "X=a;0",
                 [](const Component& c) {
                   return dynamic_cast<const EditView&>(c).Text() + " / " +
                          ListState(dynamic_cast<const ListBoxView&>(c));
                 },
                 "a / L|-1"},
        KindCase{"list box and combo box is a list box", Make<ListBoxAndComboBox, MemoryComboBox>(),
                 "X=L;-1", "X=a,b;1",
                 [](const Component& c) {
                   return ListState(dynamic_cast<const ListBoxView&>(c)) + " / " +
                          ListState(dynamic_cast<const ComboBoxView&>(c));
                 },
                 "a|b|1 / C|-1"},
        KindCase{"combo box and check box is a combo box",
                 Make<ComboBoxAndCheckBox, MemoryCheckBox>(), "X=C;-1", "X=1;0",
                 [](const Component& c) {
                   return ListState(dynamic_cast<const ComboBoxView&>(c)) + " / " +
                          std::to_string(dynamic_cast<const CheckBoxView&>(c).Checked());
                 },
                 "1|0 / 0"},
        KindCase{"radio group and check box is a check box",
                 Make<RadioGroupAndCheckBox, MemoryRadioGroup>(), "X=0", "X=1;0",
                 [](const Component& c) {
                   return std::to_string(dynamic_cast<const CheckBoxView&>(c).Checked()) + " / " +
                          ListState(dynamic_cast<const RadioGroupView&>(c));
                 },
                 "1 / R|-1"},
        KindCase{"page control and radio group is a radio group",
                 Make<PageControlAndRadioGroup, MemoryPageControl>(), "X=R;-1", "X=0;0",
                 [](const Component& c) {
                   return ListState(dynamic_cast<const RadioGroupView&>(c)) + " / " +
                          std::to_string(dynamic_cast<const PageControlView&>(c).ActivePageIndex());
                 },
                 "0|0 / 1"}));

// An application's kind is added to a copy of a table: the copy shares the
// kinds but holds its own list of them, so the classic table, and any copy
// taken before, keep theirs.
class QuotingEditKind final : public ViewKind<EditView> {
 public:
  std::string_view KindName() const override { return "quoting edit box"; }

 protected:
  KindResult CaptureView(const EditView& edit, FieldList& fields) const override {
    fields.Append("<" + edit.Text() + ">");
    return KindResult::Written();
  }
  KindResult ApplyView(EditView& edit, const FieldList& fields) const override {
    edit.SetText(fields[0]);
    return KindResult::Restored();
  }
};

TEST_F(KeeperTest, AKindAddedToACopyOfATableLeavesTheOtherCopiesAlone) {
  KindTable custom = KindTable::Classic();
  const KindTable before = custom;
  custom.AddFirst(std::make_shared<QuotingEditKind>());
  KindTable assigned;
  assigned = custom;
  custom = before;

  MemoryForm form;
  form.Add<MemoryEdit>("E", "text");
  TUserConfig(form, assigned).SaveToFile2(kFileName);
  EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"E=<text>"}));
  for (const KindTable* table :
       std::initializer_list<const KindTable*>{&custom, &before, &KindTable::Classic()}) {
    TUserConfig(form, *table).SaveToFile2(kFileName);
    EXPECT_EQ(ReadBytes(kFileName), StateFileBytes({"E=text"}));
    EXPECT_EQ(table->Kinds().size(), 6u);
  }
  ASSERT_EQ(assigned.Kinds().size(), 7u);
  EXPECT_EQ(assigned.Kinds()[1].get(), KindTable::Classic().Kinds()[0].get());
}

// ---------------------------------------------------------------------------
// File errors: the error reaches the caller with its message, the form is
// not touched and the previous file stays as it was. Root ignores permission
// bits, so these run with the file-system identity of "nobody".

class KeeperFileErrorTest : public KeeperTest {
 protected:
  void SetUp() override {
    KeeperTest::SetUp();
    if (!test::CanActAsNobody()) {
      GTEST_SKIP() << "needs Linux and root to take another file-system identity (the Windows "
                      "faults are staged in state_file_io_test)";
    }
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
};

TEST_F(KeeperFileErrorTest, UnreadableFileStopsLoadingBeforeAnyControlChanges) {
  WriteBytes(kFileName, "EDIT1=changed\r\nCHECKBOX2=1\r\n");
  fs::permissions(kFileName, fs::perms::none);
  const std::string before = Snapshot(*form_);
  try {
    test::Unprivileged nobody;
    Load(*form_);
    FAIL() << "loading an unreadable file did not throw";
  } catch (const FileOpenError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + (dir_ / kFileName).string() + "\". Permission denied");
  }
  EXPECT_EQ(Snapshot(*form_), before);
}

#ifndef _WIN32
// A link someone else planted under the state file's name in a folder
// everyone may write: the load says why nothing was restored (also when the
// link leads nowhere) instead of skipping the file, and the save refuses it,
// so the file it points to is neither read nor replaced.
TEST_F(KeeperFileErrorTest, APlantedLinkIsReportedAndNotFollowed) {
  test::TempFolder elsewhere("keeper-private");
  const std::string victim = elsewhere.File("private.txt");
  const std::string secret = StateFileBytes({"EDIT1=secret"});
  WriteBytes(victim, secret);
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir_, fs::perms::all | fs::perms::sticky_bit);
  const std::string full = (dir_ / kFileName).string();
  for (const std::string& target : {victim, elsewhere.File("missing.txt")}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(symlink(target.c_str(), kFileName), 0);
    ASSERT_EQ(lchown(kFileName, test::kNobody, test::kNobody), 0);
    const std::string before = Snapshot(*form_);
    try {
      Load(*form_);
      ADD_FAILURE() << "loading through a planted link did not throw";
    } catch (const FileOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + full + "\". Permission denied");
    }
    EXPECT_EQ(Snapshot(*form_), before);
    try {
      Save(*form_);
      ADD_FAILURE() << "saving through a planted link did not throw";
    } catch (const FileCreateError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + full + "\". Permission denied");
    }
    EXPECT_TRUE(fs::is_symlink(kFileName));
    EXPECT_EQ(elsewhere.Entries(), std::vector<std::string>{"private.txt"});
    EXPECT_EQ(ReadBytes(victim), secret);
    fs::remove(kFileName);
  }
}

#endif

TEST_F(KeeperFileErrorTest, UnwritableFolderStopsSavingAndKeepsThePreviousFile) {
  const std::string previous = StateFileBytes({"EDIT1=previous"});
  WriteBytes(kFileName, previous);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  form_->Get<MemoryEdit>("Edit1").SetText("new");
  const std::string before = Snapshot(*form_);
  try {
    test::Unprivileged nobody;
    Save(*form_);
    FAIL() << "saving into a read-only folder did not throw";
  } catch (const FileCreateError& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("Cannot create file \"" +
                                                (dir_ / kFileName).string() + "\". "));
  }
  EXPECT_EQ(Snapshot(*form_), before);
  EXPECT_EQ(ReadBytes(kFileName), previous);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

}  // namespace
}  // namespace formkeeper
