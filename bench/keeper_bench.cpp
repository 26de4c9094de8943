// SPDX-License-Identifier: MIT
// Speed of the keeper against two references, for forms of 19 (the main
// window), 1,000, 10,000 and 100,000 controls and for one list box of
// 100,000 items. Each operation is named <kind>/<form>:
//   keeper/<form>     SaveToFile2 and LoadFromFile2, once each;
//   qsettings/<form>  the same entries written with QSettings (INI format,
//                     setValue each, sync) and read back by a new QSettings;
//   floor/<form>      the keeper's bytes written to a temporary file,
//                     flushed with fdatasync and renamed into place: what any
//                     crash-safe save costs at least;
//   floor_dirsync/<form>  the floor plus an fsync of the folder after the
//                     rename, which makes the rename itself durable, as the
//                     keeper's save does;
//   classic_save/<form>  SaveToFile2 alone under the classic policy, one
//                     edit box's text changed before each save;
//   merge_save/<form> the same under the library policy: the file read
//                     under the lock and merged, the change written;
//   noop_save/<form>  SaveToFile2 under the library policy with nothing
//                     changed: the file is read and found to hold the bytes
//                     already, so nothing is written.
// Run plainly, it is a Google Benchmark listing of every operation (the
// counter "per_entry" is the time per entry). With --paired=A,B or --turns=A
// it times single operations for ratios taken pair by pair (bench_support.h;
// bench/run_keeper_bench.sh drives these). Files go to a fresh folder under
// $FORMKEEPER_BENCH_DIR (default: the current folder), so the numbers are
// those of that folder's file system.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"
#include "memory_form.h"

namespace formkeeper {
namespace {

using testing::MemoryForm;

const bench::BenchFolder& Folder() {
  static const bench::BenchFolder folder("keeper_bench");
  return folder;
}

// A form of n kept controls, mostly edit boxes with short texts and the
// other kinds in between, plus one label per ten controls the keeper skips.
std::unique_ptr<MemoryForm> MixedForm(int n) {
  auto form = std::make_unique<MemoryForm>();
  for (int i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    switch (i % 10) {
      case 1:
        form->Add<testing::MemoryCheckBox>("CheckBox" + id, i % 20 == 1);
        break;
      case 3:
        form->Add<testing::MemoryListBox>("ListBox" + id,
                                          std::vector<std::string>{"one", "two", "three"});
        break;
      case 5:
        form->Add<testing::MemoryComboBox>("ComboBox" + id, "x",
                                           std::vector<std::string>{"A", "B", "C"});
        break;
      case 7:
        form->Add<testing::MemoryPageControl>("PageControl" + id, 3, 1);
        break;
      case 9:
        form->Add<testing::MemoryRadioGroup>("RadioGroup" + id,
                                             std::vector<std::string>{"AAA", "BBB"});
        form->Add<testing::MemoryOther>("Label" + id, "TLabel");
        break;
      default:
        form->Add<testing::MemoryEdit>("Edit" + id, "Text " + id);
        break;
    }
  }
  return form;
}

std::unique_ptr<MemoryForm> OneBigListBox(int items) {
  auto form = std::make_unique<MemoryForm>();
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(items));
  for (int i = 0; i < items; ++i) texts.push_back("Item " + std::to_string(i));
  auto& list = form->Add<testing::MemoryListBox>("ListBox1", std::move(texts));
  list.SetItemIndex(items / 2);
  return form;
}

// A form and the entries the keeper writes for it, computed once.
struct Workload {
  std::unique_ptr<MemoryForm> form;
  std::string bytes;                                 // the keeper's file
  std::vector<std::pair<QString, QString>> entries;  // NAME, VALUE
};

Workload MakeWorkload(std::unique_ptr<MemoryForm> form, const std::string& tag) {
  Workload w;
  w.form = std::move(form);
  const std::string path = Folder().File("setup_" + tag + ".txt");
  TUserConfig(*w.form).SaveToFile2(path);
  EntryList list;
  list.LoadFromFile(path);
  w.bytes = list.ToBytes(DefaultCodePage());
  for (const auto& line : list.Lines()) {
    const size_t eq = line.find('=');
    w.entries.emplace_back(QString::fromStdString(line.substr(0, eq)),
                           QString::fromStdString(line.substr(eq + 1)));
  }
  std::remove(path.c_str());
  return w;
}

using bench::Operation;

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("write");
    done += static_cast<size_t>(n);
  }
}

Operation KeeperSaveLoad(const Workload& w, const std::string& path) {
  return [keeper = TUserConfig(*w.form), path]() mutable {
    keeper.SaveToFile2(path);
    keeper.LoadFromFile2(path);
  };
}

// The first edit box of form, whose text the saves below change.
testing::MemoryEdit& FirstEdit(MemoryForm& form) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (auto* edit = dynamic_cast<testing::MemoryEdit*>(form.Components(i))) return *edit;
  }
  Fail("no edit box");
}

// A save alone (classic_save, merge_save, noop_save) of a form of its own
// built like the workload's.
Operation PolicySave(const std::string& kind, const std::string& tag, const std::string& path) {
  std::shared_ptr<MemoryForm> form =
      tag == "19" ? testing::BuildMainWindow() : MixedForm(std::stoi(tag));
  auto keeper = std::make_shared<TUserConfig>(*form);
  if (kind != "classic_save") keeper->SetPolicy(KeeperPolicy::Library());
  keeper->SaveToFile2(path);
  keeper->LoadFromFile2(path);
  const bool change = kind != "noop_save";
  return [form, keeper, path, change, flip = false]() mutable {
    if (change) {
      flip = !flip;
      FirstEdit(*form).SetText(flip ? "changed" : "again");
    }
    keeper->SaveToFile2(path);
  };
}

Operation QSettingsWriteRead(const Workload& w, const std::string& file) {
  return [&w, path = QString::fromStdString(file)] {
    {
      QSettings out(path, QSettings::IniFormat);
      for (const auto& [name, value] : w.entries) out.setValue(name, value);
      out.sync();
      if (out.status() != QSettings::NoError) throw std::runtime_error("QSettings could not write");
    }
    QSettings in(path, QSettings::IniFormat);
    qsizetype total = 0;
    for (const auto& [name, value] : w.entries) total += in.value(name).toString().size();
    benchmark::DoNotOptimize(total);
  };
}

Operation FloorWriteSyncRename(const Workload& w, const std::string& path, bool sync_folder) {
  return [&w, path, sync_folder, folder = std::filesystem::path(path).parent_path().string(),
          temp = path + ".tmp"] {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open");
    WriteAll(fd, w.bytes);
    if (fdatasync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
      Fail("flush, close or rename");
    }
    if (sync_folder) {
      const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) Fail("folder sync");
    }
  };
}

const std::vector<std::string>& FormTags() {
  static const std::vector<std::string> tags = {"19", "1000", "10000", "100000", "listbox100000"};
  return tags;
}

const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds = {
      "keeper", "qsettings", "floor", "floor_dirsync", "classic_save", "merge_save", "noop_save"};
  return kinds;
}

// The workload of a form, built on first use (the large ones take a while,
// so before any timing starts) and kept for the whole run.
const Workload& WorkloadOf(const std::string& tag) {
  static std::map<std::string, Workload> built;
  auto found = built.find(tag);
  if (found != built.end()) return found->second;
  std::unique_ptr<MemoryForm> form;
  if (tag == "19") {
    form = testing::BuildMainWindow();
  } else if (tag == "listbox100000") {
    form = OneBigListBox(100000);
  } else {
    form = MixedForm(std::stoi(tag));
  }
  return built.emplace(tag, MakeWorkload(std::move(form), tag)).first->second;
}

// The operation called <kind>/<form>, each with a file of its own; nullptr
// for an unknown name.
Operation MakeOperation(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return nullptr;
  const std::string kind = name.substr(0, slash);
  const std::string tag = name.substr(slash + 1);
  if (std::find(Kinds().begin(), Kinds().end(), kind) == Kinds().end() ||
      std::find(FormTags().begin(), FormTags().end(), tag) == FormTags().end()) {
    return nullptr;
  }
  const std::string file = Folder().File(kind + "_" + tag);
  if (kind == "keeper") return KeeperSaveLoad(WorkloadOf(tag), file + ".TXT");
  if (kind == "qsettings") return QSettingsWriteRead(WorkloadOf(tag), file + ".ini");
  if (kind.ends_with("_save")) {
    if (tag == "listbox100000") return nullptr;
    return PolicySave(kind, tag, file + ".TXT");
  }
  return FloorWriteSyncRename(WorkloadOf(tag), file + ".TXT", kind == "floor_dirsync");
}

void SetCounters(benchmark::State& state, const Workload& w) {
  const double entries = static_cast<double>(w.entries.size());
  state.counters["entries"] = entries;
  state.counters["per_entry"] = benchmark::Counter(
      entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(w.bytes.size()));
}

void RegisterAll() {
  for (const auto& tag : FormTags()) {
    for (const auto& kind : Kinds()) {
      if (kind.ends_with("_save") && tag == "listbox100000") continue;
      const Workload* w = &WorkloadOf(tag);
      benchmark::RegisterBenchmark(
          (kind + "/" + tag).c_str(),
          [w, op = MakeOperation(kind + "/" + tag)](benchmark::State& state) {
            for (auto _ : state) op();
            SetCounters(state, *w);
          })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    }
  }
}

// The operation called name, or a message on standard error and nullptr.
Operation NamedOperation(const std::string& name) {
  Operation op = MakeOperation(name);
  if (!op) {
    std::fprintf(stderr, "keeper_bench: no operation %s; kinds:", name.c_str());
    for (const auto& kind : Kinds()) std::fprintf(stderr, " %s", kind.c_str());
    std::fprintf(stderr, ", forms:");
    for (const auto& tag : FormTags()) std::fprintf(stderr, " %s", tag.c_str());
    std::fprintf(stderr, "\n");
  }
  return op;
}

}  // namespace
}  // namespace formkeeper

int main(int argc, char** argv) {
  try {
    if (const auto status =
            formkeeper::bench::RunPairModes(argc, argv, formkeeper::NamedOperation)) {
      return *status;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    formkeeper::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keeper_bench: %s\n", error.what());
    return 1;
  }
}
