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
//                     rename (which makes the rename itself durable; the
//                     keeper's save does without it).
// Run plainly, it is a Google Benchmark listing of every operation (the
// counter "per_entry" is the time per entry). Two more modes time single
// operations with a steady clock, for ratios taken pair by pair:
//   keeper_bench --paired=A,B --pairs=N [--warmup=W]
//     times A and B alternately in this process, one operation each, the
//     order swapped every pair, N pairs after W untimed ones (default 1),
//     and prints a CSV line "A,B" and then one line of nanoseconds per pair;
//   keeper_bench --turns=A
//     builds A, prints "ready", then for each line read from standard input
//     runs A once and prints its nanoseconds: a driver can make two
//     processes take turns, so that neither side's leftovers in the heap
//     slow the other.
// bench/run_keeper_bench.sh drives these two. Files go to a fresh folder
// under $FORMKEEPER_BENCH_DIR (default: the current folder), so the numbers
// are those of that folder's file system.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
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

using Operation = std::function<void()>;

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
  static const std::vector<std::string> kinds = {"keeper", "qsettings", "floor", "floor_dirsync"};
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

long long TimeOnce(const Operation& op) {
  const auto start = std::chrono::steady_clock::now();
  op();
  const auto took = std::chrono::steady_clock::now() - start;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
}

// The --paired mode. The times are kept in memory and printed at the end, so
// that printing never falls between two timings.
int RunPaired(const std::string& names, int pairs, int warmup) {
  const size_t comma = names.find(',');
  if (comma == std::string::npos) {
    std::fprintf(stderr, "keeper_bench: --paired takes two operations, A,B\n");
    return 2;
  }
  const Operation ops[2] = {NamedOperation(names.substr(0, comma)),
                            NamedOperation(names.substr(comma + 1))};
  if (!ops[0] || !ops[1]) return 2;
  std::vector<std::pair<long long, long long>> ns;
  ns.reserve(static_cast<size_t>(pairs));
  for (int pair = -warmup; pair < pairs; ++pair) {
    // Every other pair runs B first, so neither side always follows the other.
    long long a = 0;
    long long b = 0;
    if (pair % 2 == 0) {
      a = TimeOnce(ops[0]);
      b = TimeOnce(ops[1]);
    } else {
      b = TimeOnce(ops[1]);
      a = TimeOnce(ops[0]);
    }
    if (pair >= 0) ns.emplace_back(a, b);
  }
  std::printf("%s\n", names.c_str());
  for (const auto& [a, b] : ns) std::printf("%lld,%lld\n", a, b);
  return 0;
}

// The --turns mode.
int RunTurns(const std::string& name) {
  const Operation op = NamedOperation(name);
  if (!op) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    if (c != '\n') continue;
    std::printf("%lld\n", TimeOnce(op));
    std::fflush(stdout);
  }
  return 0;
}

// The value of --flag=value among the arguments, or fallback.
std::string Flag(int argc, char** argv, std::string_view flag, std::string fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > flag.size() + 2 && arg.substr(0, 2) == "--" &&
        arg.substr(2, flag.size()) == flag && arg[flag.size() + 2] == '=') {
      return std::string(arg.substr(flag.size() + 3));
    }
  }
  return fallback;
}

}  // namespace
}  // namespace formkeeper

int main(int argc, char** argv) {
  using formkeeper::Flag;
  try {
    if (const std::string paired = Flag(argc, argv, "paired", ""); !paired.empty()) {
      return formkeeper::RunPaired(paired, std::stoi(Flag(argc, argv, "pairs", "100")),
                                   std::stoi(Flag(argc, argv, "warmup", "1")));
    }
    if (const std::string turns = Flag(argc, argv, "turns", ""); !turns.empty()) {
      return formkeeper::RunTurns(turns);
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
