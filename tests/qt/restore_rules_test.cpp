// SPDX-License-Identifier: MIT
// Tests of how entries are applied to live widgets: a value that no longer
// fits leaves the widget as it was and is reported with its reason; the two
// list modes (the application's items kept and the saved item found by its
// text, or the classic replacement of items); and the classic kinds writing
// and restoring exactly as the keeper does over its in-memory form.
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "memory_form.h"

namespace formkeeper::qt_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

template <class T>
T* Add(QWidget& parent, const char* name, T* widget) {
  widget->setParent(&parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QGroupBox* RadioBox(QWidget& parent, const char* name, const QStringList& texts) {
  auto* box = Add(parent, name, new QGroupBox);
  auto* layout = new QVBoxLayout(box);
  for (const QString& text : texts) layout->addWidget(new QRadioButton(text, box));
  return box;
}

QList<QRadioButton*> Radios(QWidget& parent) {
  return parent.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

QStringList Texts(const QList<QRadioButton*>& radios) {
  QStringList texts;
  for (const QRadioButton* radio : radios) texts.append(radio->text());
  return texts;
}

// ---------------------------------------------------------------------------
// Values that do not fit the live widget

struct RejectCase {
  const char* line;
  const char* reason;  // a part of the reported reason
};

// List controls with items their user cannot choose now: a row that cannot
// be selected and a disabled one, a disabled combo-box item, a radio button
// disabled by the application, a list that takes no selection.
void BuildUnchoosableItems(QWidget& root) {
  auto* list = Add(root, "Rows", new QListWidget);
  list->addItems({"A", "B", "C", "D"});
  list->item(2)->setFlags(list->item(2)->flags() & ~Qt::ItemIsSelectable);
  list->item(3)->setFlags(list->item(3)->flags() & ~Qt::ItemIsEnabled);
  auto* combo = Add(root, "Choice", new QComboBox);
  combo->addItems({"A", "B", "C"});
  qobject_cast<QStandardItemModel*>(combo->model())->item(2)->setEnabled(false);
  QGroupBox* sizes = RadioBox(root, "Sizes", {"S", "M"});
  Radios(*sizes)[1]->setEnabled(false);
  auto* fixed = Add(root, "Fixed", new QListWidget);
  fixed->addItems({"P", "Q"});
  fixed->setSelectionMode(QAbstractItemView::NoSelection);
}

// One widget of each kind in a design state, on an unnamed root.
void BuildValidationForm(QWidget& root) {
  Add(root, "ListBox1", new QListWidget)->addItems({"A", "B", "C"});
  Add(root, "ComboBox1", new QComboBox)->addItems({"A", "B", "C"});
  RadioBox(root, "Colours", {"Red", "Green"});
  auto* tabs = Add(root, "Tabs", new QTabWidget);
  for (const char* title : {"1", "2", "3", "4"}) tabs->addTab(new QWidget, title);
  tabs->setTabVisible(2, false);  // tabs the user cannot choose now
  tabs->setTabEnabled(3, false);
  auto* tool_box = Add(root, "Drawers", new QToolBox);
  for (const char* title : {"1", "2"}) tool_box->addItem(new QWidget, title);
  tool_box->setItemEnabled(1, false);
  auto* proxy = Add(root, "Proxy", new QGroupBox);
  proxy->setCheckable(true);
  Add(root, "Spin", new QSpinBox)->setRange(-100, 100);
  Add(root, "Ratio", new QDoubleSpinBox)->setRange(0, 1e6);
  Add(root, "Volume", new QSlider)->setRange(0, 100);
  Add(root, "Birthday", new QDateEdit(QDate(2000, 1, 1)));
  Add(root, "Alarm", new QTimeEdit(QTime(7, 0)));
  Add(root, "When", new QDateTimeEdit(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
  auto* splitter = Add(root, "Splitter1", new QSplitter);
  for (int i = 0; i < 3; ++i) splitter->addWidget(new QWidget);
  auto* table = Add(root, "Table1", new QTableView);
  table->setModel(new QStandardItemModel(1, 3, table));
  Add(root, "Short", new QLineEdit)->setMaxLength(3);
  Add(root, "Number", new QLineEdit)->setValidator(new QIntValidator(0, 99, &root));
  auto* clock = Add(root, "Clock", new QLineEdit);
  clock->setInputMask("99:99");
  clock->setText("11:11");
  BuildUnchoosableItems(root);
  Add(root, "Shortcut", new QKeySequenceEdit);
  auto* due = Add(root, "Due", new QCalendarWidget);
  due->setDateRange(QDate(2020, 1, 1), QDate(2030, 12, 31));
  due->setSelectedDate(QDate(2024, 1, 1));
  Add(root, "Wrap", new QAction("Wrap"))->setCheckable(true);
  Add(root, "Bold", new QPushButton)->setCheckable(true);
  Add(root, "Alone", new QRadioButton);
  auto* server = Add(root, "Server", new QComboBox);
  server->setEditable(true);
  server->lineEdit()->setMaxLength(10);
  auto* port = Add(root, "Port", new QComboBox);
  port->setEditable(true);
  port->setValidator(new QIntValidator(1, 65535, port));
  auto* folders = Add(root, "Folders", new QTreeWidget);
  new QTreeWidgetItem(new QTreeWidgetItem(folders, {"A"}), {"A1"});
}

TEST_F(BindingTest, ValueThatDoesNotFitLeavesTheWidgetAsItWasAndSaysWhy) {
  // Each expanded item costs a search: an entry lists 1,000 at most.
  std::string too_many_paths = "FOLDERS.EXPANDED=A";
  for (int i = 1; i <= 1000; ++i) too_many_paths += ",A" + std::to_string(i);
  const RejectCase cases[] = {
      {"LISTBOX1=A,B,C;9", "index 9 is past the 3 saved items"},
      {"LISTBOX1=A,B,C;-2", "index -2 is below -1"},
      {"LISTBOX1=X,Y;1", R"(item "Y" is no longer there)"},
      {"COMBOBOX1=A,B;x", R"(index "x" is not a number)"},
      {"COLOURS=Red,Blue;1", R"(item "Blue" is no longer there)"},
      {"TABS=4", "page 4 does not exist (4 pages)"},
      {"TABS=2", "page 2 is hidden"},
      {"TABS=3", "page 3 is disabled"},
      {"TABS=-1", "page -1 does not exist"},
      {"TABS=two", R"(page "two" is not a number)"},
      {"TABS=-2", "page -2 does not exist"},
      {"DRAWERS=1", "page 1 is disabled"},
      {"DRAWERS=2", "page 2 does not exist (2 pages)"},
      {"PROXY=yes", R"("yes" is not 1 or 0)"},
      {"SPIN=101", "101 is outside -100..100"},
      {"SPIN=1.5", "is not a whole number"},
      {"RATIO=1e999", "is not a number"},
      {"RATIO=nan", "is not a number"},
      {"RATIO=0,5", "is not a number"},
      {"RATIO=2e6", "2e6 is outside 0..1000000"},
      {"RATIO=+-1", "is not a number"},
      {"RATIO=+", "is not a number"},
      {"VOLUME=-1", "outside 0..100"},
      {"BIRTHDAY=2023-02-29", "is not a date"},
      {"BIRTHDAY=2024-13-01", "is not a date"},
      {"BIRTHDAY=2024-1-1", "is not a date"},
      {"BIRTHDAY=1700-01-01", "outside 1752-09-14"},
      {"ALARM=24:00:01", "is not a time"},
      {"WHEN=tomorrow", "is not a date and time"},
      {"SPLITTER1=100,200", "the splitter has 3 panes, the entry 2"},
      {"SPLITTER1=0,0,0", "are not sizes of panes"},
      {"SPLITTER1=a,b,c", "is not a list of sizes"},
      // Sums past an int: panes outside the splitter, or ignored.
      {"SPLITTER1=2147483647,2147483647,2147483647", "are not sizes of panes"},
      {"SPLITTER1=2000000000,1000000000,1", "are not sizes of panes"},
      {"TABLE1=2000000,20,30", "are not column widths (0 to 1048575)"},
      {"TABLE1=10,20;0,1;0;0", "do not fit the view's 3 columns"},
      {"TABLE1=10,20,30;0,0,1", "is not an order of the 3 columns"},
      {"TABLE1=10,20,30;0,1,2;3;0", "is not one of the 3 columns"},
      {"TABLE1=10,20,30;0,1,2;1;2", R"(sort order "2" is not 0 or 1)"},
      {"SHORT=abcd", "the text has 4 characters, the box takes at most 3"},
      {"NUMBER=abc", "validator refuses"},
      {"CLOCK=ab:cd", R"(input mask "99:99" does not take the text "ab:cd")"},
      // Items the user could not choose now.
      {"ROWS=A,B,C,D;2", R"(item "C": row 2 cannot be selected)"},
      {"ROWS=A,B,C,D;3", R"(item "D": row 3 is disabled)"},
      {"CHOICE=A,B,C;2", R"(item "C": item 2 is disabled)"},
      {"SIZES=S,M;1", R"(item "M": button 1 is disabled)"},
      {"FIXED=P,Q;0", R"(item "P": the list takes no selection)"},
      // The kinds added since, and the second entries.
      {"SHORTCUT=Ctrl+Foo", R"("Ctrl+Foo" is not a key sequence)"},
      {"SHORTCUT=Frobnicate", R"("Frobnicate" is not a key sequence)"},
      {"DUE=2023-02-29", R"("2023-02-29" is not a date (yyyy-MM-dd))"},
      {"DUE=2024-5-17", "is not a date"},
      {"DUE=2019-12-31", "2019-12-31 is outside 2020-01-01..2030-12-31"},
      {"DUE=2031-01-01", "2031-01-01 is outside 2020-01-01..2030-12-31"},
      {"WRAP=yes", R"("yes" is not 1 or 0)"},
      {"BOLD=2", R"("2" is not 1 or 0)"},
      {"ALONE=on", R"("on" is not 1 or 0)"},
      {"SERVER.TEXT=10.0.0.7:5432", "the text has 13 characters, the box takes at most 10"},
      {"PORT.TEXT=http", R"(the box's validator refuses the text "http")"},
      {"FOLDERS.EXPANDED=Gone,A/Gone", R"(expanded items no longer there: "Gone", "A/Gone")"},
      {too_many_paths.c_str(), "1001 expanded items are more than an entry may hold (1000)"},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.line);
    QWidget root;
    BuildValidationForm(root);
    const std::vector<std::string> before = Save(root);
    const KeeperReport report = Load(root, {c.line});
    int rejected = 0;
    for (const ControlReport& control : report.controls) {
      if (control.outcome == ControlOutcome::kNoEntry) continue;
      ++rejected;
      EXPECT_EQ(control.outcome, ControlOutcome::kRejected) << control.name;
      EXPECT_THAT(control.reason, HasSubstr(c.reason)) << control.name;
    }
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(Save(root), before) << "the widget changed";
  }
}

// The root window's geometry: a rectangle that is none keeps the window
// where it is.
TEST_F(BindingTest, WindowEntryThatIsNoRectangleIsRejected) {
  for (const char* line :
       {"WIN=1,2,3", "WIN=0,0,0,10", "WIN=0,0,100,100;2", "WIN=9999999,0,10,10"}) {
    SCOPED_TRACE(line);
    QWidget window;
    window.setObjectName("Win");
    window.setGeometry(10, 20, 300, 200);
    const KeeperReport report = Load(window, {line});
    ASSERT_EQ(report.controls.size(), 1u);
    EXPECT_EQ(report.controls[0].outcome, ControlOutcome::kRejected);
    EXPECT_EQ(window.geometry(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  }
}

// ---------------------------------------------------------------------------
// Keeping the application's items: the saved item is found by its text.

struct KeepCase {
  const char* line;
  std::vector<std::string> expected;  // the lines written afterwards
};

TEST_F(BindingTest, KeepItemsSelectsTheSavedItemByItsTextAmongTheApplicationsItems) {
  const KeepCase cases[] = {
      // Reordered by an update: the user's choice stays.
      {"LISTBOX1=Large,Medium,Small;0", {"LISTBOX1=Small,Medium,Large;2"}},
      {"COMBOBOX1=Large,Medium,Small;1", {"COMBOBOX1=Small,Medium,Large;1"}},
      {"COLOURS=Blue,Red;0", {"COLOURS=Red,Green,Blue;2"}},
      // A text twice: the one at the saved position, when it is there.
      {"LISTBOX1=Small,Small,Large;1", {"LISTBOX1=Small,Medium,Large;0"}},
      // -1: nothing selected.
      {"LISTBOX1=Small;-1", {"LISTBOX1=Small,Medium,Large;-1"}},
      {"COLOURS=Red;-1", {"COLOURS=Red,Green,Blue;-1"}},
      // Only the items: nothing to select, nothing changes.
      {"COMBOBOX1=X,Y", {"COMBOBOX1=Small,Medium,Large;0"}},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.line);
    QWidget root;
    auto* list = Add(root, "ListBox1", new QListWidget);
    list->addItems({"Small", "Medium", "Large"});
    Add(root, "ComboBox1", new QComboBox)->addItems({"Small", "Medium", "Large"});
    RadioBox(root, "Colours", {"Red", "Green", "Blue"});
    // Selections that the -1 cases clear.
    list->setCurrentRow(1);
    Radios(*root.findChild<QGroupBox*>("Colours"))[1]->setChecked(true);

    const KeeperReport report = Load(root, {c.line});
    for (const ControlReport& control : report.controls) {
      EXPECT_NE(control.outcome, ControlOutcome::kRejected)
          << control.name << ": " << control.reason;
    }
    const std::vector<std::string> lines = Save(root);
    for (const std::string& expected : c.expected) {
      EXPECT_THAT(lines, ::testing::Contains(expected));
    }
  }
}

TEST_F(BindingTest, KeepItemsLeavesAnEditableComboBoxsTextForMinusOne) {
  QWidget root;
  auto* combo = Add(root, "ComboBox1", new QComboBox);
  combo->setEditable(true);
  combo->addItems({"A", "B"});
  combo->setEditText("typed");
  Load(root, {"COMBOBOX1=A,B;-1"});
  EXPECT_EQ(combo->currentText(), "typed");
}

// ---------------------------------------------------------------------------
// The classic mode: the saved items replace the widget's.

TEST_F(BindingTest, ClassicModeReplacesTheItemsAndReportsAnIndexThatDidNotFit) {
  QWidget root;
  auto* list = Add(root, "ListBox1", new QListWidget);
  list->addItems({"A", "B", "C"});
  list->setCurrentRow(0);
  auto* combo = Add(root, "ComboBox1", new QComboBox);
  combo->setEditable(true);
  combo->addItems({"A", "B"});
  combo->setEditText("typed");

  KeeperReport report = Load(root, {"LISTBOX1=x,y,z;1", "COMBOBOX1=P,Q;-1"}, ListMode::kClassic);
  EXPECT_THAT(Save(root),
              ElementsAre("LISTBOX1=x,y,z;1", "COMBOBOX1=P,Q;-1", "COMBOBOX1.TEXT=typed"));
  EXPECT_EQ(combo->currentText(), "typed") << "the edit text survives the new items";

  report = Load(root, {"LISTBOX1=a,b;5", "COMBOBOX1=;-1"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("LISTBOX1=a,b;-1", "COMBOBOX1=;-1", "COMBOBOX1.TEXT=typed"));
  ASSERT_EQ(report.controls.size(), 3u);
  EXPECT_EQ(report.controls[0].outcome, ControlOutcome::kRejected);
  EXPECT_EQ(report.controls[0].reason, "index 5 is past the 2 items; nothing is selected");
  EXPECT_EQ(report.controls[1].outcome, ControlOutcome::kRestored);
  EXPECT_EQ(report.controls[2].outcome, ControlOutcome::kNoEntry);
}

// The classic mode writes the saved items, but an index that comes to an
// item the user could not choose now leaves the selection as it was.
TEST_F(BindingTest, ClassicModeRejectsAnIndexAtAnItemThatCannotBeChosen) {
  const RejectCase cases[] = {
      {"ROWS=A,B,C,D;2", "row 2 cannot be selected"}, {"ROWS=A,B,C,D;3", "row 3 is disabled"},
      {"CHOICE=A,B,C;2", "item 2 is disabled"},       {"SIZES=S,M;1", "button 1 is disabled"},
      {"SIZES=S,M;7", "button 1 is disabled"},  // clamped onto it
      {"FIXED=X,Y;0", "the list takes no selection"},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.line);
    QWidget root;
    BuildUnchoosableItems(root);
    const KeeperReport report = Load(root, {c.line}, ListMode::kClassic);
    int rejected = 0;
    for (const ControlReport& control : report.controls) {
      if (control.outcome == ControlOutcome::kNoEntry) continue;
      ++rejected;
      EXPECT_EQ(control.outcome, ControlOutcome::kRejected) << control.name;
      EXPECT_EQ(control.reason, c.reason) << control.name;
    }
    EXPECT_EQ(rejected, 1);
    // The saved items are there; what is selected is what was before.
    const std::string items(c.line, std::string_view(c.line).rfind(';'));
    const char* before = std::string_view(c.line).starts_with("CHOICE") ? ";0" : ";-1";
    EXPECT_THAT(Save(root), ::testing::Contains(items + before));
  }
}

// A classic entry whose items the control holds already changes only the
// selection, and only when it differs: the application's items (with their
// data), its model and its signals are left alone. A list box that had
// several rows selected ends with exactly the saved one, as after a
// replacement of its items.
TEST_F(BindingTest, ClassicModeLeavesItemsThatAreAlreadyThere) {
  QWidget root;
  auto* list = Add(root, "ListBox1", new QListWidget);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->addItems({"A", "B", "C"});
  list->item(1)->setData(Qt::UserRole, 42);
  list->item(0)->setSelected(true);
  list->item(2)->setSelected(true);
  auto* combo = Add(root, "ComboBox1", new QComboBox);
  combo->addItems({"P", "Q"});
  combo->setItemData(1, 7);
  combo->setCurrentIndex(1);
  QGroupBox* box = RadioBox(root, "RadioGroup1", {"X", "Y"});
  Radios(*box)[0]->setChecked(true);

  QSignalSpy list_reset(list->model(), &QAbstractItemModel::modelReset);
  QSignalSpy combo_rows_removed(combo->model(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy combo_index(combo, &QComboBox::currentIndexChanged);
  QSignalSpy radio_toggled(Radios(*box)[0], &QRadioButton::toggled);

  Load(root, {"LISTBOX1=A,B,C;0", "COMBOBOX1=P,Q;1", "RADIOGROUP1=X,Y;0"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("LISTBOX1=A,B,C;0", "COMBOBOX1=P,Q;1", "RADIOGROUP1=X,Y;0"));
  EXPECT_EQ(list->selectedItems().size(), 1) << "only the saved row stays selected";
  EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), 42);
  EXPECT_EQ(combo->itemData(1).toInt(), 7);
  EXPECT_EQ(list_reset.count(), 0);
  EXPECT_EQ(combo_rows_removed.count(), 0);
  EXPECT_EQ(combo_index.count(), 0);
  EXPECT_EQ(radio_toggled.count(), 0);

  Load(root, {"LISTBOX1=A,B,C;2", "COMBOBOX1=P,Q;0", "RADIOGROUP1=X,Y;1"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("LISTBOX1=A,B,C;2", "COMBOBOX1=P,Q;0", "RADIOGROUP1=X,Y;1"));
  EXPECT_EQ(list_reset.count(), 0);
  EXPECT_EQ(combo_index.count(), 1);
  EXPECT_EQ(radio_toggled.count(), 1);
}

// A group box's radio buttons are added (into its layout, after the last
// one) and hidden; the checked position is kept, lowered to the last
// button, then the saved index clamped into the buttons.
TEST_F(BindingTest, ClassicModeGivesAGroupBoxItsButtonsAndClampsTheIndex) {
  QWidget root;
  QGroupBox* box = RadioBox(root, "Colours", {"Red", "Green", "Blue"});
  auto* below = new QLabel("a label after the buttons", box);
  box->layout()->addWidget(below);
  Radios(*box)[1]->setChecked(true);

  Load(root, {"COLOURS=One,Two,Three,Four,Five"}, ListMode::kClassic);
  EXPECT_EQ(Texts(Radios(*box)), QStringList({"One", "Two", "Three", "Four", "Five"}));
  EXPECT_TRUE(Radios(*box)[1]->isChecked());
  auto* layout = static_cast<QBoxLayout*>(box->layout());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layout->indexOf(Radios(*box)[i]), i);
  EXPECT_EQ(layout->indexOf(below), 5) << "new buttons go right after the last one";

  Load(root, {"COLOURS=X,Y;1"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("COLOURS=X,Y;1"));
  Load(root, {"COLOURS=Solo"}, ListMode::kClassic);  // the position, lowered
  EXPECT_THAT(Save(root), ElementsAre("COLOURS=Solo;0"));

  const KeeperReport report = Load(root, {"COLOURS=P,Q,R;99"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("COLOURS=P,Q,R;2"));
  EXPECT_EQ(report.controls.at(0).reason,
            "index 99 is past the 3 buttons; the last one is checked");
  Load(root, {"COLOURS=P,Q,R;-5"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("COLOURS=P,Q,R;-1"));

  // No buttons left in the items, all hidden: still a radio group.
  Load(root, {"COLOURS=;-1"}, ListMode::kClassic);
  EXPECT_EQ(Radios(*box).size(), 5);
  for (const QRadioButton* radio : Radios(*box)) EXPECT_TRUE(radio->isHidden());
  EXPECT_THAT(Save(root), ElementsAre("COLOURS=;-1"));
  Load(root, {"COLOURS=again;0"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("COLOURS=again;0"));
}

// Buttons are widgets, made and laid out one by one: a hostile entry with a
// huge list of items must not stall the application making them. An entry
// may grow a group to 1,000 buttons; one with more is rejected untouched.
TEST_F(BindingTest, ClassicModeGrowsARadioGroupToAThousandButtonsAtMost) {
  QWidget root;
  QGroupBox* box = RadioBox(root, "Colours", {"Red", "Green"});
  const auto items = [](int n) {
    std::string line = "COLOURS=";
    for (int i = 0; i < n; ++i) line += (i == 0 ? "b" : ",b") + std::to_string(i);
    return line + ";0";
  };
  const KeeperReport refused = Load(root, {items(1001)}, ListMode::kClassic);
  EXPECT_EQ(refused.controls.at(0).outcome, ControlOutcome::kRejected);
  EXPECT_THAT(refused.controls.at(0).reason, HasSubstr("1001 buttons are more than"));
  EXPECT_EQ(Texts(Radios(*box)), QStringList({"Red", "Green"}));

  const KeeperReport taken = Load(root, {items(1000)}, ListMode::kClassic);
  EXPECT_EQ(taken.controls.at(0).outcome, ControlOutcome::kRestored);
  EXPECT_EQ(Radios(*box).size(), 1000);
  EXPECT_THAT(Save(root), ElementsAre(items(1000)));
}

// Number texts as people write them.
TEST_F(BindingTest, APlusSignIsTakenForNumbers) {
  QWidget root;
  BuildValidationForm(root);
  Load(root, {"RATIO=+1.5", "SPIN=+5"});
  EXPECT_THAT(Save(root), IsSupersetOf({"RATIO=1.5", "SPIN=5"}));
}

// A text that fits a line edit's input mask is restored as it stands.
TEST_F(BindingTest, TextThatFitsTheInputMaskIsRestored) {
  QWidget root;
  BuildValidationForm(root);
  const KeeperReport report = Load(root, {"CLOCK=07:45"});
  for (const ControlReport& control : report.controls) {
    if (control.name == "Clock") {
      EXPECT_EQ(control.outcome, ControlOutcome::kRestored);
    }
  }
  EXPECT_THAT(Save(root), IsSupersetOf({"CLOCK=07:45"}));
}

// A QButtonGroup's new buttons join the group, next to its last button.
TEST_F(BindingTest, ClassicModeAddsButtonGroupButtonsNextToTheLastOne) {
  QWidget root;
  auto* holder = new QWidget(&root);
  auto* layout = new QHBoxLayout(holder);
  auto* group = Add(root, "RadioGroup1", new QButtonGroup);
  for (const char* text : {"A", "B"}) {
    auto* radio = new QRadioButton(text, holder);
    group->addButton(radio);
    layout->addWidget(radio);
  }
  layout->addStretch();

  Load(root, {"RADIOGROUP1=A,B,C,D;3"}, ListMode::kClassic);
  EXPECT_THAT(Save(root), ElementsAre("RADIOGROUP1=A,B,C,D;3"));
  ASSERT_EQ(group->buttons().size(), 4);
  EXPECT_EQ(group->buttons()[3]->parentWidget(), holder);
  EXPECT_EQ(layout->indexOf(group->buttons()[3]), 3);
}

// A radio group over buttons the application owns as members, never on the
// heap: a group box's own radio buttons, or a QButtonGroup over buttons in
// an unnamed box. Deleting one of them would crash; they are declared after
// the root and the box, so they go first.
struct OwnedRadioGroup {
  explicit OwnedRadioGroup(bool button_group) {
    box.setParent(&root);
    auto* layout = new QVBoxLayout(&box);
    if (button_group) {
      group.setParent(&root);
      group.setObjectName("RadioGroup1");
    } else {
      box.setObjectName("RadioGroup1");
    }
    for (int i = 0; i < 4; ++i) {
      buttons[i].setParent(&box);
      buttons[i].setText(QString(QChar('A' + i)));
      if (button_group) group.addButton(&buttons[i]);
      layout->addWidget(&buttons[i]);
      pointers[i] = &buttons[i];
    }
  }

  // The group's radio buttons, the hidden ones and new ones included.
  QList<QRadioButton*> AllButtons() const { return Radios(const_cast<QGroupBox&>(box)); }

  QWidget root;
  QGroupBox box;
  QButtonGroup group;
  QRadioButton buttons[4];
  QPointer<QRadioButton> pointers[4];
};

constexpr struct {
  const char* name;
  bool button_group;
} kOwnedRadioGroups[] = {{"group box", false}, {"button group", true}};

// Fewer saved items than buttons: the surplus buttons leave the items but
// stay the application's, unchecked (the checked one among them too, in an
// exclusive group) and hidden; the file lists exactly the saved items.
TEST_F(BindingTest, ClassicModeHidesSurplusButtonsWithoutDestroyingThem) {
  for (const auto& kind : kOwnedRadioGroups) {
    SCOPED_TRACE(kind.name);
    OwnedRadioGroup radios(kind.button_group);
    radios.buttons[3].setChecked(true);

    Load(radios.root, {"RADIOGROUP1=a,b;0"}, ListMode::kClassic);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ASSERT_FALSE(radios.pointers[i].isNull());
      EXPECT_EQ(radios.buttons[i].isHidden(), i >= 2);
      EXPECT_EQ(radios.buttons[i].isChecked(), i == 0);
    }
    EXPECT_EQ(Texts(radios.AllButtons()), QStringList({"a", "b", "C", "D"}));
    EXPECT_THAT(Save(radios.root), ElementsAre("RADIOGROUP1=a,b;0"));

    Load(radios.root, {"RADIOGROUP1=;-1"}, ListMode::kClassic);
    EXPECT_EQ(radios.AllButtons().size(), 4);
    for (const QRadioButton* button : radios.AllButtons()) {
      EXPECT_TRUE(button->isHidden() && !button->isChecked()) << button->text().toStdString();
    }
    EXPECT_THAT(Save(radios.root), ElementsAre("RADIOGROUP1=;-1"));
  }
}

// More saved items again: the hidden buttons come back first, in their
// order, with the saved texts, shown unless the application had hidden them
// itself; only then are new buttons made, after the last one.
TEST_F(BindingTest, ClassicModeTakesHiddenButtonsBackBeforeMakingNewOnes) {
  for (const auto& kind : kOwnedRadioGroups) {
    SCOPED_TRACE(kind.name);
    OwnedRadioGroup radios(kind.button_group);
    radios.buttons[1].setChecked(true);
    radios.buttons[2].hide();  // the application's choice; still an item

    Load(radios.root, {"RADIOGROUP1=x;0"}, ListMode::kClassic);
    Load(radios.root, {"RADIOGROUP1=p,q,r;2"}, ListMode::kClassic);
    EXPECT_THAT(Save(radios.root), ElementsAre("RADIOGROUP1=p,q,r;2"));
    ASSERT_EQ(radios.AllButtons().size(), 4) << "no new button while hidden ones are there";
    EXPECT_EQ(Texts(radios.AllButtons()), QStringList({"p", "q", "r", "D"}));
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(radios.buttons[i].isHidden(), i >= 2);
      EXPECT_EQ(radios.buttons[i].isChecked(), i == 2);
    }

    Load(radios.root, {"RADIOGROUP1=1,2,3,4,5;4"}, ListMode::kClassic);
    EXPECT_THAT(Save(radios.root), ElementsAre("RADIOGROUP1=1,2,3,4,5;4"));
    const QList<QRadioButton*> all = radios.AllButtons();
    ASSERT_EQ(all.size(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(all[i], &radios.buttons[i]) << i;
    EXPECT_EQ(Texts(all), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(all[2]->isHidden());
    EXPECT_FALSE(all[3]->isHidden());
    EXPECT_FALSE(all[4]->isHidden());
    EXPECT_TRUE(all[4]->isChecked());
    EXPECT_EQ(radios.box.layout()->indexOf(all[4]), 4);
    if (kind.button_group) {
      EXPECT_EQ(radios.group.buttons().size(), 5);
    }
  }
}

// An editable combo box's typed text comes back in both list modes, in an
// entry of its own after the combo box's, whose items and index keep their
// bytes: where the text is none of the items (it never becomes one), and
// where the box has no items at all.
TEST_F(BindingTest, EditableComboBoxKeepsItsTypedTextInBothListModes) {
  const auto make = [](QWidget& root) {
    auto* hosts = Add(root, "Hosts", new QComboBox);
    hosts->setEditable(true);
    hosts->addItems({"db1:5432", "db2:5432"});
    Add(root, "Empty", new QComboBox)->setEditable(true);
  };
  QWidget saved;
  make(saved);
  saved.findChild<QComboBox*>("Hosts")->setEditText("10.0.0.7:5432");
  saved.findChild<QComboBox*>("Empty")->setEditText("typed");
  const std::vector<std::string> lines = Save(saved);
  EXPECT_THAT(lines, ElementsAre("HOSTS=db1:5432,db2:5432;0", "HOSTS.TEXT=10.0.0.7:5432",
                                 "EMPTY=;-1", "EMPTY.TEXT=typed"));
  for (const ListMode mode : {ListMode::kKeepItems, ListMode::kClassic}) {
    SCOPED_TRACE(mode == ListMode::kClassic ? "classic" : "keep items");
    QWidget restored;
    make(restored);
    Load(restored, lines, mode);
    const auto* hosts = restored.findChild<QComboBox*>("Hosts");
    EXPECT_EQ(hosts->currentText(), "10.0.0.7:5432");
    EXPECT_EQ(hosts->currentIndex(), 0);
    EXPECT_EQ(hosts->count(), 2);
    EXPECT_EQ(restored.findChild<QComboBox*>("Empty")->currentText(), "typed");
    EXPECT_EQ(Save(restored), lines);
  }
}

// The list mode is chosen per form and per widget.
TEST_F(BindingTest, ListModeIsChosenPerFormAndPerWidget) {
  QWidget root;
  auto* first = Add(root, "First", new QListWidget);
  auto* second = Add(root, "Second", new QListWidget);
  for (QListWidget* list : {first, second}) list->addItems({"a", "b"});
  WriteBytes(kStateFile, StateFileBytes({"FIRST=x,a;1", "SECOND=x,a;1"}));
  WidgetForm form(&root);
  form.SetListMode(ListMode::kClassic);
  form.SetListMode(second, ListMode::kKeepItems);
  TUserConfig(form, WidgetKinds()).LoadFromFile2(kStateFile);
  EXPECT_THAT(Save(root), ElementsAre("FIRST=x,a;1", "SECOND=a,b;0"));
}

// ---------------------------------------------------------------------------
// The classic six against the keeper's in-memory form: for the same state
// they write the same bytes, and a file applied to both in classic mode
// leaves both in the same state (the combo box's edit text included). The
// classic six alone, as a form whose kept controls are fixed uses them:
// WidgetKinds() also keeps the combo box's typed text, in an entry of its
// own.

using testing::MemoryCheckBox;
using testing::MemoryComboBox;
using testing::MemoryEdit;
using testing::MemoryForm;
using testing::MemoryListBox;
using testing::MemoryPageControl;
using testing::MemoryRadioGroup;

struct ClassicPair {
  MemoryForm memory;
  QWidget root;
  QComboBox* combo = nullptr;

  ClassicPair() {
    memory.Add<MemoryEdit>("Edit1", "start");
    memory.Add<MemoryListBox>("ListBox1", std::vector<std::string>{"1", "2", "3"});
    memory.Add<MemoryComboBox>("ComboBox1", "Combo", std::vector<std::string>{"A", "B", "C"});
    memory.Add<MemoryCheckBox>("CheckBox1");
    memory.Add<MemoryRadioGroup>("RadioGroup1", std::vector<std::string>{"AAA", "BBB", "CCC"});
    memory.Add<MemoryPageControl>("PageControl1", 3, 0);

    Add(root, "Edit1", new QLineEdit("start"));
    Add(root, "ListBox1", new QListWidget)->addItems({"1", "2", "3"});
    combo = Add(root, "ComboBox1", new QComboBox);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems({"A", "B", "C"});
    combo->setCurrentIndex(-1);
    combo->setEditText("Combo");
    Add(root, "CheckBox1", new QCheckBox);
    RadioBox(root, "RadioGroup1", {"AAA", "BBB", "CCC"});
    auto* pages = Add(root, "PageControl1", new QTabWidget);
    for (const char* title : {"1", "2", "3"}) pages->addTab(new QWidget, title);
  }

  std::string MemoryBytes() {
    TUserConfig(memory).SaveToFile2(kStateFile);
    return ReadBytes(kStateFile);
  }
  std::string QtBytes() {
    WidgetForm form(&root);
    TUserConfig(form, ClassicWidgetKinds()).SaveToFile2(kStateFile);
    return ReadBytes(kStateFile);
  }
  void LoadBoth(const std::vector<std::string>& lines) {
    WriteBytes(kStateFile, StateFileBytes(lines));
    TUserConfig(memory).LoadFromFile2(kStateFile);
    WidgetForm form(&root);
    form.SetListMode(ListMode::kClassic);
    TUserConfig(form, ClassicWidgetKinds()).LoadFromFile2(kStateFile);
  }
};

TEST_F(BindingTest, ClassicKindsWriteAndRestoreExactlyAsTheKeepersOwnForm) {
  // Files applied in turn, each onto the state the previous one left.
  const std::vector<std::vector<std::string>> files = {
      {R"(EDIT1=  two words  )", R"(LISTBOX1="a b",,c;1)", "COMBOBOX1=X,Y;-1", "CHECKBOX1= 1 ",
       "RADIOGROUP1=P,Q,R,S;99", "PAGECONTROL1=1"},
      {"RADIOGROUP1=X,Y", "COMBOBOX1=X,Y;1", R"(EDIT1="Hello, ""world""; a=b")"},
      {"LISTBOX1=;-1", "COMBOBOX1=X,Y;5", "RADIOGROUP1=P;-5", "CHECKBOX1=true"},
      // The items each control holds already, with every kind of index.
      {"LISTBOX1=;0", "COMBOBOX1=X,Y;0", "RADIOGROUP1=P;0"},
      {"COMBOBOX1=X,Y;-1", "RADIOGROUP1=P;-1"},
      {"COMBOBOX1=X,Y;7", "RADIOGROUP1=P;3"},
      {"COMBOBOX1=X,Y;1", "RADIOGROUP1=P;-9"},
      {"COMBOBOX1=X,Y;-3"},
      {"LISTBOX1=a,b;zz", R"(COMBOBOX1="",x;0)", "RADIOGROUP1=,,;1", "PAGECONTROL1=2",
       R"(EDIT1="")", "CHECKBOX1=1"},
      {R"(LISTBOX1="1,2,""3 4"",""say """"hi""""""";3)", "RADIOGROUP1=Größe,数量;1"},
  };
  ClassicPair pair;
  ASSERT_EQ(pair.QtBytes(), pair.MemoryBytes()) << "in the design state";
  for (const auto& file : files) {
    SCOPED_TRACE(::testing::PrintToString(file));
    pair.LoadBoth(file);
    EXPECT_EQ(pair.QtBytes(), pair.MemoryBytes());
    EXPECT_EQ(pair.combo->currentText().toStdString(),
              pair.memory.Get<MemoryComboBox>("ComboBox1").EditText());
  }
}

}  // namespace
}  // namespace formkeeper::qt_test
