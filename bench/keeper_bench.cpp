// Speed of the keeper against two references, for forms of 19 (the main
// window), 1,000, 10,000 and 100,000 controls and for one list box of
// 100,000 items:
//   keeper/<form>     SaveToFile2 and LoadFromFile2, once each per iteration;
//   qsettings/<form>  the same entries written with QSettings (INI format,
//                     setValue each, sync) and read back by a new QSettings;
//   floor/<form>      the keeper's bytes written to a temporary file,
//                     flushed with fdatasync and renamed into place: what any
//                     crash-safe save costs at least;
//   floor_dirsync/<form>  the floor plus an fsync of the folder after the
//                     rename (which makes the rename itself durable), as the
//                     state file's save does.
// The counter "per_entry" is the time per entry. Files go to a fresh folder
// under $FORMKEEPER_BENCH_DIR (default: the current folder), so the numbers
// are those of that folder's file system.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <QSettings>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "memory_form.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"

namespace formkeeper {
namespace {

using testing::MemoryForm;

// The folder of this run, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("FORMKEEPER_BENCH_DIR");
    std::string pattern = std::string(base != nullptr ? base : ".") + "/keeper_bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = std::filesystem::absolute(pattern).string();
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

const BenchFolder& Folder() {
  static const BenchFolder folder;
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

void SetCounters(benchmark::State& state, const Workload& w) {
  const double entries = static_cast<double>(w.entries.size());
  state.counters["entries"] = entries;
  state.counters["per_entry"] = benchmark::Counter(
      entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(w.bytes.size()));
}

void KeeperSaveLoad(benchmark::State& state, Workload* w, std::string file) {
  const std::string path = Folder().File(file);
  TUserConfig keeper(*w->form);
  for (auto _ : state) {
    keeper.SaveToFile2(path);
    keeper.LoadFromFile2(path);
  }
  SetCounters(state, *w);
}

void QSettingsWriteRead(benchmark::State& state, Workload* w, std::string file) {
  const QString path = QString::fromStdString(Folder().File(file));
  qsizetype total = 0;
  for (auto _ : state) {
    {
      QSettings out(path, QSettings::IniFormat);
      for (const auto& [name, value] : w->entries) out.setValue(name, value);
      out.sync();
      if (out.status() != QSettings::NoError) state.SkipWithError("QSettings could not write");
    }
    QSettings in(path, QSettings::IniFormat);
    for (const auto& [name, value] : w->entries) total += in.value(name).toString().size();
  }
  benchmark::DoNotOptimize(total);
  SetCounters(state, *w);
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      std::perror("write");
      std::exit(1);
    }
    done += static_cast<size_t>(n);
  }
}

void FloorWriteSyncRename(benchmark::State& state, Workload* w, std::string file,
                          bool sync_folder) {
  const std::string path = Folder().File(file);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const std::string temp = path + ".tmp";
  for (auto _ : state) {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      state.SkipWithError("open failed");
      break;
    }
    WriteAll(fd, w->bytes);
    if (fdatasync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
      state.SkipWithError("flush, close or rename failed");
      break;
    }
    if (sync_folder) {
      const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) {
        state.SkipWithError("folder sync failed");
        break;
      }
    }
  }
  SetCounters(state, *w);
}

// Workloads live for the whole run; building the large ones takes a while,
// so each is built once, before the benchmarks start.
std::vector<std::unique_ptr<Workload>>& Workloads() {
  static std::vector<std::unique_ptr<Workload>> all;
  return all;
}

void RegisterAll() {
  struct Shape {
    std::string tag;
    std::unique_ptr<MemoryForm> (*make)(int);
    int size;
  };
  const std::vector<Shape> shapes = {
      {"19", [](int) { return testing::BuildMainWindow(); }, 19},
      {"1000", MixedForm, 1000},
      {"10000", MixedForm, 10000},
      {"100000", MixedForm, 100000},
      {"listbox100000", OneBigListBox, 100000},
  };
  for (const auto& shape : shapes) {
    Workloads().push_back(
        std::make_unique<Workload>(MakeWorkload(shape.make(shape.size), shape.tag)));
    Workload* w = Workloads().back().get();
    const std::string file = "WXYZ_" + shape.tag + ".TXT";
    benchmark::RegisterBenchmark(("keeper/" + shape.tag).c_str(), KeeperSaveLoad, w, file)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("qsettings/" + shape.tag).c_str(), QSettingsWriteRead, w,
                                 "qs_" + shape.tag + ".ini")
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("floor/" + shape.tag).c_str(), FloorWriteSyncRename, w,
                                 "floor_" + shape.tag + ".TXT", false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("floor_dirsync/" + shape.tag).c_str(), FloorWriteSyncRename, w,
                                 "floor_" + shape.tag + ".TXT", true)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace formkeeper

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  formkeeper::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  formkeeper::Workloads().clear();
  return 0;
}
