// SPDX-License-Identifier: MIT
// Tests of the widget kinds on real widgets: every kind's entry line for a
// given state and the state that line brings back into a fresh widget;
// which classes each kind claims (subclasses included), and the buttons
// and actions kept one by one; an object's second entry; the walk over the
// object tree; the multi-line text escape and the paths of expanded items;
// and where a restored window lands when the screens changed.
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDial>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "formkeeper/fields.h"
#include "kinds.h"
#include "multi_line_text.h"
#include "screen_fit.h"

namespace formkeeper::qt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// object, named name, as a child of parent (a window made with its parent
// already keeps it and stays a window).
template <class T>
T* Named(QWidget* parent, const char* name, T* object) {
  if (object->parent() != parent) {
    if constexpr (std::is_base_of_v<QWidget, T>) {
      object->setParent(parent);
    } else {
      object->setParent(static_cast<QObject*>(parent));
    }
  }
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

template <class T>
T& Find(QWidget& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) throw std::logic_error(std::string("no widget ") + name);
  return *found;
}

// A group of radio buttons laid out in parent.
void AddRadios(QWidget& parent, QButtonGroup* group, const QStringList& texts) {
  auto* layout = parent.layout() != nullptr ? parent.layout() : new QVBoxLayout(&parent);
  for (const QString& text : texts) {
    auto* radio = new QRadioButton(text, &parent);
    if (group != nullptr) group->addButton(radio);
    layout->addWidget(radio);
  }
}

QList<QRadioButton*> RadiosOf(QWidget& parent) {
  return parent.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

// ---------------------------------------------------------------------------
// Every kind: the line for a state, and that line restoring the state into a
// fresh widget (whose own line differs before).

struct KindCase {
  const char* name;
  std::function<void(QWidget&)> make;  // the widget in its design state
  std::function<void(QWidget&)> set;   // the state the line stands for
  std::string line;
  bool shown = false;  // needs a laid-out window (splitter sizes)
  // The lines of the widget's second entries, after its own (NAME.TEXT,
  // NAME.EXPANDED).
  std::vector<std::string> more = {};
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

QStandardItemModel* ThreeColumns(QObject* parent) {
  auto* model = new QStandardItemModel(2, 3, parent);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      model->setItem(row, column, new QStandardItem(QString::number(row * 3 + column)));
    }
  }
  return model;
}

// Table1: a table view of three columns.
void AddTable(QWidget& root) {
  auto* view = Named(&root, "Table1", new QTableView);
  view->setModel(ThreeColumns(view));
}

QHeaderView& TableHeader(QWidget& root) {
  return *Find<QTableView>(root, "Table1").horizontalHeader();
}

// Folders: a tree whose texts hold the path's separator, a backslash, a
// comma and blanks.
void AddFolders(QWidget& root) {
  auto* tree = Named(&root, "Folders", new QTreeWidget);
  tree->setColumnCount(1);
  auto* network = new QTreeWidgetItem(tree, {"Network"});
  auto* protocol = new QTreeWidgetItem(network, {"TCP/IP"});
  new QTreeWidgetItem(protocol, {"v4"});
  auto* drives = new QTreeWidgetItem(tree, {"C:\\ and D:\\, all"});
  new QTreeWidgetItem(drives, {"Users"});
}

const KindCase kKindCases[] = {
    {"edit box", [](QWidget& r) { Named(&r, "Edit1", new QLineEdit("initial")); },
     [](QWidget& r) { Find<QLineEdit>(r, "Edit1").setText("Hello, world"); },
     R"(EDIT1="Hello, world")"},
    {"edit box, empty", [](QWidget& r) { Named(&r, "Edit1", new QLineEdit("x")); },
     [](QWidget& r) { Find<QLineEdit>(r, "Edit1").clear(); }, R"(EDIT1="")"},
    // U+FEFF, a byte-order mark in UTF-8, is a character of the text too.
    {"edit box, a zero-width no-break space first",
     [](QWidget& r) { Named(&r, "Edit1", new QLineEdit("x")); },
     [](QWidget& r) { Find<QLineEdit>(r, "Edit1").setText(QString(QChar(0xFEFF)) + "x"); },
     "EDIT1=\xEF\xBB\xBFx"},
    {"list box",
     [](QWidget& r) {
       Named(&r, "ListBox1", new QListWidget)->addItems({"1", "2", "3 4", "say \"hi\""});
     },
     [](QWidget& r) { Find<QListWidget>(r, "ListBox1").setCurrentRow(3); },
     R"(LISTBOX1="1,2,""3 4"",""say """"hi""""""";3)"},
    {"combo box",
     [](QWidget& r) {
       Named(&r, "ComboBox1", new QComboBox)->addItems({"A", "B", "C"});
     },
     [](QWidget& r) { Find<QComboBox>(r, "ComboBox1").setCurrentIndex(2); }, "COMBOBOX1=A,B,C;2"},
    {"check box", [](QWidget& r) { Named(&r, "CheckBox1", new QCheckBox("Check")); },
     [](QWidget& r) { Find<QCheckBox>(r, "CheckBox1").setChecked(true); }, "CHECKBOX1=1"},
    {"check box, tristate",
     [](QWidget& r) { Named(&r, "CheckBox1", new QCheckBox("Check"))->setTristate(true); },
     [](QWidget& r) { Find<QCheckBox>(r, "CheckBox1").setCheckState(Qt::PartiallyChecked); },
     "CHECKBOX1=2"},
    {"radio group, button group",
     [](QWidget& r) {
       AddRadios(r, Named(&r, "RadioGroup1", new QButtonGroup), {"AAA", "BBB", "CCC"});
     },
     [](QWidget& r) { RadiosOf(r)[2]->setChecked(true); }, "RADIOGROUP1=AAA,BBB,CCC;2"},
    {"radio group, group box",
     [](QWidget& r) {
       AddRadios(*Named(&r, "Colours", new QGroupBox("Colour")), nullptr, {"Red", "Green", "Blue"});
     },
     [](QWidget& r) { RadiosOf(Find<QGroupBox>(r, "Colours"))[1]->setChecked(true); },
     "COLOURS=Red,Green,Blue;1"},
    {"page control, tab widget",
     [](QWidget& r) {
       auto* tabs = Named(&r, "PageControl1", new QTabWidget);
       for (const char* title : {"One", "Two", "Three"}) tabs->addTab(new QWidget, title);
     },
     [](QWidget& r) { Find<QTabWidget>(r, "PageControl1").setCurrentIndex(2); }, "PAGECONTROL1=2"},
    {"page control, stacked widget",
     [](QWidget& r) {
       auto* stack = Named(&r, "Stack1", new QStackedWidget);
       stack->addWidget(new QWidget);
       stack->addWidget(new QWidget);
     },
     [](QWidget& r) { Find<QStackedWidget>(r, "Stack1").setCurrentIndex(1); }, "STACK1=1"},
    {"page control, tool box",
     [](QWidget& r) {
       auto* box = Named(&r, "ToolBox1", new QToolBox);
       for (const char* title : {"One", "Two", "Three"}) box->addItem(new QWidget, title);
     },
     [](QWidget& r) { Find<QToolBox>(r, "ToolBox1").setCurrentIndex(2); }, "TOOLBOX1=2"},
    {"group box, checkable",
     [](QWidget& r) {
       auto* box = Named(&r, "Proxy", new QGroupBox("Use a proxy"));
       box->setCheckable(true);
       box->setChecked(true);
     },
     [](QWidget& r) { Find<QGroupBox>(r, "Proxy").setChecked(false); }, "PROXY=0"},
    {"spin box", [](QWidget& r) { Named(&r, "Spin", new QSpinBox)->setRange(-100, 100); },
     [](QWidget& r) { Find<QSpinBox>(r, "Spin").setValue(-42); }, "SPIN=-42"},
    {"number box",
     [](QWidget& r) {
       auto* box = Named(&r, "Ratio", new QDoubleSpinBox);
       box->setDecimals(6);
       box->setRange(-1e6, 1e6);
     },
     [](QWidget& r) { Find<QDoubleSpinBox>(r, "Ratio").setValue(0.1); }, "RATIO=0.1"},
    {"number box, many decimals",
     [](QWidget& r) {
       auto* box = Named(&r, "Ratio", new QDoubleSpinBox);
       box->setDecimals(12);
       box->setRange(-1e6, 1e6);
     },
     [](QWidget& r) { Find<QDoubleSpinBox>(r, "Ratio").setValue(-123456.789012345678); },
     "RATIO=-123456.78901234567"},
    {"slider",
     [](QWidget& r) { Named(&r, "Volume", new QSlider(Qt::Horizontal))->setRange(0, 100); },
     [](QWidget& r) { Find<QSlider>(r, "Volume").setValue(73); }, "VOLUME=73"},
    {"dial", [](QWidget& r) { Named(&r, "Dial", new QDial)->setRange(-10, 10); },
     [](QWidget& r) { Find<QDial>(r, "Dial").setValue(-5); }, "DIAL=-5"},
    {"date", [](QWidget& r) { Named(&r, "Birthday", new QDateEdit(QDate(2000, 1, 1))); },
     [](QWidget& r) { Find<QDateEdit>(r, "Birthday").setDate(QDate(2024, 2, 29)); },
     "BIRTHDAY=2024-02-29"},
    {"time with milliseconds",
     [](QWidget& r) {
       Named(&r, "Alarm", new QTimeEdit(QTime(7, 0)))->setDisplayFormat("HH:mm:ss.zzz");
     },
     [](QWidget& r) { Find<QTimeEdit>(r, "Alarm").setTime(QTime(13, 45, 10, 250)); },
     "ALARM=13:45:10.250"},
    {"date and time",
     [](QWidget& r) {
       Named(&r, "When", new QDateTimeEdit(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
     },
     [](QWidget& r) {
       Find<QDateTimeEdit>(r, "When").setDateTime(QDateTime(QDate(2024, 5, 17), QTime(8, 0)));
     },
     "WHEN=2024-05-17T08:00:00"},
    {"multi-line text, plain text edit",
     [](QWidget& r) { Named(&r, "Notes", new QPlainTextEdit("draft")); },
     [](QWidget& r) {
       Find<QPlainTextEdit>(r, "Notes").setPlainText("line 1\nline 2\t\"q\"; a,b \\ end ");
     },
     R"(NOTES="line 1\nline 2\t""q""; a,b \\ end\s")"},
    {"multi-line text, plain text edit of a QTextEdit",
     [](QWidget& r) { Named(&r, "Signature", new QTextEdit)->setAcceptRichText(false); },
     [](QWidget& r) { Find<QTextEdit>(r, "Signature").setPlainText(" x\ny"); },
     R"(SIGNATURE=\sx\ny)"},
    {"splitter",
     [](QWidget& r) {
       auto* splitter = Named(&r, "Splitter1", new QSplitter);
       splitter->setHandleWidth(5);
       for (int i = 0; i < 3; ++i) splitter->addWidget(new QWidget);
       splitter->setGeometry(0, 0, 605, 100);
       splitter->setSizes({195, 200, 200});
     },
     [](QWidget& r) {
       Find<QSplitter>(r, "Splitter1").setSizes({100, 200, 295});
     },
     "SPLITTER1=100,200,295", true},
    {"table header", AddTable,
     [](QWidget& r) {
       QHeaderView& header = TableHeader(r);
       header.resizeSection(0, 120);
       header.resizeSection(1, 80);
       header.resizeSection(2, 200);
       header.moveSection(2, 1);
       header.setSortIndicatorShown(true);
       header.setSortIndicator(1, Qt::DescendingOrder);
     },
     "TABLE1=120,80,200;0,2,1;1;1"},
    // A hidden column's width is 0: hidden it comes back, and a column the
    // user showed comes back shown.
    {"table header, a column the user hid", AddTable,
     [](QWidget& r) {
       QHeaderView& header = TableHeader(r);
       header.resizeSection(0, 120);
       header.hideSection(1);
     },
     "TABLE1=120,0,100;0,1,2;-1;1"},
    {"table header, a column the user showed",
     [](QWidget& r) {
       AddTable(r);
       TableHeader(r).hideSection(2);
     },
     [](QWidget& r) {
       QHeaderView& header = TableHeader(r);
       header.showSection(2);
       header.resizeSection(2, 90);
     },
     "TABLE1=100,100,90;0,1,2;-1;1"},
    {"tree header, sorting view",
     [](QWidget& r) {
       auto* view = Named(&r, "Tree1", new QTreeView);
       view->setModel(ThreeColumns(view));
       view->header()->setStretchLastSection(false);
       view->setSortingEnabled(true);
       view->sortByColumn(0, Qt::AscendingOrder);
     },
     [](QWidget& r) {
       auto& view = Find<QTreeView>(r, "Tree1");
       for (int column : {0, 1, 2}) view.header()->resizeSection(column, 31 + column);
       view.sortByColumn(2, Qt::DescendingOrder);
     },
     "TREE1=31,32,33;0,1,2;2;1",
     false,
     {R"(TREE1.EXPANDED="")"}},
    // The typed text in an entry of its own; the combo box's keeps its bytes.
    {"combo box text",
     [](QWidget& r) {
       auto* combo = Named(&r, "Server", new QComboBox);
       combo->setEditable(true);
       combo->addItems({"localhost:5432", "db.local:5432"});
     },
     [](QWidget& r) {
       auto& combo = Find<QComboBox>(r, "Server");
       combo.setCurrentIndex(1);
       combo.setEditText("10.0.0.7:5432");
     },
     "SERVER=localhost:5432,db.local:5432;1",
     false,
     {"SERVER.TEXT=10.0.0.7:5432"}},
    {"combo box text, no items",
     [](QWidget& r) { Named(&r, "Host", new QComboBox)->setEditable(true); },
     [](QWidget& r) { Find<QComboBox>(r, "Host").setEditText("typed; with a blank"); },
     "HOST=;-1",
     false,
     {R"(HOST.TEXT="typed; with a blank")"}},
    {"key sequence",
     [](QWidget& r) { Named(&r, "Shortcut", new QKeySequenceEdit(QKeySequence("Ctrl+S"))); },
     [](QWidget& r) {
       Find<QKeySequenceEdit>(r, "Shortcut")
           .setKeySequence(QKeySequence::fromString("Ctrl+K, Ctrl+Shift+;"));
     },
     R"(SHORTCUT="Ctrl+K, Ctrl+Shift+;")"},
    {"key sequence, none",
     [](QWidget& r) { Named(&r, "Shortcut", new QKeySequenceEdit(QKeySequence("Ctrl+S"))); },
     [](QWidget& r) { Find<QKeySequenceEdit>(r, "Shortcut").clear(); }, R"(SHORTCUT="")"},
    {"calendar",
     [](QWidget& r) { Named(&r, "Due", new QCalendarWidget)->setSelectedDate(QDate(2000, 1, 1)); },
     [](QWidget& r) { Find<QCalendarWidget>(r, "Due").setSelectedDate(QDate(2024, 5, 17)); },
     "DUE=2024-05-17"},
    {"action, checkable",
     [](QWidget& r) { Named(&r, "ActionWrap", new QAction("Wrap"))->setCheckable(true); },
     [](QWidget& r) { Find<QAction>(r, "ActionWrap").setChecked(true); }, "ACTIONWRAP=1"},
    {"toggle button, push button",
     [](QWidget& r) { Named(&r, "Bold", new QPushButton("B"))->setCheckable(true); },
     [](QWidget& r) { Find<QPushButton>(r, "Bold").setChecked(true); }, "BOLD=1"},
    {"toggle button, tool button",
     [](QWidget& r) {
       auto* pin = Named(&r, "Pin", new QToolButton);
       pin->setCheckable(true);
       pin->setChecked(true);
     },
     [](QWidget& r) { Find<QToolButton>(r, "Pin").setChecked(false); }, "PIN=0"},
    {"radio button, in no group", [](QWidget& r) { Named(&r, "Alone", new QRadioButton("alone")); },
     [](QWidget& r) { Find<QRadioButton>(r, "Alone").setChecked(true); }, "ALONE=1"},
    // Its header's entry as a tree view's, then the paths of the expanded
    // items, escaped and quoted.
    {"expanded items",
     AddFolders,
     [](QWidget& r) {
       auto& tree = Find<QTreeWidget>(r, "Folders");
       tree.topLevelItem(0)->setExpanded(true);
       tree.topLevelItem(0)->child(0)->setExpanded(true);
       tree.topLevelItem(1)->setExpanded(true);
     },
     "FOLDERS=100;0;-1;1",
     false,
     {R"(FOLDERS.EXPANDED="Network,Network/TCP\/IP,""C:\\ and D:\\, all""")"}},
};

class KindTest : public BindingTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, WritesItsLineAndRestoresItIntoAFreshWidget) {
  const KindCase& c = GetParam();
  QWidget source;
  c.make(source);
  if (c.shown) {
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
  }
  c.set(source);
  std::vector<std::string> lines = {c.line};
  lines.insert(lines.end(), c.more.begin(), c.more.end());
  KeeperReport saved;
  EXPECT_EQ(Save(source, &saved), lines);
  ASSERT_EQ(saved.controls.size(), lines.size());
  for (const ControlReport& control : saved.controls) {
    EXPECT_EQ(control.outcome, ControlOutcome::kWritten) << control.name << ": " << control.reason;
  }

  QWidget fresh;
  c.make(fresh);
  if (c.shown) {
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
  }
  ASSERT_NE(Save(fresh), lines) << "the case changes nothing";
  const KeeperReport restored = Load(fresh, lines);
  ASSERT_EQ(restored.controls.size(), lines.size());
  for (const ControlReport& control : restored.controls) {
    EXPECT_EQ(control.outcome, ControlOutcome::kRestored) << control.name << ": " << control.reason;
  }
  EXPECT_EQ(Save(fresh), lines);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KindTest, ::testing::ValuesIn(kKindCases),
                         [](const auto& test_info) {
                           std::string name = test_info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// ---------------------------------------------------------------------------
// Which kind each class is: a derived class counts as its base; classes
// whose state is not the user's setting are not kept.

class SubclassedEdit : public QLineEdit {
  Q_OBJECT
};

TEST_F(BindingTest, KindsAreFoundByClassIncludingSubclasses) {
  QWidget root;
  Named(&root, "Subclassed", new SubclassedEdit);
  Named(&root, "Fonts", new QFontComboBox);
  Named(&root, "TableWidget", new QTableWidget(1, 2));
  Named(&root, "TreeWidget", new QTreeWidget)->setColumnCount(2);
  Named(&root, "RichText", new QTextEdit);
  Named(&root, "Browser", new QTextBrowser);
  Named(&root, "ScrollBar", new QScrollBar);
  Named(&root, "Button", new QPushButton("Go"));
  Named(&root, "Label", new QLabel("Text"));
  Named(&root, "Lonely", new QRadioButton("alone"));
  Named(&root, "PlainBox", new QGroupBox("Nothing to keep"));
  // Radio buttons of a named button group: the group is the radio group,
  // not the box they sit in.
  auto* box = Named(&root, "BoxOfGroup", new QGroupBox("Channel"));
  AddRadios(*box, Named(&root, "Channel", new QButtonGroup), {"stable", "beta"});

  KeeperReport report;
  Save(root, &report);
  std::map<std::string, std::string> kinds;
  for (const ControlReport& control : report.controls) kinds[control.name] = control.kind;
  EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"Subclassed", "edit box"},
                                                       {"Fonts", "combo box"},
                                                       {"Fonts.TEXT", "combo box text"},
                                                       {"TableWidget", "table header"},
                                                       {"TreeWidget", "table header"},
                                                       {"TreeWidget.EXPANDED", "expanded items"},
                                                       {"Lonely", "radio button"},
                                                       {"Channel", "radio group"}}));
}

// A group box's kind follows its state, looked up anew in each operation.
TEST_F(BindingTest, GroupBoxKindFollowsItsState) {
  QWidget root;
  auto* first = Named(&root, "First", new QGroupBox);
  auto* second = Named(&root, "Second", new QGroupBox);
  second->setCheckable(true);
  EXPECT_THAT(Save(root), ElementsAre("SECOND=1"));
  first->setCheckable(true);
  first->setChecked(false);
  second->setCheckable(false);
  AddRadios(*second, nullptr, {"x", "y"});
  EXPECT_THAT(Save(root), ElementsAre("FIRST=0", "SECOND=x,y;-1"));
}

// A button group that is not exclusive only bundles its buttons' signals:
// each check box keeps its own state, and no entry of the group overrides
// it, however the group and its buttons were made. The cases vary what
// comes first: the group or the buttons (the walk meets a group made first
// before the boxes, so its entry would be applied last), and whether the
// buttons join the group in creation order or the reverse.
struct ButtonGroupOrder {
  const char* name;
  bool group_first;
  bool join_reversed;
};

class NonExclusiveGroupTest : public BindingTest,
                              public ::testing::WithParamInterface<ButtonGroupOrder> {
 protected:
  // Three check boxes and a checkable push button in a named group.
  static void Make(QWidget& root) {
    const ButtonGroupOrder order = GetParam();
    QButtonGroup* group = nullptr;
    if (order.group_first) group = Named(&root, "Options", new QButtonGroup);
    std::vector<QAbstractButton*> buttons;
    for (const char* name : {"Upper", "Lower", "Digits"}) {
      buttons.push_back(Named(&root, name, new QCheckBox(QString::fromLatin1(name))));
    }
    auto* symbols = Named(&root, "Symbols", new QPushButton("Symbols"));
    symbols->setCheckable(true);
    buttons.push_back(symbols);
    if (group == nullptr) group = Named(&root, "Options", new QButtonGroup);
    group->setExclusive(false);
    if (order.join_reversed) std::reverse(buttons.begin(), buttons.end());
    for (QAbstractButton* button : buttons) group->addButton(button);
  }
};

TEST_P(NonExclusiveGroupTest, EachBoxKeepsItsOwnStateAndTheGroupWritesNothing) {
  QWidget saved;
  Make(saved);
  Find<QCheckBox>(saved, "Upper").setChecked(true);
  Find<QCheckBox>(saved, "Digits").setChecked(true);
  Find<QPushButton>(saved, "Symbols").setChecked(true);
  const std::vector<std::string> lines = Save(saved);
  EXPECT_THAT(lines, ElementsAre("UPPER=1", "LOWER=0", "DIGITS=1", "SYMBOLS=1"));

  QWidget restored;
  Make(restored);
  Load(restored, lines);
  EXPECT_TRUE(Find<QCheckBox>(restored, "Upper").isChecked());
  EXPECT_FALSE(Find<QCheckBox>(restored, "Lower").isChecked());
  EXPECT_TRUE(Find<QCheckBox>(restored, "Digits").isChecked());
  EXPECT_TRUE(Find<QPushButton>(restored, "Symbols").isChecked());
  // Restoring the form's own file and saving again changes nothing.
  EXPECT_EQ(Save(restored), lines);
}

// A file written when such a group was kept as a radio group still holds
// its entry: the entry names no control now and selects nothing.
TEST_P(NonExclusiveGroupTest, AnOldGroupEntryNoLongerUnchecksTheBoxes) {
  QWidget root;
  Make(root);
  const KeeperReport report =
      Load(root, {"UPPER=1", "LOWER=1", "DIGITS=1", "OPTIONS=Upper,Lower,Digits,Symbols;0"},
           ListMode::kClassic);
  for (const char* name : {"Upper", "Lower", "Digits"}) {
    EXPECT_TRUE(Find<QCheckBox>(root, name).isChecked()) << name;
  }
  EXPECT_THAT(report.unknown_entries, ElementsAre("OPTIONS"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryOrderOfCreation, NonExclusiveGroupTest,
    ::testing::Values(ButtonGroupOrder{"GroupFirst", true, false},
                      ButtonGroupOrder{"GroupFirstJoinedReversed", true, true},
                      ButtonGroupOrder{"ButtonsFirst", false, false},
                      ButtonGroupOrder{"ButtonsFirstJoinedReversed", false, true}),
    [](const ::testing::TestParamInfo<ButtonGroupOrder>& order) { return order.param.name; });

// Whether a button group is a radio group follows its exclusive flag, looked
// up anew in each operation.
TEST_F(BindingTest, ButtonGroupIsARadioGroupOnlyWhileExclusive) {
  QWidget root;
  auto* group = Named(&root, "Group", new QButtonGroup);
  AddRadios(root, group, {"a", "b"});
  group->buttons().constLast()->setChecked(true);
  EXPECT_THAT(Save(root), ElementsAre("GROUP=a,b;1"));
  group->setExclusive(false);
  EXPECT_THAT(Save(root), IsEmpty());
  group->setExclusive(true);
  EXPECT_THAT(Save(root), ElementsAre("GROUP=a,b;1"));
}

// ---------------------------------------------------------------------------
// Second entries: an object's part, listed right after it

// An editable combo box's typed text and a tree view's expanded items are
// components of their own, named by the object's name and a suffix, right
// after the object; they follow the object's state at each walk, and a form
// whose components are fixed leaves them out.
TEST_F(BindingTest, SecondEntriesFollowTheirObjectAndCanBeLeftOut) {
  QWidget root;
  Named(&root, "Fixed", new QComboBox);
  auto* typed = Named(&root, "Typed", new QComboBox);
  typed->setEditable(true);
  Named(&root, "Tree", new QTreeWidget);
  Named(&root, "After", new QLineEdit);
  WidgetForm form(&root);
  const auto names = [&form] {
    form.Refresh();
    std::vector<std::string> listed;
    for (int i = 0; i < form.ComponentCount(); ++i) listed.push_back(form.Components(i)->Name());
    return listed;
  };
  EXPECT_THAT(names(),
              ElementsAre("Fixed", "Typed", "Typed.TEXT", "Tree", "Tree.EXPANDED", "After"));
  // The walk reuses its components: each takes the name of what it is now.
  typed->setEditable(false);
  EXPECT_THAT(names(), ElementsAre("Fixed", "Typed", "Tree", "Tree.EXPANDED", "After"));
  typed->setEditable(true);
  EXPECT_THAT(names(),
              ElementsAre("Fixed", "Typed", "Typed.TEXT", "Tree", "Tree.EXPANDED", "After"));
  form.SetSecondEntriesListed(false);
  EXPECT_THAT(names(), ElementsAre("Fixed", "Typed", "Tree", "After"));
}

// ---------------------------------------------------------------------------
// Buttons and actions checked one by one

// A button that a group keeps as a whole is the group's item and has no
// entry of its own: the radio buttons of a radio group box and of an
// exclusive button group, the checkable buttons of an exclusive group, a
// tool button showing an action (the action is what is kept). A check box
// keeps its own entry and its bytes wherever it is. Any other radio button
// or checkable push or tool button keeps its checked state.
TEST_F(BindingTest, ButtonsAreKeptAloneUnlessAGroupKeepsThem) {
  QWidget root;
  auto* sizes = Named(&root, "Sizes", new QGroupBox);
  auto* layout = new QVBoxLayout(sizes);
  layout->addWidget(Named(sizes, "Small", new QRadioButton("S")));
  layout->addWidget(Named(sizes, "Large", new QRadioButton("L")));
  auto* align = Named(&root, "Align", new QButtonGroup);
  for (const char* name : {"Left", "Right"}) {
    auto* button = Named(&root, name, new QPushButton(name));
    button->setCheckable(true);
    align->addButton(button);
  }
  align->addButton(Named(&root, "Strict", new QCheckBox("Strict")));
  auto* loose = new QButtonGroup(&root);  // not exclusive, without a name
  loose->setExclusive(false);
  loose->addButton(Named(&root, "Free", new QRadioButton("free")));
  auto* shows = Named(&root, "ShowsAction", new QToolButton);
  auto* action = new QAction("Act", &root);
  action->setCheckable(true);
  shows->setDefaultAction(action);
  Named(&root, "Plain", new QPushButton("Go"));
  Find<QPushButton>(root, "Right").setChecked(true);

  KeeperReport report;
  const std::vector<std::string> lines = Save(root, &report);
  std::map<std::string, std::string> kinds;
  for (const ControlReport& control : report.controls) kinds[control.name] = control.kind;
  EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"Sizes", "radio group"},
                                                       {"Align", "radio group"},
                                                       {"Strict", "check box"},
                                                       {"Free", "radio button"}}));
  EXPECT_THAT(lines,
              ElementsAre("SIZES=S,L;-1", "ALIGN=Left,Right,Strict;1", "STRICT=0", "FREE=0"));
}

// Radio buttons in no group are auto-exclusive with their siblings: the
// checked one comes back by checking it, which unchecks the others as Qt
// does. A 0 for the checked one alone leaves it checked, as Qt does: only
// checking another moves the check.
TEST_F(BindingTest, LoneRadioButtonsComeBackAsQtChecksThem) {
  const auto make = [](QWidget& root) {
    auto* panel = new QWidget(&root);
    for (const char* name : {"Low", "Mid", "High"}) Named(panel, name, new QRadioButton(name));
  };
  QWidget saved;
  make(saved);
  Find<QRadioButton>(saved, "Mid").setChecked(true);
  const std::vector<std::string> lines = Save(saved);
  EXPECT_THAT(lines, ElementsAre("LOW=0", "MID=1", "HIGH=0"));

  QWidget restored;
  make(restored);
  Find<QRadioButton>(restored, "Low").setChecked(true);  // its 0 comes first
  Load(restored, lines);
  EXPECT_EQ(Save(restored), lines);
  Load(restored, {"HIGH=1"});
  EXPECT_THAT(Save(restored), ElementsAre("LOW=0", "MID=0", "HIGH=1"));
  const KeeperReport report = Load(restored, {"HIGH=0"});
  EXPECT_EQ(report.controls.at(2).outcome, ControlOutcome::kRestored);
  EXPECT_THAT(Save(restored), ElementsAre("LOW=0", "MID=0", "HIGH=1"));
}

// The kind of a button or an action follows its state (checkable, in an
// exclusive group), decided anew in each operation and apart for buttons
// of one class in different states.
TEST_F(BindingTest, ButtonAndActionKindsFollowTheirState) {
  QWidget root;
  auto* toggle = Named(&root, "Toggle", new QPushButton("T"));
  Named(&root, "Plain", new QPushButton("P"));
  auto* action = Named(&root, "Act", new QAction("A"));
  auto* radio = Named(&root, "Radio", new QRadioButton("R"));
  EXPECT_THAT(Save(root), ElementsAre("RADIO=0"));
  toggle->setCheckable(true);
  action->setCheckable(true);
  action->setChecked(true);
  EXPECT_THAT(Save(root), ElementsAre("TOGGLE=0", "ACT=1", "RADIO=0"));
  auto* group = Named(&root, "Group", new QButtonGroup);
  group->addButton(toggle);
  group->addButton(radio);
  radio->setChecked(true);
  EXPECT_THAT(Save(root), ElementsAre("ACT=1", "GROUP=T,R;1"));
  group->setExclusive(false);
  EXPECT_THAT(Save(root), ElementsAre("TOGGLE=0", "ACT=1", "RADIO=1"));
}

// Checkable actions with a name are kept wherever the form shows them: as
// its objects, in a menu of its menu bar (also a menu nobody owns, and its
// submenu), in a tool bar, among the root's own actions; each once, where
// first met. An action another window owns is that window's to keep; an
// excluded one is nobody's; one that is not checkable has nothing to keep.
TEST_F(BindingTest, CheckableActionsAreKeptWhereverTheFormShowsThem) {
  QMainWindow window;
  const auto checkable = [](QAction* action, const char* name) {
    action->setObjectName(name);
    action->setCheckable(true);
    return action;
  };
  QAction* wrap = checkable(new QAction("Wrap", &window), "Wrap");
  QMenu* view = window.menuBar()->addMenu("View");
  view->addAction(wrap);
  checkable(view->addAction("Ruler"), "Ruler");
  view->addAction("Plain")->setObjectName("Plain");
  QAction* hidden = checkable(view->addAction("Hidden"), "Hidden");
  auto* dialog = new QDialog(&window);
  view->addAction(checkable(new QAction("Foreign", dialog), "Foreign"));
  const auto loose = std::make_unique<QMenu>("Loose");  // owned by no widget
  checkable(loose->addAction("Grid"), "Grid");
  checkable(loose->addMenu("Sub")->addAction("Deep"), "Deep");
  window.menuBar()->addMenu(loose.get());
  QToolBar* tools = window.addToolBar("Tools");
  tools->addAction(wrap);
  checkable(tools->addAction("Bold"), "Bold");
  const auto full = std::make_unique<QAction>("Full screen");
  window.addAction(checkable(full.get(), "Full"));

  // The window's form, with Hidden left out.
  WidgetForm form(&window);
  form.SetExcluded(hidden, true);
  TUserConfig keeper(form, WidgetKinds());

  wrap->setChecked(true);
  full->setChecked(true);
  keeper.SaveToFile2(kStateFile);
  EXPECT_EQ(ReadBytes(kStateFile),
            StateFileBytes({"WRAP=1", "RULER=0", "GRID=0", "DEEP=0", "BOLD=0", "FULL=1"}));
  EXPECT_THAT(Save(*dialog), ElementsAre("FOREIGN=0"));
  // Wrap, an object of the window in a menu and a tool bar, is one component.
  std::vector<std::string> names;
  for (int i = 0; i < form.ComponentCount(); ++i) names.push_back(form.Components(i)->Name());
  EXPECT_EQ(std::count(names.begin(), names.end(), "Wrap"), 1);

  wrap->setChecked(false);
  full->setChecked(false);
  WriteBytes(kStateFile, StateFileBytes({"WRAP=1", "GRID=1", "DEEP=1", "FULL=1", "HIDDEN=1"}));
  keeper.LoadFromFile2(kStateFile);
  EXPECT_TRUE(wrap->isChecked());
  EXPECT_TRUE(full->isChecked());
  EXPECT_TRUE(loose->findChild<QAction*>("Grid")->isChecked());
  EXPECT_TRUE(loose->findChild<QAction*>("Deep")->isChecked());
  EXPECT_FALSE(hidden->isChecked()) << "an excluded action is not restored";
}

// ---------------------------------------------------------------------------
// Expanded items

TEST(ItemPathTest, AnyTextsComeBackThroughTheEntry) {
  const QStringList paths[] = {
      {"a"},
      {""},
      {"", ""},
      {"TCP/IP", "v4"},
      {"back\\slash", "\\/", "end\\", "/"},
      {"\\x41 is no escape here"},
      {"tab\tand\nbreak\x01"},
      {QString::fromUtf8("Größe/数量"), QString::fromUtf8("😀")},
      {"a,b; \"q\"", " blanks "},
  };
  for (const QStringList& texts : paths) {
    SCOPED_TRACE(texts.join(u'|').toStdString());
    const std::string path = qt::JoinItemPath(texts);
    // No text holds a separator: the only "/" that no backslash escapes
    // are those between the texts.
    qsizetype separators = 0;
    for (size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '\\') {
        ++i;
      } else if (path[i] == '/') {
        ++separators;
      }
    }
    EXPECT_EQ(separators, texts.size() - 1);
    EXPECT_EQ(path.find_first_of(std::string("\r\n\t\x01", 4)), std::string::npos);
    // Through the list of paths and the entry, as the keeper joins and
    // splits them.
    const std::string list = JoinFields({path, "other"}, ',');
    const std::vector<std::string> fields = SplitFields(JoinFields({list}, ';'), ';');
    ASSERT_EQ(fields.size(), 1u);
    const std::vector<std::string> items = SplitFields(fields[0], ',');
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(qt::SplitItemPath(items[0]), texts);
  }
  // A backslash that starts no escape stands for itself.
  EXPECT_EQ(qt::SplitItemPath(R"(a\qb\x4\xZZ\x80\)"), QStringList{R"(a\qb\x4\xZZ\x80\)"});
  EXPECT_EQ(qt::SplitItemPath(R"(x\/y/\\\x41)"), (QStringList{"x/y", "\\A"}));
}

// A tree view over a model of its own: three levels, an item text twice.
struct ModelTree {
  QStandardItemModel model;
  QTreeView* view;

  // rows: top-level texts, each with children "<text>1" holding "<text>1a".
  ModelTree(QWidget& root, const QStringList& rows) {
    for (const QString& text : rows) {
      auto* top = new QStandardItem(text);
      auto* child = new QStandardItem(text + "1");
      child->appendRow(new QStandardItem(text + "1a"));
      top->appendRow(child);
      model.appendRow(top);
    }
    view = Named(&root, "View", new QTreeView);
    view->setModel(&model);
  }
  QModelIndex At(int row) const { return model.index(row, 0); }
  QModelIndex Child(int row) const { return model.index(0, 0, At(row)); }
};

// Expanded items come back by their texts, wherever their rows are now;
// items of one path share one state; what the entry does not list is
// collapsed; a path that no longer leads to an item is named in the
// report, and the rest is applied.
TEST_F(BindingTest, ExpandedItemsComeBackByTheirTextsAndMissingOnesAreNamed) {
  QWidget saved;
  ModelTree before(saved, {"A", "B", "C", "D", "D"});
  before.view->expand(before.At(0));
  before.view->expand(before.Child(0));
  before.view->expand(before.At(2));
  before.view->expand(before.At(3));
  before.view->expand(before.At(4));     // the same path: written once
  before.view->expand(before.Child(1));  // below a collapsed item: not shown
  const std::vector<std::string> lines = Save(saved);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "VIEW.EXPANDED=A,A/A1,C,D");

  QWidget restored;
  ModelTree after(restored, {"D", "B", "A", "D", "E"});  // C gone, rows moved
  after.model.item(2)->child(0)->setText("A1 renamed");
  after.view->expand(after.At(1));
  after.view->expand(after.At(4));
  const KeeperReport report = Load(restored, lines);
  ASSERT_EQ(report.controls.size(), 2u);
  EXPECT_EQ(report.controls[1].outcome, ControlOutcome::kRejected);
  EXPECT_EQ(report.controls[1].reason, R"(expanded items no longer there: "A/A1", "C")");
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(after.view->isExpanded(after.At(row)), row == 0 || row == 2 || row == 3);
  }
}

// An entry holds at most 1,000 paths: the first ones in the tree's order
// are written, and the report says so.
TEST_F(BindingTest, AtMostAThousandExpandedItemsAreWritten) {
  QStringList rows;
  for (int i = 0; i < 1001; ++i) rows.append(QString::number(i));
  QWidget saved;
  ModelTree before(saved, rows);
  for (int row = 0; row < 1001; ++row) before.view->expand(before.At(row));
  KeeperReport report;
  const std::vector<std::string> lines = Save(saved, &report);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(SplitFields(lines[1].substr(lines[1].find('=') + 1), ',').size(), 1000u);
  EXPECT_THAT(report.controls.at(1).reason, ::testing::HasSubstr("more than 1000"));

  QWidget restored;
  ModelTree after(restored, rows);
  Load(restored, lines);
  EXPECT_TRUE(after.view->isExpanded(after.At(999)));
  EXPECT_FALSE(after.view->isExpanded(after.At(1000)));
}

// ---------------------------------------------------------------------------
// The walk

TEST_F(BindingTest, WalkListsNamedObjectsDepthFirstInCreationOrder) {
  QWidget root;
  root.setObjectName("Root");
  auto* tabs = Named(&root, "Tabs", new QTabWidget);
  auto* page = Named(&root, "Page1", new QWidget);
  tabs->addTab(page, "One");  // pages live below Qt's own stacked widget
  Named(page, "InPage", new QLineEdit);
  Named(page, "", new QCheckBox);  // no name: not listed
  for (const char* name : {"Page2", "Page3"}) {
    auto* more = Named(&root, name, new QWidget);
    tabs->addTab(more, name);
    Named(more, (std::string("In") + name).c_str(), new QLineEdit);
  }
  // Qt lowers new pages and raises the page it shows, reordering the
  // stack's children: the pages still come in page order.
  tabs->setCurrentIndex(2);
  tabs->setCurrentIndex(1);
  Named(&root, "qt_internal", new QLineEdit);
  auto* spin = Named(&root, "Spin", new QSpinBox);
  Named(spin, "InsideSpin", new QLineEdit);  // a composite's insides: not entered
  Named(&root, "Group", new QButtonGroup);
  auto* dialog = Named(&root, "ChildDialog", new QDialog(&root));
  Named(dialog, "InDialog", new QLineEdit);  // another window, another form
  auto* excluded = Named(&root, "Excluded", new QWidget);
  Named(excluded, "UnderExcluded", new QLineEdit);

  WidgetForm form(&root);
  form.SetExcluded(excluded, true);
  EXPECT_EQ(form.ComponentCount(), 0) << "nothing before the first walk";
  form.Refresh();
  std::vector<std::string> names;
  for (int i = 0; i < form.ComponentCount(); ++i) names.push_back(form.Components(i)->Name());
  EXPECT_THAT(names, ElementsAre("Root", "Tabs", "Page1", "InPage", "Page2", "InPage2", "Page3",
                                 "InPage3", "Spin", "Group", "UnderExcluded"));
}

// A walk keeps the last walk's number only when it finds just what that one
// found; each change in between that the keeper would see gives a new one.
TEST_F(BindingTest, WalkGenerationChangesExactlyWhenTheComponentsDo) {
  struct Case {
    const char* change;
    std::function<void(QWidget& root, WidgetForm& form)> make;
    bool same;
  };
  const auto child = [](QWidget& root, const char* name) {
    return root.findChild<QWidget*>(QString::fromLatin1(name));
  };
  const std::vector<Case> cases = {
      {"nothing", [](QWidget&, WidgetForm&) {}, true},
      {"a value",
       [&](QWidget& root, WidgetForm&) {
         static_cast<QLineEdit*>(child(root, "Edit"))->setText("new");
       },
       true},
      {"a rename",
       [&](QWidget& root, WidgetForm&) { child(root, "Edit")->setObjectName("Renamed"); }, false},
      {"a widget added", [](QWidget& root, WidgetForm&) { Named(&root, "Added", new QLineEdit); },
       false},
      {"a widget deleted", [&](QWidget& root, WidgetForm&) { delete child(root, "Check"); }, false},
      {"a widget moved",
       [&](QWidget& root, WidgetForm&) {
         QWidget* edit = child(root, "Edit");
         edit->setParent(child(root, "Box"));
       },
       false},
      {"a box made checkable",
       [&](QWidget& root, WidgetForm&) {
         static_cast<QGroupBox*>(child(root, "Box"))->setCheckable(true);
       },
       false},
      {"a radio button added to a box",
       [&](QWidget& root, WidgetForm&) { Named(child(root, "Box"), "", new QRadioButton("r")); },
       false},
      {"a list mode",
       [&](QWidget& root, WidgetForm& form) {
         form.SetListMode(child(root, "Combo"), ListMode::kClassic);
       },
       false},
      {"a secret allowed",
       [&](QWidget& root, WidgetForm& form) {
         form.SetSecretAllowed(static_cast<QLineEdit*>(child(root, "Edit")), true);
       },
       false},
      {"a widget excluded",
       [&](QWidget& root, WidgetForm& form) { form.SetExcluded(child(root, "Check"), true); },
       false},
  };
  std::vector<qulonglong> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    QWidget root;
    Named(&root, "Edit", new QLineEdit);
    Named(&root, "Check", new QCheckBox);
    Named(&root, "Combo", new QComboBox);
    Named(&root, "Box", new QGroupBox);
    WidgetForm form(&root);
    EXPECT_EQ(form.WalkGeneration(), 0u) << "before the first walk";
    form.Refresh();
    const qulonglong first = form.WalkGeneration();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), first), 0) << "never another form's";
    seen.push_back(first);
    c.make(root, form);
    form.Refresh();
    EXPECT_EQ(form.WalkGeneration() == first, c.same);
  }
}

// ---------------------------------------------------------------------------
// Comparing a widget's text with an entry's UTF-8 field (the restore leaves a
// widget alone when they are the same)

TEST(SameTextTest, AgreesWithConvertingTheFieldAndComparing) {
  const std::string fields[] = {
      "",
      "a",
      "abc",
      "ab",
      "abcd",
      "abC",
      "Größe",
      "Grösse",
      "数量",
      "😀",
      "x😀",
      "\xC3",                      // a lone lead byte: invalid UTF-8
      std::string("a\xFF") + "b",  // an invalid byte inside
      std::string("a\0b", 3),      // NUL inside
  };
  const QString texts[] = {
      "",
      "a",
      "abc",
      "ab",
      "abcd",
      QString::fromUtf8("Größe"),
      QString::fromUtf8("数量"),
      QString::fromUtf8("😀"),
      QString::fromUtf8("x😀"),
      QString(QChar(0xFFFD)),
      QString("a") + QChar(0xFFFD) + "b",
      QString("a") + QChar(0) + "b",
      QString(QChar(0xD83D)),  // a lone surrogate
  };
  for (const std::string& field : fields) {
    for (const QString& text : texts) {
      SCOPED_TRACE(::testing::PrintToString(field) + " vs " + text.toStdString());
      EXPECT_EQ(qt::SameText(text, field), text == QString::fromUtf8(field.data(), field.size()));
    }
  }
}

// ---------------------------------------------------------------------------
// Multi-line text

TEST(MultiLineTextTest, AnyTextComesBackExactlyAndNoEntryHoldsALineBreak) {
  const char kControls[] = "nul \0 and \x01\x1f\x7f control";
  const std::string texts[] = {
      "",
      " ",
      "  ",
      "a\r\nb\rc\nd",
      "\n\nleading and trailing breaks\n\n",
      "  blanks at both ends  ",
      "\ttabs\t",
      "quotes \" and \"\" ; semicolons, commas,,",
      "backslashes \\ \\n \\\\ \\x41 \\s and a last one \\",
      std::string(kControls, sizeof kControls - 1),
      "Größe 数量 😀",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string field = qt::EscapeMultiLine(text);
    EXPECT_EQ(field.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    EXPECT_EQ(TrimField(field), field) << "trimming takes nothing";
    // Through the entry's join and split, as the keeper does.
    const std::string value = JoinFields({field, "1"}, ';');
    EXPECT_EQ(value.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
    const std::vector<std::string> fields = SplitFields(value, ';');
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(qt::UnescapeMultiLine(fields[0]), text);
  }
}

TEST(MultiLineTextTest, BackslashesThatStartNoEscapeStandForThemselves) {
  EXPECT_EQ(qt::UnescapeMultiLine(R"(a\qb\x4\xZZ\x80\)"), R"(a\qb\x4\xZZ\x80\)");
  EXPECT_EQ(qt::UnescapeMultiLine(R"(\x41\x0a\s\\)"), "A\n \\");
}

TEST_F(BindingTest, PlainTextEditKeepsWhatItHoldsExactly) {
  QWidget root;
  auto* notes = Named(&root, "Notes", new QPlainTextEdit);
  // The widget itself turns CR and CR LF into LF; what it holds comes back.
  // A no-break space and a line separator (U+2028) stay what they are.
  const QString texts[] = {"  first\r\nsecond\rthird \"q\";,\t\n\n  ",
                           QString::fromUtf8("10\u00A0\u20AC, line\u2028same paragraph")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    notes->setPlainText(text);
    const QString held = notes->document()->toRawText();
    const std::vector<std::string> lines = Save(root);
    notes->setPlainText("changed");
    Load(root, lines);
    EXPECT_EQ(notes->document()->toRawText(), held);
  }
}

// A line edit gets back exactly the text it had, blanks at its ends
// included; the classic table writes the same bytes and trims on reading.
TEST_F(BindingTest, LineEditKeepsBlanksAtItsEndsUnlessClassic) {
  struct Case {
    const char* text;
    const char* line;     // what the file holds
    const char* classic;  // what the classic table reads back
  };
  const Case cases[] = {
      {" - ", R"(EDIT=" - ")", "-"},
      {"  lead", R"(EDIT="  lead")", "lead"},
      {"trail  ", R"(EDIT="trail  ")", "trail"},
      {"\ttab\t", "EDIT=\"\ttab\t\"", "tab"},
      {"a b", R"(EDIT="a b")", "a b"},
      {" \"q\"; ", R"(EDIT=" ""q""; ")", R"("q";)"},
      {"plain", "EDIT=plain", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QWidget root;
    auto* edit = Named(&root, "Edit", new QLineEdit);
    edit->setText(c.text);
    const std::vector<std::string> lines = Save(root);
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    EXPECT_EQ(Save(root, nullptr, ClassicWidgetKinds()), lines) << "the same bytes either way";
    edit->setText("changed");
    Load(root, lines);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    Load(root, lines, ListMode::kKeepItems, ClassicWidgetKinds());
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.classic));
  }
  // Blanks outside quotes (a hand edit) separate fields and are never text.
  QWidget root;
  auto* edit = Named(&root, "Edit", new QLineEdit);
  Load(root, {"EDIT=  spaced out  "});
  EXPECT_EQ(edit->text(), "spaced");
}

// ---------------------------------------------------------------------------
// The window's geometry

struct FitCase {
  QRect saved;
  QRect expected;
};

TEST(ScreenFitTest, SavedRectangleLandsFullyOnAScreenThatExists) {
  const QRect left(0, 0, 1280, 1000);      // primary, with a panel at the bottom
  const QRect right(1280, 200, 800, 600);  // a smaller second screen, lower down
  const QList<QRect> screens = {left, right};
  const FitCase cases[] = {
      {{100, 100, 640, 480}, {100, 100, 640, 480}},     // fits: unchanged
      {{1300, 250, 400, 300}, {1300, 250, 400, 300}},   // on the second screen
      {{1900, 700, 400, 300}, {1680, 500, 400, 300}},   // hanging off the second: moved in
      {{1600, 100, 1200, 900}, {1280, 200, 800, 600}},  // centre on the second, too big: shrunk
      {{3000, 3000, 640, 480}, {640, 520, 640, 480}},   // a screen that is gone: the primary
      {{-500, -400, 640, 480}, {0, 0, 640, 480}},       // above and left of everything
      {{-100, 100, 4000, 3000}, {0, 0, 1280, 1000}},    // larger than any screen
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(
        std::vector<int>{c.saved.x(), c.saved.y(), c.saved.width(), c.saved.height()}));
    EXPECT_EQ(qt::FitOntoScreens(c.saved, screens, left), c.expected);
  }
  // The frame counts: the title bar stays on the screen too.
  EXPECT_EQ(qt::FitOntoScreens({0, 0, 640, 480}, screens, left, QMargins(4, 30, 4, 4)),
            QRect(4, 30, 640, 480));
}

// A window saved on a larger screen (or a second one that is gone) comes
// back fully within the one screen of the offscreen platform.
TEST_F(BindingTest, WindowGeometryIsClampedOntoTheScreenOfToday) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(available.width(), 1900);
  QWidget window;
  window.setObjectName("MainWindow");
  window.setGeometry(10, 20, 300, 200);
  EXPECT_THAT(Save(window), ElementsAre("MAINWINDOW=10,20,300,200;0"));

  const KeeperReport report = Load(window, {"MAINWINDOW=1700,900,1600,1000;0"});
  ASSERT_EQ(report.controls.size(), 1u);
  EXPECT_EQ(report.controls[0].outcome, ControlOutcome::kRestored);
  EXPECT_THAT(report.controls[0].reason, ::testing::HasSubstr("moved"));
  EXPECT_TRUE(available.contains(window.geometry())) << window.geometry().x();
  EXPECT_EQ(window.geometry().size(),
            QSize(std::min(1600, available.width()), std::min(1000, available.height())));

  // Maximised: the normal rectangle is kept, and the state comes back.
  QWidget fresh;
  fresh.setObjectName("MainWindow");
  Load(fresh, {"MAINWINDOW=40,50,320,240;1"});
  EXPECT_TRUE(fresh.windowState() & Qt::WindowMaximized);
  fresh.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
  EXPECT_THAT(Save(fresh), ElementsAre("MAINWINDOW=40,50,320,240;1"));
}

enum class Before { kHidden, kShown, kShownMaximised, kMaximisedBeforeShow };

struct WindowCase {
  Before before;
  const char* line;
  QRect normal;    // the normal rectangle afterwards
  bool maximised;  // the state afterwards
  bool moved;      // reported as moved onto the screen
};

void SettleEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Whatever the window was doing, it ends with the saved normal rectangle
// (fitted to the screen) and the saved state; a missing state leaves the
// state as it was. The normal rectangle is what showNormal() brings and
// what the next save writes.
TEST_F(BindingTest, WindowTakesTheSavedNormalRectangleAndStateWhateverItWasDoing) {
  // The offscreen screen; a shown window there has a frame of 2 on each side.
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
  const QRect filled(2, 2, 796, 796);  // a shown window filling the screen
  const WindowCase cases[] = {
      {Before::kShownMaximised, "FORM=0,0,5000,5000;0", filled, false, true},
      {Before::kShownMaximised, "FORM=2,2,796,796;0", filled, false, false},
      {Before::kShownMaximised, "FORM=60,70,300,200;0", {60, 70, 300, 200}, false, false},
      {Before::kShownMaximised, "FORM=60,70,300,200;1", {60, 70, 300, 200}, true, false},
      {Before::kShownMaximised, "FORM=100,80,300,200", {100, 80, 300, 200}, true, false},
      {Before::kMaximisedBeforeShow, "FORM=60,70,300,200;1", {60, 70, 300, 200}, true, false},
      {Before::kMaximisedBeforeShow, "FORM=60,70,300,200;0", {60, 70, 300, 200}, false, false},
      {Before::kMaximisedBeforeShow, "FORM=100,80,300,200", {100, 80, 300, 200}, true, false},
      {Before::kHidden, "FORM=60,70,300,200;0", {60, 70, 300, 200}, false, false},
      {Before::kHidden, "FORM=60,70,300,200;1", {60, 70, 300, 200}, true, false},
      {Before::kHidden, "FORM=100,80,300,200", {100, 80, 300, 200}, false, false},
      {Before::kHidden, "FORM=700,100,300,200;0", {500, 100, 300, 200}, false, true},
      {Before::kShown, "FORM=60,70,300,200;0", {60, 70, 300, 200}, false, false},
      {Before::kShown, "FORM=60,70,300,200;1", {60, 70, 300, 200}, true, false},
      {Before::kShown, "FORM=100,80,300,200", {100, 80, 300, 200}, false, false},
      {Before::kShown, "FORM=0,0,5000,5000;0", filled, false, true},
  };
  for (const WindowCase& c : cases) {
    constexpr const char* kBefore[] = {"hidden", "shown", "shown maximised",
                                       "maximised before show"};
    SCOPED_TRACE(std::string(c.line) + " over a window " + kBefore[static_cast<int>(c.before)]);
    QWidget window;
    window.setObjectName("Form");
    window.setGeometry(50, 50, 200, 150);
    if (c.before == Before::kShown) window.show();
    if (c.before == Before::kShownMaximised) window.showMaximized();
    if (c.before == Before::kMaximisedBeforeShow) window.setWindowState(Qt::WindowMaximized);
    if (window.isVisible()) {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    SettleEvents();

    const KeeperReport report = Load(window, {c.line});
    ASSERT_EQ(report.controls.size(), 1u);
    EXPECT_EQ(report.controls[0].outcome, ControlOutcome::kRestored);
    EXPECT_EQ(report.controls[0].reason.find("moved") != std::string::npos, c.moved)
        << report.controls[0].reason;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SettleEvents();

    EXPECT_EQ(window.isMaximized(), c.maximised);
    EXPECT_EQ(window.normalGeometry(), c.normal);
    const std::string saved = "FORM=" + std::to_string(c.normal.x()) + "," +
                              std::to_string(c.normal.y()) + "," +
                              std::to_string(c.normal.width()) + "," +
                              std::to_string(c.normal.height()) + (c.maximised ? ";1" : ";0");
    EXPECT_THAT(Save(window), ElementsAre(saved));
    window.showNormal();
    SettleEvents();
    EXPECT_EQ(window.geometry(), c.normal) << "after showNormal()";
  }
}

}  // namespace
}  // namespace formkeeper::qt_test

#include "widget_kinds_test.moc"
