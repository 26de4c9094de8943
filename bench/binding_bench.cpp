// SPDX-License-Identifier: MIT
// Speed of the Qt binding against hand-written QSettings code, for generated
// forms of 100 and 1,000 widgets of mixed kinds (edit boxes, check boxes,
// combo boxes, spin boxes, list boxes, sliders, number boxes, radio groups,
// multi-line texts, tab widgets, date edits, with labels and group boxes
// around them as a real form has). Each operation is named <kind>/<n>:
//   binding/<n>    FormState::restore, one value changed (so that every save
//                  has something new to write), then FormState::save: read
//                  the file and apply every entry, follow the changes in
//                  memory, capture every widget and write the file
//                  (temporary file, fsync, rename);
//   qsettings/<n>  the same widgets kept by the code a developer writes by
//                  hand: a new QSettings reads every value back and sets it
//                  on its widget, the same value changed, then one setValue
//                  per widget and sync.
//                  QSettings writes through QSaveFile, which fdatasyncs the
//                  file before it renames it (and also syncs its lock
//                  file), so both sides pay one synced write and nothing is
//                  added to either;
//   keeper/<n>     (paired modes only) the binding's restore and save by the
//                  keeper directly, without FormState: what binding/<n> costs
//                  but for following the changes;
//   walk/<n>       (Google Benchmark listing only) the binding's restore and
//                  save run by the keeper over a WidgetForm whose two walks
//                  of the widget tree are timed where they happen: the
//                  counters walks_us (both walks) and walk_share.
// Each operation ends by delivering the events it posted, as the event
// loop would.
// Run plainly, it is a Google Benchmark listing of these. With --paired=A,B
// or --turns=A it times single operations of the first two for ratios taken
// pair by pair (bench_support.h), and with --walk-share=<n> --pairs=N
// [--warmup=W] it runs the walk's operation N times after W untimed ones and
// prints a line "walks,total" and then, for each run, the nanoseconds of
// its two walks and of the whole restore and save; --kind-share=<n> does
// the same for the time spent in the widget kinds' captures and applies
// ("kinds,total"), which is the widgets' own reading and setting. bench/run_binding_bench.sh
// drives these modes. --change-cost=<n> --pairs=N [--warmup=W] times one
// widget change (an edit box's text set, alternately to a value other than
// the saved one and back, so that modifiedChanged is emitted each time) in
// a form of n widgets kept by a FormState and in the same form kept by
// none, each sample the mean of a batch of changes, and prints a line
// "tracked,plain" and then one line of nanoseconds per change for each
// pair: the difference is what following the changes in memory costs.
// Files go to a fresh folder under $FORMKEEPER_BENCH_DIR
// (default: the current folder), so the figures are those of that folder's
// file system.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "formkeeper/form_state.h"
#include "formkeeper/user_config.h"
#include "formkeeper/widget_form.h"

namespace formkeeper {
namespace {

const bench::BenchFolder& Folder() {
  static const bench::BenchFolder folder("binding_bench");
  return folder;
}

QString FileOf(const std::string& name) { return QString::fromStdString(Folder().File(name)); }

enum class Kind {
  kEdit,
  kCheck,
  kCombo,
  kSpin,
  kList,
  kSlider,
  kNumber,
  kRadio,
  kText,
  kTabs,
  kDate
};

// One kept widget as hand-written code knows it: its key and its widget.
struct Handle {
  Kind kind;
  QString key;
  QWidget* widget;
  QList<QRadioButton*> radios;  // a radio group's buttons
};

// A form of n kept widgets, twenty to a group box, most of them edit boxes
// and check boxes, a named label before every edit box.
struct GeneratedForm {
  QWidget root;
  std::vector<Handle> handles;

  explicit GeneratedForm(int n) {
    auto* root_layout = new QVBoxLayout(&root);
    QGroupBox* box = nullptr;
    for (int i = 0; i < n; ++i) {
      if (i % 20 == 0) {
        box = new QGroupBox(QStringLiteral("Group %1").arg(i / 20));
        box->setObjectName(QStringLiteral("groupBox_%1").arg(i / 20));
        new QVBoxLayout(box);
        root_layout->addWidget(box);
      }
      const QString id = QString::number(i);
      Handle handle{Kind::kEdit, {}, nullptr, {}};
      switch (i % 20) {
        case 6:
        case 7:
        case 8: {
          auto* check = new QCheckBox(QStringLiteral("Option ") + id);
          check->setChecked(i % 3 == 0);
          handle = {Kind::kCheck, QStringLiteral("checkBox_") + id, check, {}};
          break;
        }
        case 9:
        case 10: {
          auto* combo = new QComboBox;
          combo->addItems({"Small", "Medium", "Large", "Huge"});
          combo->setCurrentIndex(i % 4);
          handle = {Kind::kCombo, QStringLiteral("comboBox_") + id, combo, {}};
          break;
        }
        case 11:
        case 12: {
          auto* spin = new QSpinBox;
          spin->setRange(0, 1000);
          spin->setValue(i % 1000);
          handle = {Kind::kSpin, QStringLiteral("spinBox_") + id, spin, {}};
          break;
        }
        case 13: {
          auto* list = new QListWidget;
          list->addItems({"one", "two", "three", "four", "five"});
          list->setCurrentRow(i % 5);
          handle = {Kind::kList, QStringLiteral("listWidget_") + id, list, {}};
          break;
        }
        case 14: {
          auto* slider = new QSlider(Qt::Horizontal);
          slider->setRange(0, 100);
          slider->setValue(i % 100);
          handle = {Kind::kSlider, QStringLiteral("slider_") + id, slider, {}};
          break;
        }
        case 15: {
          auto* number = new QDoubleSpinBox;
          number->setDecimals(3);
          number->setRange(0, 1e6);
          number->setValue(i * 1.125);
          handle = {Kind::kNumber, QStringLiteral("doubleSpinBox_") + id, number, {}};
          break;
        }
        case 16: {
          auto* group = new QGroupBox(QStringLiteral("Choice ") + id);
          auto* layout = new QVBoxLayout(group);
          QList<QRadioButton*> radios;
          for (const char* text : {"Red", "Green", "Blue"}) {
            radios.append(new QRadioButton(text, group));
            layout->addWidget(radios.back());
          }
          radios[i % 3]->setChecked(true);
          handle = {Kind::kRadio, QStringLiteral("radioGroup_") + id, group, radios};
          break;
        }
        case 17: {
          auto* text =
              new QPlainTextEdit(QStringLiteral("Notes %1\nsecond line; \"quoted\"").arg(i));
          handle = {Kind::kText, QStringLiteral("plainTextEdit_") + id, text, {}};
          break;
        }
        case 18: {
          auto* tabs = new QTabWidget;
          tabs->addTab(new QWidget, "One");
          tabs->addTab(new QWidget, "Two");
          tabs->setCurrentIndex(i % 2);
          handle = {Kind::kTabs, QStringLiteral("tabWidget_") + id, tabs, {}};
          break;
        }
        case 19: {
          auto* date = new QDateEdit(QDate(2024, 1, 1).addDays(i));
          handle = {Kind::kDate, QStringLiteral("dateEdit_") + id, date, {}};
          break;
        }
        default: {
          auto* label = new QLabel(QStringLiteral("Field ") + id);
          label->setObjectName(QStringLiteral("label_") + id);
          box->layout()->addWidget(label);
          handle = {Kind::kEdit,
                    QStringLiteral("lineEdit_") + id,
                    new QLineEdit(QStringLiteral("Text, number ") + id),
                    {}};
          break;
        }
      }
      handle.widget->setObjectName(handle.key);
      box->layout()->addWidget(handle.widget);
      handles.push_back(handle);
    }
  }

  // Sets the first edit box to another text each time: a value the user
  // changed between a restore and a save.
  void ChangeOne() {
    changed = !changed;
    static_cast<QLineEdit*>(handles.front().widget)
        ->setText(changed ? QStringLiteral("changed") : QStringLiteral("changed again"));
  }
  bool changed = false;
};

int CheckedRadio(const QList<QRadioButton*>& radios) {
  for (qsizetype i = 0; i < radios.size(); ++i) {
    if (radios[i]->isChecked()) return static_cast<int>(i);
  }
  return -1;
}

// The hand-written save: one setValue per widget, then sync.
void SaveByHand(const std::vector<Handle>& handles, const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  for (const Handle& h : handles) {
    switch (h.kind) {
      case Kind::kEdit:
        settings.setValue(h.key, static_cast<QLineEdit*>(h.widget)->text());
        break;
      case Kind::kCheck:
        settings.setValue(h.key, static_cast<QCheckBox*>(h.widget)->isChecked());
        break;
      case Kind::kCombo:
        settings.setValue(h.key, static_cast<QComboBox*>(h.widget)->currentIndex());
        break;
      case Kind::kSpin:
        settings.setValue(h.key, static_cast<QSpinBox*>(h.widget)->value());
        break;
      case Kind::kList:
        settings.setValue(h.key, static_cast<QListWidget*>(h.widget)->currentRow());
        break;
      case Kind::kSlider:
        settings.setValue(h.key, static_cast<QSlider*>(h.widget)->value());
        break;
      case Kind::kNumber:
        settings.setValue(h.key, static_cast<QDoubleSpinBox*>(h.widget)->value());
        break;
      case Kind::kRadio:
        settings.setValue(h.key, CheckedRadio(h.radios));
        break;
      case Kind::kText:
        settings.setValue(h.key, static_cast<QPlainTextEdit*>(h.widget)->toPlainText());
        break;
      case Kind::kTabs:
        settings.setValue(h.key, static_cast<QTabWidget*>(h.widget)->currentIndex());
        break;
      case Kind::kDate:
        settings.setValue(h.key, static_cast<QDateEdit*>(h.widget)->date());
        break;
    }
  }
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    std::fprintf(stderr, "QSettings could not write\n");
    std::exit(1);
  }
}

// The hand-written restore: a new QSettings, one value per widget.
void RestoreByHand(const std::vector<Handle>& handles, const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  for (const Handle& h : handles) {
    const QVariant value = settings.value(h.key);
    if (!value.isValid()) continue;
    switch (h.kind) {
      case Kind::kEdit:
        static_cast<QLineEdit*>(h.widget)->setText(value.toString());
        break;
      case Kind::kCheck:
        static_cast<QCheckBox*>(h.widget)->setChecked(value.toBool());
        break;
      case Kind::kCombo:
        static_cast<QComboBox*>(h.widget)->setCurrentIndex(value.toInt());
        break;
      case Kind::kSpin:
        static_cast<QSpinBox*>(h.widget)->setValue(value.toInt());
        break;
      case Kind::kList:
        static_cast<QListWidget*>(h.widget)->setCurrentRow(value.toInt());
        break;
      case Kind::kSlider:
        static_cast<QSlider*>(h.widget)->setValue(value.toInt());
        break;
      case Kind::kNumber:
        static_cast<QDoubleSpinBox*>(h.widget)->setValue(value.toDouble());
        break;
      case Kind::kRadio: {
        const int index = value.toInt();
        if (index >= 0 && index < h.radios.size()) h.radios[index]->setChecked(true);
        break;
      }
      case Kind::kText: {
        auto* text = static_cast<QPlainTextEdit*>(h.widget);
        const QString plain = value.toString();
        if (text->toPlainText() != plain) text->setPlainText(plain);
        break;
      }
      case Kind::kTabs:
        static_cast<QTabWidget*>(h.widget)->setCurrentIndex(value.toInt());
        break;
      case Kind::kDate:
        static_cast<QDateEdit*>(h.widget)->setDate(value.toDate());
        break;
    }
  }
}

// What the event loop of an application would do next: deliver the events
// that setting the widgets posted (layout and update requests). Without
// it they pile up from one iteration to the next, and each new one is
// compared with those already queued.
void DeliverPostedEvents() { QCoreApplication::sendPostedEvents(); }

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "binding_bench: %s\n", qUtf8Printable(what));
  std::exit(1);
}

// A form of n widgets kept by the binding, its file written once.
struct KeptByBinding {
  GeneratedForm form;
  FormState keeper;

  explicit KeptByBinding(int n, const std::string& file)
      : form(n), keeper(&form.root, FileOf(file)) {
    if (!keeper.save()) Fail(keeper.errorString());
  }
  void RestoreAndSave() {
    if (!keeper.restore()) Fail(keeper.errorString());
    form.ChangeOne();
    if (!keeper.save()) Fail(keeper.errorString());
    DeliverPostedEvents();
  }
};

// The binding's restore and save without FormState: the keeper over the
// form with the widget kinds and a report, as FormState runs it, but
// without following the changes; the difference to binding/<n> is what
// FormState adds.
struct KeptByKeeper {
  GeneratedForm form;
  WidgetForm walked{&form.root};
  KeeperReport report;
  TUserConfig keeper{walked, WidgetKinds()};
  std::string path;

  KeptByKeeper(int n, const std::string& file) : form(n), path(Folder().File(file)) {
    keeper.SetReport(&report);
    keeper.SaveToFile2(path);
  }
  void RestoreAndSave() {
    keeper.LoadFromFile2(path);
    form.ChangeOne();
    keeper.SaveToFile2(path);
    DeliverPostedEvents();
  }
};

// A form of n widgets kept by hand-written QSettings code, its file
// written once.
struct KeptByHand {
  GeneratedForm form;
  QString path;

  explicit KeptByHand(int n, const std::string& file) : form(n), path(FileOf(file)) {
    SaveByHand(form.handles, path);
  }
  void RestoreAndSave() {
    RestoreByHand(form.handles, path);
    form.ChangeOne();
    SaveByHand(form.handles, path);
    DeliverPostedEvents();
  }
};

// A WidgetForm that times its walks.
class TimedWalkForm : public WidgetForm {
 public:
  using WidgetForm::WidgetForm;
  void Refresh() override {
    const auto start = std::chrono::steady_clock::now();
    WidgetForm::Refresh();
    walking += std::chrono::steady_clock::now() - start;
  }
  std::chrono::steady_clock::duration walking{};
};

// A kind that times the captures and applies of the kind it stands for.
class TimedKind final : public KindAdapter {
 public:
  TimedKind(std::shared_ptr<const KindAdapter> kind, std::chrono::steady_clock::duration* time)
      : kind_(std::move(kind)), time_(time) {}
  std::string_view KindName() const override { return kind_->KindName(); }
  bool Matches(const Component& component) const override { return kind_->Matches(component); }
  KindResult Capture(const Component& component, FieldList& fields) const override {
    const auto start = std::chrono::steady_clock::now();
    KindResult result = kind_->Capture(component, fields);
    *time_ += std::chrono::steady_clock::now() - start;
    return result;
  }
  KindResult Apply(Component& component, const FieldList& fields) const override {
    const auto start = std::chrono::steady_clock::now();
    KindResult result = kind_->Apply(component, fields);
    *time_ += std::chrono::steady_clock::now() - start;
    return result;
  }

 private:
  std::shared_ptr<const KindAdapter> kind_;
  std::chrono::steady_clock::duration* time_;
};

// What a restore and save of the WalkTimed operation times besides the
// whole: its two walks, or the captures and applies of the widget kinds
// (the widgets' own reading and setting). One at a time, so that the
// clocks of the other do not count in the whole.
enum class Part { kWalks, kKinds };

// The binding's restore and save as FormState runs them (the keeper over
// the form with the widget kinds and a report), with the part timed where
// it happens, amid the rest of the work.
struct WalkTimed {
  GeneratedForm form;
  TimedWalkForm walked{&form.root};
  std::chrono::steady_clock::duration in_kinds{};
  KindTable kinds;
  KeeperReport report;
  TUserConfig keeper{walked, kinds};
  std::string path;

  WalkTimed(int n, const std::string& file, Part part = Part::kWalks)
      : form(n),
        kinds(part == Part::kKinds ? Timed(WidgetKinds()) : WidgetKinds()),
        path(Folder().File(file)) {
    keeper.SetReport(&report);
    keeper.SaveToFile2(path);
    Reset();
  }
  void RestoreAndSave() {
    keeper.LoadFromFile2(path);
    keeper.SaveToFile2(path);
    DeliverPostedEvents();
  }
  void Reset() {
    walked.walking = {};
    in_kinds = {};
  }

 private:
  KindTable Timed(const KindTable& table) {
    KindTable timed;
    for (const auto& kind : table.Kinds()) {
      timed.Add(std::make_shared<TimedKind>(kind, &in_kinds));
    }
    return timed;
  }
};

const std::vector<int>& FormSizes() {
  static const std::vector<int> sizes = {100, 1000};
  return sizes;
}

// The operation called <kind>/<n> with kind binding or qsettings, each with
// a form and a file of its own; nullptr, after a message, for another name.
bench::Operation MakeOperation(const std::string& name) {
  const size_t slash = name.find('/');
  const std::string kind = name.substr(0, slash);
  const int n = slash == std::string::npos ? 0 : std::atoi(name.c_str() + slash + 1);
  if (std::find(FormSizes().begin(), FormSizes().end(), n) == FormSizes().end() ||
      (kind != "binding" && kind != "qsettings" && kind != "keeper")) {
    std::fprintf(stderr,
                 "binding_bench: no operation %s; binding/<n>, keeper/<n> or qsettings/<n>, n:",
                 name.c_str());
    for (const int size : FormSizes()) std::fprintf(stderr, " %d", size);
    std::fprintf(stderr, "\n");
    return nullptr;
  }
  const std::string file = kind + "_" + std::to_string(n);
  if (kind == "keeper") {
    return [side = std::make_shared<KeptByKeeper>(n, file + ".txt")] { side->RestoreAndSave(); };
  }
  if (kind == "binding") {
    return [side = std::make_shared<KeptByBinding>(n, file + ".txt")] { side->RestoreAndSave(); };
  }
  return [side = std::make_shared<KeptByHand>(n, file + ".ini")] { side->RestoreAndSave(); };
}

// The --walk-share and --kind-share modes.
int RunShare(int n, Part part, int runs, int warmup) {
  WalkTimed side(n, "walk_" + std::to_string(n) + ".txt", part);
  std::vector<std::pair<long long, long long>> ns;
  ns.reserve(static_cast<size_t>(runs));
  for (int run = -warmup; run < runs; ++run) {
    side.Reset();
    const long long total = bench::TimeOnce([&side] { side.RestoreAndSave(); });
    const long long timed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                part == Part::kWalks ? side.walked.walking : side.in_kinds)
                                .count();
    if (run >= 0) ns.emplace_back(timed, total);
  }
  bench::PrintPairs(part == Part::kWalks ? "walks,total" : "kinds,total", ns);
  return 0;
}

// The --change-cost mode: one widget change in a form kept by a FormState
// (its baseline saved) and in the same form kept by none.
int RunChangeCost(int n, int pairs, int warmup) {
  constexpr int kBatch = 200;
  KeptByBinding tracked(n, "change_" + std::to_string(n) + ".txt");
  GeneratedForm plain(n);
  const auto changes = [](GeneratedForm& form) {
    auto* edit = static_cast<QLineEdit*>(form.handles.front().widget);
    const QString saved = edit->text();
    return [edit, saved] {
      for (int i = 0; i < kBatch; ++i) edit->setText(i % 2 == 0 ? QStringLiteral("edited") : saved);
    };
  };
  const auto on_tracked = changes(tracked.form);
  const auto on_plain = changes(plain);
  std::vector<std::pair<long long, long long>> ns;
  ns.reserve(static_cast<size_t>(pairs));
  for (int pair = -warmup; pair < pairs; ++pair) {
    long long a = 0;
    long long b = 0;
    if (pair % 2 == 0) {
      a = bench::TimeOnce(on_tracked);
      b = bench::TimeOnce(on_plain);
    } else {
      b = bench::TimeOnce(on_plain);
      a = bench::TimeOnce(on_tracked);
    }
    if (pair >= 0) ns.emplace_back(a / kBatch, b / kBatch);
  }
  // Each batch ends on the saved text: the changes were followed only if
  // the form is unmodified again.
  if (tracked.keeper.isModified()) Fail("the form is still modified after the last change");
  bench::PrintPairs("tracked,plain", ns);
  return 0;
}

// Google Benchmark: the plain listing.

void Binding(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  KeptByBinding side(n, "binding_" + std::to_string(n) + ".txt");
  for (auto _ : state) side.RestoreAndSave();
  state.counters["widgets"] = n;
}

void QSettingsByHand(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  KeptByHand side(n, "qsettings_" + std::to_string(n) + ".ini");
  for (auto _ : state) side.RestoreAndSave();
  state.counters["widgets"] = n;
}

// The counter walk_share is the walks' part of the time.
void Walk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  WalkTimed side(n, "walk_" + std::to_string(n) + ".txt");
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) side.RestoreAndSave();
  const auto total = std::chrono::steady_clock::now() - start;
  const double iterations =
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["walks_us"] =
      std::chrono::duration<double, std::micro>(side.walked.walking).count() / iterations;
  state.counters["walk_share"] = std::chrono::duration<double>(side.walked.walking).count() /
                                 std::max(std::chrono::duration<double>(total).count(), 1e-9);
  state.counters["components"] = side.walked.ComponentCount();
}

}  // namespace
}  // namespace formkeeper

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  using formkeeper::bench::Flag;
  if (const auto status = formkeeper::bench::RunPairModes(argc, argv, formkeeper::MakeOperation)) {
    return *status;
  }
  if (const std::string n = Flag(argc, argv, "change-cost", ""); !n.empty()) {
    return formkeeper::RunChangeCost(std::stoi(n), std::stoi(Flag(argc, argv, "pairs", "100")),
                                     std::stoi(Flag(argc, argv, "warmup", "5")));
  }
  for (const auto& [flag, part] : {std::pair{"walk-share", formkeeper::Part::kWalks},
                                   std::pair{"kind-share", formkeeper::Part::kKinds}}) {
    if (const std::string n = Flag(argc, argv, flag, ""); !n.empty()) {
      return formkeeper::RunShare(std::stoi(n), part, std::stoi(Flag(argc, argv, "pairs", "100")),
                                  std::stoi(Flag(argc, argv, "warmup", "1")));
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& [name, function] : {std::pair{"binding", &formkeeper::Binding},
                                       std::pair{"qsettings", &formkeeper::QSettingsByHand},
                                       std::pair{"walk", &formkeeper::Walk}}) {
    auto* registered = benchmark::RegisterBenchmark(name, function);
    for (const int n : formkeeper::FormSizes()) registered->Arg(n);
    registered->Unit(benchmark::kMicrosecond)->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
