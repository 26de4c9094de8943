// SPDX-License-Identifier: MIT
// Tests of a main window's docks and toolbars on the offscreen platform: a
// window with docks in every area, tabbed, floating and closed, and
// toolbars in every area, hidden and on a second line, saved and restored
// into a fresh window built the same way (before its first show and
// after); the entries a person edits by hand; entries that do not fit,
// docks and toolbars that are gone or new; a window restored but never
// shown; and a kept main window deleted while it is shown.
#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <map>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "formkeeper/form_state.h"

namespace formkeeper::qt_test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The window as its application builds it, each run the same: the docks
// Files and Outline on the left, Search and Properties on the right, Ruler
// at the top (which may only go to the top or bottom and cannot float), Log
// and Console at the bottom; the toolbars FileBar, EditBar and FormatBar at
// the top, ToolsBar on the left (which may only go left or right), DrawBar
// on the right and ViewBar at the bottom. Leave out names to build an
// earlier version of the window.
struct Design {
  std::vector<std::string> without;
  bool Has(const char* name) const {
    return std::find(without.begin(), without.end(), name) == without.end();
  }
};

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(const Design& design = {}) {
    setObjectName("MainWindow");
    // A central widget with a widget of its own, kept as usual.
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* name = new QLineEdit;
    name->setObjectName("Name");
    layout->addWidget(name);
    layout->addWidget(new QPlainTextEdit);
    setCentralWidget(central);
    const struct {
      const char* name;
      Qt::DockWidgetArea area;
    } docks[] = {{"Files", Qt::LeftDockWidgetArea},    {"Outline", Qt::LeftDockWidgetArea},
                 {"Search", Qt::RightDockWidgetArea},  {"Properties", Qt::RightDockWidgetArea},
                 {"Ruler", Qt::TopDockWidgetArea},     {"Log", Qt::BottomDockWidgetArea},
                 {"Console", Qt::BottomDockWidgetArea}};
    for (const auto& d : docks) {
      if (!design.Has(d.name)) continue;
      auto* dock = new QDockWidget(d.name, this);
      dock->setObjectName(d.name);
      dock->setWidget(new QPlainTextEdit);
      addDockWidget(d.area, dock);
    }
    if (auto* ruler = findChild<QDockWidget*>("Ruler")) {
      ruler->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
      ruler->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    }
    const struct {
      const char* name;
      Qt::ToolBarArea area;
    } bars[] = {{"FileBar", Qt::TopToolBarArea},   {"EditBar", Qt::TopToolBarArea},
                {"FormatBar", Qt::TopToolBarArea}, {"ToolsBar", Qt::LeftToolBarArea},
                {"DrawBar", Qt::RightToolBarArea}, {"ViewBar", Qt::BottomToolBarArea}};
    for (const auto& b : bars) {
      if (!design.Has(b.name)) continue;
      auto* bar = new QToolBar(b.name, this);
      bar->setObjectName(b.name);
      bar->addAction(b.name);
      addToolBar(b.area, bar);
    }
    if (auto* tools = findChild<QToolBar*>("ToolsBar")) {
      tools->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
    }
    setGeometry(40, 30, 760, 620);
  }

  QDockWidget& Dock(const char* name) { return *Found<QDockWidget>(name); }
  QToolBar& Bar(const char* name) { return *Found<QToolBar>(name); }

 private:
  template <class T>
  T* Found(const char* name) {
    T* found = findChild<T*>(name);
    if (found == nullptr) throw std::logic_error(std::string("no ") + name);
    return found;
  }
};

void Settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

void ShowAndSettle(QWidget& window) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
}

// What its user did to the window: docks tabbed (Outline over to the
// right, with Search, whose tab is shown; Log and Console, Console shown),
// floating (Properties) and closed (Ruler), sized (Files 210 wide, the
// right docks 230, the bottom ones 120 high); toolbars reordered and
// moved (EditBar onto a second line, ToolsBar to the right after DrawBar),
// one hidden (FormatBar).
void Rearrange(MainWindow& w) {
  w.tabifyDockWidget(&w.Dock("Search"), &w.Dock("Outline"));
  w.tabifyDockWidget(&w.Dock("Log"), &w.Dock("Console"));
  w.Dock("Properties").setFloating(true);
  w.Dock("Properties").setGeometry(430, 140, 260, 300);
  w.Dock("Ruler").close();
  w.removeToolBar(&w.Bar("EditBar"));
  w.addToolBarBreak(Qt::TopToolBarArea);
  w.addToolBar(Qt::TopToolBarArea, &w.Bar("EditBar"));
  w.Bar("EditBar").show();
  w.Bar("FormatBar").hide();
  w.addToolBar(Qt::RightToolBarArea, &w.Bar("ToolsBar"));
  Settle();
  w.Dock("Search").raise();
  w.Dock("Console").raise();
  w.resizeDocks({&w.Dock("Files"), &w.Dock("Search")}, {210, 230}, Qt::Horizontal);
  w.resizeDocks({&w.Dock("Log")}, {120}, Qt::Vertical);
  Settle();
}

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// Every dock and toolbar as Qt shows it, one line each: a failure names
// what differs.
std::map<std::string, std::string> Describe(QMainWindow& w) {
  std::map<std::string, std::string> all;
  for (QDockWidget* dock : w.findChildren<QDockWidget*>()) {
    std::string& text = all[dock->objectName().toStdString()];
    text = std::to_string(w.dockWidgetArea(dock));
    if (dock->isHidden()) text += " closed";
    if (dock->isFloating()) {
      text += " floating at " + Text(dock->geometry());
    } else if (!dock->isHidden()) {
      QStringList tabs;
      for (const QDockWidget* other : w.tabifiedDockWidgets(dock)) tabs << other->objectName();
      tabs.sort();
      if (!tabs.isEmpty()) text += " tabbed with " + tabs.join(",").toStdString();
      // A tab not shown is moved out of sight.
      if (!dock->visibleRegion().isEmpty()) text += " shown at " + Text(dock->geometry());
    }
  }
  for (QToolBar* bar : w.findChildren<QToolBar*>()) {
    std::string& text = all[bar->objectName().toStdString()];
    text = std::to_string(w.toolBarArea(bar));
    if (w.toolBarBreak(bar)) text += " after a break";
    text += bar->isHidden() ? " hidden" : " at " + Text(bar->geometry());
  }
  return all;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The line of name (upper case) among lines, empty when none.
std::string LineOf(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    if (line.rfind(name + "=", 0) == 0) return line;
  }
  return {};
}

std::string SizeOf(const QWidget& widget) {
  return std::to_string(widget.width()) + "," + std::to_string(widget.height());
}

const ControlReport* Find(const KeeperReport& report, const std::string& name) {
  for (const ControlReport& control : report.controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The entries: what each dock and toolbar writes

TEST_F(BindingTest, DocksAndToolbarsWriteWhereTheyAre) {
  MainWindow w;
  ShowAndSettle(w);
  Rearrange(w);
  const std::vector<std::string> lines = Save(w);
  // A dock: area; place in the area; shown; floating; floating rectangle;
  // size docked; the first dock of its tab group; its tab shown.
  EXPECT_EQ(LineOf(lines, "FILES"), "FILES=left;0;1;0;;" + SizeOf(w.Dock("Files")) + ";;1");
  EXPECT_EQ(LineOf(lines, "SEARCH"), "SEARCH=right;0;1;0;;" + SizeOf(w.Dock("Search")) + ";;1");
  EXPECT_EQ(LineOf(lines, "OUTLINE"),
            "OUTLINE=right;1;1;0;;" + SizeOf(w.Dock("Search")) + ";Search;0");
  EXPECT_EQ(LineOf(lines, "PROPERTIES"), "PROPERTIES=right;2;1;1;430,140,260,300;;;1");
  EXPECT_EQ(LineOf(lines, "RULER"), "RULER=top;0;0;0;;;;1");
  EXPECT_EQ(LineOf(lines, "LOG"), "LOG=bottom;0;1;0;;" + SizeOf(w.Dock("Console")) + ";;0");
  EXPECT_EQ(LineOf(lines, "CONSOLE"),
            "CONSOLE=bottom;1;1;0;;" + SizeOf(w.Dock("Console")) + ";Log;1");
  EXPECT_EQ(w.Dock("Files").width(), 210);
  // A toolbar: area; line; place in the line; shown.
  EXPECT_EQ(LineOf(lines, "FILEBAR"), "FILEBAR=top;0;0;1");
  EXPECT_EQ(LineOf(lines, "FORMATBAR"), "FORMATBAR=top;0;1;0");
  EXPECT_EQ(LineOf(lines, "EDITBAR"), "EDITBAR=top;1;0;1");
  EXPECT_EQ(LineOf(lines, "DRAWBAR"), "DRAWBAR=right;0;0;1");
  EXPECT_EQ(LineOf(lines, "TOOLSBAR"), "TOOLSBAR=right;0;1;1");
  EXPECT_EQ(LineOf(lines, "VIEWBAR"), "VIEWBAR=bottom;0;0;1");
  // The window's own entry is the window kind's, as for any window.
  EXPECT_EQ(LineOf(lines, "MAINWINDOW"), "MAINWINDOW=40,30,760,620;0");
}

// ---------------------------------------------------------------------------
// Round trips into a fresh window built the same way

enum class When { kBeforeFirstShow, kAfterShow };

class MainWindowRoundTrip : public BindingTest, public ::testing::WithParamInterface<When> {};

TEST_P(MainWindowRoundTrip, EveryDockAndToolbarComesBackWhereItWas) {
  MainWindow edited;
  ShowAndSettle(edited);
  Rearrange(edited);
  const std::vector<std::string> lines = Save(edited);

  MainWindow fresh;
  ASSERT_NE(Describe(fresh), Describe(edited)) << "the rearrangement changes the window";
  if (GetParam() == When::kAfterShow) ShowAndSettle(fresh);
  const KeeperReport report = Load(fresh, lines);
  for (const ControlReport& control : report.controls) {
    EXPECT_EQ(control.outcome, ControlOutcome::kRestored) << control.name << ": " << control.reason;
  }
  EXPECT_THAT(report.unknown_entries, IsEmpty());
  if (GetParam() == When::kBeforeFirstShow) ShowAndSettle(fresh);
  Settle();

  EXPECT_EQ(Describe(fresh), Describe(edited));
  // Sizes: Qt's own restoreState before the first show gave a 210 wide
  // dock 58.
  EXPECT_EQ(fresh.Dock("Files").width(), 210);
  EXPECT_EQ(fresh.Dock("Search").width(), 230);
  EXPECT_EQ(fresh.Dock("Console").height(), edited.Dock("Console").height());
  // Raising a tab reorders the window's children, and so the lines. (On
  // the offscreen platform a window shown before its restore drifts by its
  // frame, whatever its kind: its own line is left out then.)
  std::vector<std::string> saved = Save(fresh);
  std::vector<std::string> expected = lines;
  if (GetParam() == When::kAfterShow) {
    for (auto* list : {&saved, &expected}) {
      std::erase_if(*list,
                    [](const std::string& line) { return line.rfind("MAINWINDOW=", 0) == 0; });
    }
  }
  EXPECT_EQ(Sorted(saved), Sorted(expected));
}

INSTANTIATE_TEST_SUITE_P(RestoredBeforeAndAfterTheFirstShow, MainWindowRoundTrip,
                         ::testing::Values(When::kBeforeFirstShow, When::kAfterShow),
                         [](const auto& test_info) {
                           return test_info.param == When::kBeforeFirstShow ? "BeforeFirstShow"
                                                                            : "AfterShow";
                         });

// A window restored maximised gets the sizes its docks had in the
// maximised window, not those that fit its normal rectangle.
TEST_F(BindingTest, MaximisedWindowsDocksGetTheirSizesOnceItIsMaximised) {
  MainWindow edited;
  edited.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edited));
  Settle();
  edited.resizeDocks({&edited.Dock("Files"), &edited.Dock("Search")}, {260, 200}, Qt::Horizontal);
  Settle();
  ASSERT_EQ(edited.Dock("Files").width(), 260);
  const std::vector<std::string> lines = Save(edited);

  MainWindow fresh;
  fresh.setGeometry(40, 30, 500, 400);  // too narrow for both docks' widths
  Load(fresh, lines);
  ASSERT_TRUE(fresh.windowState() & Qt::WindowMaximized);
  ShowAndSettle(fresh);
  EXPECT_EQ(fresh.size(), edited.size());
  EXPECT_EQ(fresh.Dock("Files").width(), 260);
  EXPECT_EQ(fresh.Dock("Search").width(), 200);
}

// Restored but not shown yet, the window writes back what it read: its
// docks have no sizes of their own before they are laid out.
TEST_F(BindingTest, WindowRestoredButNeverShownWritesWhatItRead) {
  MainWindow edited;
  ShowAndSettle(edited);
  Rearrange(edited);
  const std::vector<std::string> lines = Save(edited);

  MainWindow hidden;
  Load(hidden, lines);
  Settle();
  EXPECT_FALSE(hidden.Dock("Properties").isVisible()) << "a floating dock waits for its window";
  EXPECT_EQ(Sorted(Save(hidden)), Sorted(lines));

  // Never shown and never restored: no sizes, which a restore would take.
  MainWindow untouched;
  const std::string files = LineOf(Save(untouched), "FILES");
  EXPECT_EQ(files, "FILES=left;0;1;0;;;;1");
}

// ---------------------------------------------------------------------------
// Hand edits: the entries say where a dock or toolbar goes

struct HandEdit {
  const char* name;
  std::vector<std::string> lines;  // replacing those written by the window
  std::function<void(MainWindow&)> check;
  // The lines written by, and restored into, a shown window as Rearrange
  // leaves it; else a window as designed, restored before its first show.
  bool rearranged = false;
};

void PrintTo(const HandEdit& edit, std::ostream* out) { *out << edit.name; }

const HandEdit kHandEdits[] = {
    {"a dock to another area",
     {"FILES=right;0;1;0;;;;1"},
     [](MainWindow& w) {
       EXPECT_EQ(w.dockWidgetArea(&w.Dock("Files")), Qt::RightDockWidgetArea);
       EXPECT_EQ(w.Dock("Files").x(), w.Dock("Search").x()) << "stacked with Search";
     }},
    {"only the area given",
     {"FILES=Bottom"},
     [](MainWindow& w) {
       EXPECT_EQ(w.dockWidgetArea(&w.Dock("Files")), Qt::BottomDockWidgetArea);
       EXPECT_FALSE(w.Dock("Files").isHidden());
       EXPECT_FALSE(w.Dock("Files").isFloating());
     }},
    {"a dock closed",
     {"RULER=top;0;0"},
     [](MainWindow& w) { EXPECT_TRUE(w.Dock("Ruler").isHidden()); }},
    {"a dock floating",
     {"LOG=bottom;0;1;1;300,200,240,180"},
     [](MainWindow& w) {
       EXPECT_TRUE(w.Dock("Log").isFloating());
       EXPECT_EQ(w.Dock("Log").geometry(), QRect(300, 200, 240, 180));
       EXPECT_EQ(w.dockWidgetArea(&w.Dock("Log")), Qt::BottomDockWidgetArea);
     }},
    {"a floating dock on a screen that is gone",
     {"LOG=bottom;0;1;1;3000,2000,240,180"},
     [](MainWindow& w) {
       const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
       EXPECT_TRUE(screen.contains(w.Dock("Log").frameGeometry()))
           << Text(w.Dock("Log").geometry());
       EXPECT_EQ(w.Dock("Log").size(), QSize(240, 180));
     }},
    {"two docks tabbed",
     {"CONSOLE=bottom;1;1;0;;;Log;1"},
     [](MainWindow& w) {
       EXPECT_THAT(w.tabifiedDockWidgets(&w.Dock("Console")), ElementsAre(&w.Dock("Log")));
       EXPECT_FALSE(w.Dock("Console").visibleRegion().isEmpty()) << "its tab is shown";
       EXPECT_TRUE(w.Dock("Log").visibleRegion().isEmpty());
     }},
    {"docks reordered",
     {"FILES=left;5", "OUTLINE=left;2"},
     [](MainWindow& w) { EXPECT_LT(w.Dock("Outline").y(), w.Dock("Files").y()); }},
    {"two docks naming each other",
     {"LOG=bottom;0;1;0;;;Console;1", "CONSOLE=bottom;1;1;0;;;Log;0"},
     [](MainWindow& w) {
       EXPECT_THAT(w.tabifiedDockWidgets(&w.Dock("Log")), ElementsAre(&w.Dock("Console")));
       EXPECT_FALSE(w.Dock("Log").visibleRegion().isEmpty()) << "its tab is shown";
     }},
    {"a tab group taken apart",
     {"OUTLINE=right;5;1;0;;;;1"},
     [](MainWindow& w) {
       EXPECT_THAT(w.tabifiedDockWidgets(&w.Dock("Search")), IsEmpty());
       EXPECT_EQ(w.dockWidgetArea(&w.Dock("Outline")), Qt::RightDockWidgetArea);
       EXPECT_GT(w.Dock("Outline").y(), w.Dock("Search").y());
     },
     true},
    {"a floating dock docked",
     {"PROPERTIES=left;-1;1;0"},
     [](MainWindow& w) {
       EXPECT_FALSE(w.Dock("Properties").isFloating());
       EXPECT_EQ(w.dockWidgetArea(&w.Dock("Properties")), Qt::LeftDockWidgetArea);
       EXPECT_LT(w.Dock("Properties").y(), w.Dock("Files").y());
     },
     true},
    {"a closed dock opened",
     {"RULER=top;0;1"},
     [](MainWindow& w) { EXPECT_FALSE(w.Dock("Ruler").isHidden()); },
     true},
    {"a dock sized",
     {"LOG=bottom;0;1;0;;300,170"},
     [](MainWindow& w) { EXPECT_EQ(w.Dock("Log").height(), 170); }},
    {"a toolbar to another area and line",
     {"VIEWBAR=top;1;0;1"},
     [](MainWindow& w) {
       EXPECT_EQ(w.toolBarArea(&w.Bar("ViewBar")), Qt::TopToolBarArea);
       EXPECT_TRUE(w.toolBarBreak(&w.Bar("ViewBar")));
       EXPECT_GT(w.Bar("ViewBar").y(), w.Bar("FileBar").y());
     }},
    {"toolbars reordered in their line",
     {"FORMATBAR=top;0;-1;1"},
     [](MainWindow& w) {
       EXPECT_LT(w.Bar("FormatBar").x(), w.Bar("FileBar").x());
       EXPECT_LT(w.Bar("FileBar").x(), w.Bar("EditBar").x());
     }},
    {"a toolbar hidden",
     {"DRAWBAR=right;0;0;0"},
     [](MainWindow& w) {
       EXPECT_TRUE(w.Bar("DrawBar").isHidden());
       EXPECT_EQ(w.toolBarArea(&w.Bar("DrawBar")), Qt::RightToolBarArea);
     }},
};

class HandEditTest : public BindingTest, public ::testing::WithParamInterface<HandEdit> {};

TEST_P(HandEditTest, TheEditedEntryMovesTheDockOrToolbar) {
  const HandEdit& edit = GetParam();
  const auto make = [&edit](MainWindow& w) {
    if (!edit.rearranged) return;
    ShowAndSettle(w);
    Rearrange(w);
  };
  std::vector<std::string> lines;
  {
    MainWindow source;
    make(source);
    lines = Save(source);
  }
  for (const std::string& changed : edit.lines) {
    const std::string name = changed.substr(0, changed.find('='));
    std::replace_if(
        lines.begin(), lines.end(),
        [&name](const std::string& line) { return line.rfind(name + "=", 0) == 0; }, changed);
  }
  MainWindow w;
  make(w);
  const KeeperReport report = Load(w, lines);
  for (const ControlReport& control : report.controls) {
    EXPECT_EQ(control.outcome, ControlOutcome::kRestored) << control.name << ": " << control.reason;
  }
  ShowAndSettle(w);
  edit.check(w);
}

INSTANTIATE_TEST_SUITE_P(ByHand, HandEditTest, ::testing::ValuesIn(kHandEdits),
                         [](const auto& test_info) {
                           std::string name = test_info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// ---------------------------------------------------------------------------
// Entries that do not fit, and docks and toolbars that are gone or new

TEST_F(BindingTest, DockOrToolbarEntryThatDoesNotFitLeavesItWhereItWas) {
  const struct {
    const char* line;
    const char* reason;  // a part of the reported reason
  } cases[] = {
      {"FILES=middle;0;1;0;;;;1", "\"middle\" is not a dock area (left, right, top or bottom)"},
      {"RULER=left;0;1;0;;;;1", "the dock may not go to the left area"},
      {"RULER=top;0;1;1;10,10,200,100;;;1", "the dock cannot float"},
      {"LOG=right;first", "\"first\" is not a place (a whole number)"},
      {"LOG=right;0;yes", "\"yes\" is not 1 or 0"},
      {"LOG=right;0;1;2", "\"2\" is not 1 or 0"},
      {"LOG=right;0;1;1;10,10,200", "\"10,10,200\" is not a window rectangle"},
      {"LOG=right;0;1;1;10,10,0,100", "\"10,10,0,100\" is not a window rectangle"},
      {"LOG=right;0;1;0;;0,100", "\"0,100\" is not a size (width,height)"},
      {"LOG=right;0;1;0;;;Console;maybe", "\"maybe\" is not 1 or 0"},
      {"VIEWBAR=sideways", "\"sideways\" is not a toolbar area (left, right, top or bottom)"},
      {"TOOLSBAR=top;0;0;1", "the toolbar may not go to the top area"},
      {"VIEWBAR=top;-1;0;1", "\"-1\" is not a line (0 or more)"},
      {"VIEWBAR=top;0;x;1", "\"x\" is not a place (a whole number)"},
      {"VIEWBAR=top;0;0;on", "\"on\" is not 1 or 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MainWindow w;
    ShowAndSettle(w);
    const auto before = Describe(w);
    const KeeperReport report = Load(w, {c.line});
    Settle();
    const std::string name = std::string(c.line).substr(0, std::string(c.line).find('='));
    const auto rejected =
        std::find_if(report.controls.begin(), report.controls.end(),
                     [&](const ControlReport& r) { return UpperCaseName(r.name) == name; });
    ASSERT_NE(rejected, report.controls.end());
    EXPECT_EQ(rejected->outcome, ControlOutcome::kRejected);
    EXPECT_THAT(rejected->reason, HasSubstr(c.reason));
    EXPECT_EQ(Describe(w), before);
  }
}

TEST_F(BindingTest, DockOrToolbarThatIsGoneIsReportedAndTheRestRestored) {
  MainWindow edited;
  ShowAndSettle(edited);
  Rearrange(edited);
  std::vector<std::string> lines = Save(edited);
  lines.push_back("OLDDOCK=left;0;1;0;;200,300;;1");
  lines.push_back("OLDBAR=top;0;0;1");
  // A dock tabbed with one that is gone stands on its own.
  std::replace(lines.begin(), lines.end(), LineOf(lines, "FILES"),
               std::string("FILES=left;0;1;0;;210,300;OldDock;1"));

  MainWindow fresh;
  const KeeperReport report = Load(fresh, lines);
  ShowAndSettle(fresh);
  EXPECT_THAT(report.unknown_entries, ElementsAre("OLDDOCK", "OLDBAR"));
  const ControlReport* files = Find(report, "Files");
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->outcome, ControlOutcome::kRestored);
  EXPECT_EQ(files->reason,
            "tabbed with \"OldDock\", which is not in the window: placed on its own");
  EXPECT_EQ(Describe(fresh), Describe(edited));
}

// A dock or toolbar the file does not know (new in this version of the
// window) keeps its design place; the others go where the file says.
TEST_F(BindingTest, NewDockOrToolbarKeepsItsDesignPlace) {
  const Design earlier{{"Console", "ViewBar"}};
  MainWindow edited(earlier);
  ShowAndSettle(edited);
  edited.addDockWidget(Qt::RightDockWidgetArea, &edited.Dock("Log"));
  edited.addToolBar(Qt::BottomToolBarArea, &edited.Bar("DrawBar"));
  edited.Dock("Files").close();
  Settle();
  const std::vector<std::string> lines = Save(edited);

  MainWindow newer;
  Load(newer, lines);
  ShowAndSettle(newer);
  EXPECT_EQ(newer.dockWidgetArea(&newer.Dock("Log")), Qt::RightDockWidgetArea);
  EXPECT_EQ(newer.toolBarArea(&newer.Bar("DrawBar")), Qt::BottomToolBarArea);
  EXPECT_TRUE(newer.Dock("Files").isHidden());
  EXPECT_EQ(newer.dockWidgetArea(&newer.Dock("Console")), Qt::BottomDockWidgetArea);
  EXPECT_FALSE(newer.Dock("Console").isHidden());
  EXPECT_EQ(newer.toolBarArea(&newer.Bar("ViewBar")), Qt::BottomToolBarArea);
  EXPECT_FALSE(newer.Bar("ViewBar").isHidden());
}

// ---------------------------------------------------------------------------
// The automatic save

// Qt deletes a main window's layout before it hides the window it destroys:
// the save of that hide still writes every dock and toolbar where it was.
// A twin window, built, restored and rearranged the same way, says what
// the file must hold (a save of the kept window itself would tell it where
// its docks are before it goes).
TEST_F(BindingTest, KeptMainWindowDeletedWhileShownIsSavedWithItsDocks) {
  // Save() writes kStateFile: the kept window has files of its own.
  const std::string kept = "kept.txt";
  const std::string previous = "previous.txt";
  for (const bool last_run : {false, true}) {
    SCOPED_TRACE(last_run ? "with a file from the last run" : "without a file");
    std::filesystem::remove(kept);
    std::filesystem::remove(previous);
    if (last_run) {
      MainWindow earlier;
      earlier.addDockWidget(Qt::TopDockWidgetArea, &earlier.Dock("Files"));
      ASSERT_TRUE(FormState(&earlier, QString::fromStdString(previous)).save());
      std::filesystem::copy_file(previous, kept);
    }
    const auto use = [](MainWindow& w, FormState& state) {
      EXPECT_TRUE(state.restore());
      ShowAndSettle(w);
      Rearrange(w);
      w.findChild<QLineEdit*>("Name")->setText("session");
      Settle();
    };
    MainWindow twin;
    FormState twin_state(&twin, QString::fromStdString(previous));
    use(twin, twin_state);
    const std::vector<std::string> expected = Save(twin);
    ASSERT_THAT(expected, Contains("NAME=session"));

    auto* w = new MainWindow;
    FormState* state = FormState::keep(w, QString::fromStdString(kept));
    ASSERT_NE(state, nullptr);
    use(*w, *state);
    delete w;
    EntryList entries;
    entries.LoadFromFile(kept);
    EXPECT_EQ(Sorted(entries.Lines()), Sorted(expected));
  }
}

// Closed the usual way, the window saves as it closes, and the next run
// gets it back through keep() before its first show.
TEST_F(BindingTest, KeptMainWindowComesBackInTheNextRun) {
  std::map<std::string, std::string> described;
  {
    MainWindow first;
    FormState::keep(&first, kStateFile);
    ShowAndSettle(first);
    Rearrange(first);
    described = Describe(first);
    ASSERT_TRUE(first.close());
  }
  MainWindow next;
  FormState* state = FormState::keep(&next, kStateFile);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->errorString(), "");
  ShowAndSettle(next);
  EXPECT_EQ(Describe(next), described);
}

}  // namespace
}  // namespace formkeeper::qt_test
