// SPDX-License-Identifier: MIT
// Speed of StoredForm reading one value without the form against QSettings,
// over the state file of a form of 1,000 widgets of mixed kinds (the mix of
// binding_bench: mostly line edits and check boxes, with combo boxes, spin
// boxes, lists, sliders, number boxes, radio groups, multi-line texts, tab
// widgets and date edits) and an INI file of the same entries, written once
// at the start by each side's own writer. Each operation is named <kind>/<n>:
//   stored_form/<n>  StoredForm opens the state file and reads one line
//                    edit's text, from the middle of the file;
//   qsettings/<n>    a new QSettings opens the INI file and reads the same
//                    entry's value.
// Run plainly, it is a Google Benchmark listing of these. With --paired=A,B
// or --turns=A it times single operations for ratios taken pair by pair
// (bench_support.h; bench/run_stored_form_bench.sh drives these). Files go
// to a fresh folder under $FORMKEEPER_BENCH_DIR (default: the current
// folder).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "formkeeper/stored_form.h"

namespace formkeeper {
namespace {

const bench::BenchFolder& Folder() {
  static const bench::BenchFolder folder("stored_form_bench");
  return folder;
}

// The entries a form of n widgets writes: (objectName, value), in the
// binding's formats.
std::vector<std::pair<std::string, std::string>> FormEntries(int n) {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto add = [&](const char* kind, int i, std::string value) {
    entries.emplace_back(std::string(kind) + "_" + std::to_string(i), std::move(value));
  };
  for (int i = 0; i < n; ++i) {
    switch (i % 20) {
      case 6:
      case 7:
      case 8:
        add("checkBox", i, i % 3 == 0 ? "1" : "0");
        break;
      case 9:
      case 10:
        add("comboBox", i, "Small,Medium,Large,Huge;" + std::to_string(i % 4));
        break;
      case 11:
      case 12:
        add("spinBox", i, std::to_string(i % 1000));
        break;
      case 13:
        add("listWidget", i, "one,two,three,four,five;" + std::to_string(i % 5));
        break;
      case 14:
        add("slider", i, std::to_string(i % 100));
        break;
      case 15:
        add("doubleSpinBox", i, std::to_string(i) + ".125");
        break;
      case 16:
        add("radioGroup", i, "Red,Green,Blue;" + std::to_string(i % 3));
        break;
      case 17:
        add("plainTextEdit", i,
            "\"Notes " + std::to_string(i) + "\\nsecond line; \"\"quoted\"\"\"");
        break;
      case 18:
        add("tabWidget", i, std::to_string(i % 2));
        break;
      case 19:
        add("dateEdit", i, "2024-03-" + std::to_string(10 + i % 19));
        break;
      default:
        add("lineEdit", i, "\"Text, number " + std::to_string(i) + "\"");
        break;
    }
  }
  return entries;
}

// A line edit's name in the middle of a form of n widgets.
std::string MiddleName(int n) {
  int i = n / 2;
  while (i % 20 < 1 || i % 20 > 5) ++i;
  return "lineEdit_" + std::to_string(i);
}

// One side: the files written once, and the read timed.
struct Side {
  QString path;
  QString name;  // as each side names the value
  QString expected;
};

Side WriteStateFile(int n) {
  EntryList list;
  for (const auto& [name, value] : FormEntries(n)) list.AppendEntry(UpperCaseName(name), value);
  const std::string path = Folder().File("state_" + std::to_string(n) + ".txt");
  list.SaveToFile(path);
  return {QString::fromStdString(path), QString::fromStdString(MiddleName(n)), {}};
}

Side WriteIniFile(int n) {
  const QString path = QString::fromStdString(Folder().File("state_" + std::to_string(n) + ".ini"));
  {
    QSettings out(path, QSettings::IniFormat);
    // The same entries: the state file's names and values as they stand.
    for (const auto& [name, value] : FormEntries(n)) {
      out.setValue(QString::fromStdString(UpperCaseName(name)), QString::fromStdString(value));
    }
    out.sync();
    if (out.status() != QSettings::NoError) throw std::runtime_error("QSettings could not write");
  }
  return {path, QString::fromStdString(UpperCaseName(MiddleName(n))), {}};
}

bench::Operation ReadByStoredForm(int n) {
  auto side = std::make_shared<Side>(WriteStateFile(n));
  side->expected = StoredForm(side->path).text(side->name);
  if (side->expected.isEmpty()) throw std::runtime_error("StoredForm read nothing");
  return [side] {
    const StoredForm stored(side->path);
    const QString text = stored.text(side->name);
    if (text.size() != side->expected.size()) std::abort();
    benchmark::DoNotOptimize(text.constData());
  };
}

bench::Operation ReadByQSettings(int n) {
  auto side = std::make_shared<Side>(WriteIniFile(n));
  side->expected = QSettings(side->path, QSettings::IniFormat).value(side->name).toString();
  if (side->expected.isEmpty()) throw std::runtime_error("QSettings read nothing");
  return [side] {
    const QSettings settings(side->path, QSettings::IniFormat);
    const QString text = settings.value(side->name).toString();
    if (text.size() != side->expected.size()) std::abort();
    benchmark::DoNotOptimize(text.constData());
  };
}

// The operation called <kind>/<n>; nullptr, after a message, for another.
bench::Operation MakeOperation(const std::string& name) {
  const size_t slash = name.find('/');
  const std::string kind = name.substr(0, slash);
  const int n = slash == std::string::npos ? 0 : std::atoi(name.c_str() + slash + 1);
  if (n <= 0 || (kind != "stored_form" && kind != "qsettings")) {
    std::fprintf(stderr, "stored_form_bench: no operation %s; stored_form/<n> or qsettings/<n>\n",
                 name.c_str());
    return nullptr;
  }
  return kind == "stored_form" ? ReadByStoredForm(n) : ReadByQSettings(n);
}

void Register(const char* kind, int n) {
  benchmark::RegisterBenchmark(
      (std::string(kind) + "/" + std::to_string(n)).c_str(),
      [op = MakeOperation(std::string(kind) + "/" + std::to_string(n))](benchmark::State& state) {
        for (auto _ : state) op();
      })
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

}  // namespace
}  // namespace formkeeper

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (const auto status = formkeeper::bench::RunPairModes(argc, argv, formkeeper::MakeOperation)) {
    return *status;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const char* kind : {"stored_form", "qsettings"}) formkeeper::Register(kind, 1000);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
