// SPDX-License-Identifier: MIT
// Fuzz target for the keeper reading a damaged state file into the main
// window: the input is written as the state file (in a folder made once per
// process), loaded into a fresh in-memory main window and saved again.
// Properties: nothing throws or crashes; the load's report names the 19 kept
// controls in creation order, says "no entry" exactly for those the file
// gives no fields, and lists as unknown exactly the file's other names, each
// once; the saved file holds exactly the 19 kept controls' entries in
// creation order, all reported written; and loading that file into another
// fresh window and saving gives the same bytes (what the keeper writes, it
// reads back unchanged). The same bytes read by a library form (lenient,
// merging): a merging save into the file itself keeps every entry that names
// no kept control, copies a file that did not read cleanly to "<file>.bak"
// byte for byte, writes valid UTF-8, and saving again changes nothing; a
// change after that save is saved as by a keeper that forgot it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "formkeeper/keeper_policy.h"
#include "formkeeper/user_config.h"
#include "fuzz_check.h"
#include "memory_form.h"
#include "scratch_folder.h"

namespace formkeeper::fuzz {

namespace {

const ScratchFolder& Scratch() {
  static const ScratchFolder folder("fuzz_keeper_load");
  return folder;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  FUZZ_CHECK(out.good());
}

const std::vector<std::string> kKeptNames = {
    "PAGECONTROLA", "EDIT1",        "RADIOGROUP1",  "CHECKBOX1",    "LISTBOX1",
    "COMBOBOX1",    "PAGECONTROL1", "PAGECONTROL2", "PAGECONTROL3", "EDIT4",
    "PAGECONTROL4", "COMBOBOX2",    "LISTBOX2",     "EDIT2",        "PAGECONTROL5",
    "EDIT3",        "EDIT5",        "EDIT6",        "CHECKBOX2"};

// The report of a load of bytes, against the entries the bytes hold.
void CheckLoadReport(const KeeperReport& report, std::string_view bytes) {
  EntryList entries;
  entries.LoadFromBytes(bytes, DefaultCodePage());
  FUZZ_CHECK(report.controls.size() == kKeptNames.size());
  EntryList kept;  // the kept controls' names, to compare names as the keeper does
  for (size_t i = 0; i < report.controls.size(); ++i) {
    const ControlReport& control = report.controls[i];
    FUZZ_CHECK(UpperCaseName(control.name) == kKeptNames[i]);
    kept.AppendEntry(control.name, "1");
    const int line = entries.IndexOf(control.name);
    const bool has_fields = line >= 0 && !SplitFields(entries.ValueAt(line), ';').empty();
    FUZZ_CHECK((control.outcome == ControlOutcome::kNoEntry) == !has_fields);
    FUZZ_CHECK(control.outcome == ControlOutcome::kNoEntry ||
               control.outcome == ControlOutcome::kRestored ||
               (control.outcome == ControlOutcome::kRejected && !control.reason.empty()));
  }
  // Every name of the file, counted once: a kept control's or unknown.
  size_t names = 0;
  size_t known = 0;
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string_view name = entries.NameAt(i);
    if (name.empty() || entries.IndexOf(name) != i) continue;
    ++names;
    if (kept.IndexOf(name) >= 0) ++known;
  }
  FUZZ_CHECK(report.unknown_entries.size() == names - known);
  for (const std::string& name : report.unknown_entries) {
    FUZZ_CHECK(kept.IndexOf(name) < 0);
    FUZZ_CHECK(entries.IndexOf(name) >= 0);
  }
}

// A library form over the same bytes: a lenient load, one control changed,
// and a merging save into the damaged file itself.
void CheckLibraryMerge(const uint8_t* data, size_t size) {
  const std::string file = Scratch().File("library.txt");
  const std::string bak = file + ".bak";
  std::remove(bak.c_str());
  WriteAll(file, data, size);
  EntryList before;
  LoadStateFile(file, before, KeeperPolicy::Library());

  auto form = testing::BuildMainWindow();
  TUserConfig keeper(*form);
  keeper.SetPolicy(KeeperPolicy::Library());
  KeeperReport report;
  keeper.SetReport(&report);
  keeper.LoadFromFile2(file);
  // The file's entry may give this very text already: then it is no change
  // here.
  const bool changed_here = form->Get<testing::MemoryEdit>("Edit1").Text() != "changed here";
  form->Get<testing::MemoryEdit>("Edit1").SetText("changed here");
  keeper.SaveToFile2(file);
  const std::string merged = ReadAll(file);
  FUZZ_CHECK(merged.empty() || IsValidUtf8(merged));

  EntryList after;
  after.LoadFromBytes(merged, "UTF-8");
  FUZZ_CHECK(after.Value("EDIT1") ==
             (changed_here ? std::string_view("\"changed here\"") : before.Value("EDIT1")));
  EntryList kept;
  for (const std::string& name : kKeptNames) kept.AppendEntry(name, "1");
  for (int i = 0; i < before.Count(); ++i) {
    const std::string_view name = before.NameAt(i);
    if (name.empty() || before.IndexOf(name) != i || kept.IndexOf(name) >= 0) continue;
    FUZZ_CHECK(after.IndexOf(name) >= 0);
  }
  // A copy only of a file that did not read cleanly, and then its bytes.
  const std::string copy = ReadAll(bak);
  FUZZ_CHECK(copy.empty() || copy == std::string(reinterpret_cast<const char*>(data), size));

  keeper.SaveToFile2(file);
  FUZZ_CHECK(ReadAll(file) == merged);

  // That save found the file unchanged and wrote nothing; the next compares
  // the form with what it captured. A change then is saved exactly as by a
  // keeper that forgot that save (a copy, its policy set again), into a copy
  // of the file.
  const std::string twin_file = Scratch().File("library_twin.txt");
  WriteAll(twin_file, reinterpret_cast<const uint8_t*>(merged.data()), merged.size());
  TUserConfig twin(keeper);
  twin.SetPolicy(KeeperPolicy::Library());
  form->Get<testing::MemoryEdit>("Edit1").SetText(
      std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 12)));
  keeper.SaveToFile2(file);
  twin.SaveToFile2(twin_file);
  FUZZ_CHECK(ReadAll(file) == ReadAll(twin_file));
}

}  // namespace

int KeeperLoadTarget(const uint8_t* data, size_t size) {
  const std::string input = Scratch().File("input.txt");
  const std::string saved = Scratch().File("saved.txt");
  WriteAll(input, data, size);

  auto form = testing::BuildMainWindow();
  int clicks = 0;
  form->Get<testing::MemoryCheckBox>("CheckBox2").OnClick = [&] { ++clicks; };
  TUserConfig keeper(*form);
  KeeperReport report;
  keeper.SetReport(&report);
  keeper.LoadFromFile2(input);
  FUZZ_CHECK(clicks <= 1);
  CheckLoadReport(report, std::string_view(reinterpret_cast<const char*>(data), size));
  keeper.SaveToFile2(saved);
  const std::string first = ReadAll(saved);
  FUZZ_CHECK(report.controls.size() == kKeptNames.size());
  for (const ControlReport& control : report.controls) {
    FUZZ_CHECK(control.outcome == ControlOutcome::kWritten);
  }

  EntryList entries;
  entries.LoadFromBytes(first, DefaultCodePage());
  FUZZ_CHECK(entries.Count() == static_cast<int>(kKeptNames.size()));
  for (int i = 0; i < entries.Count(); ++i) {
    FUZZ_CHECK(entries[i].starts_with(kKeptNames[static_cast<size_t>(i)] + "="));
  }

  auto again = testing::BuildMainWindow();
  TUserConfig(*again).LoadFromFile2(saved);
  TUserConfig(*again).SaveToFile2(saved);
  FUZZ_CHECK(ReadAll(saved) == first);

  CheckLibraryMerge(data, size);
  return 0;
}

}  // namespace formkeeper::fuzz

FORMKEEPER_FUZZ_ENTRY(KeeperLoadTarget)
