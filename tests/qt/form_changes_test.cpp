// SPDX-License-Identifier: MIT
// Tests of FormState's changes in memory and of its dialogs: the modified
// and default answers for every value kind (change, undo, change again),
// the layout kinds that never count, revert and restoreDefaults, the
// signals emitted exactly when an answer changes; a dialog that saves only
// when accepted, however it ends; and the standard buttons of setButtons,
// their enabling and a failed save on Ok.
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDial>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <functional>
#include <utility>

#include <gmock/gmock.h>

#include "binding_test_support.h"
#include "formkeeper/form_state.h"
#include "ui_preferences_dialog.h"

namespace formkeeper::qt_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// A relative name, so it lands in the test's own temporary folder. It differs from kStateFile,
// which lets Save(root) run in the middle of a test without touching the file that FormState
// keeps.
constexpr char kFormFile[] = "form.txt";

// The answers a spy on modifiedChanged or defaultChanged saw, in order.
std::vector<bool> Answers(const QSignalSpy& spy) {
  // A spy holds one argument list per emission, and the answer is its first argument. Three
  // emissions with true, false and true give {true, false, true}, so comparing the vector checks
  // the number of signals as well as their values.
  std::vector<bool> answers;
  for (const QList<QVariant>& call : spy) answers.push_back(call.at(0).toBool());
  return answers;
}

// One widget of a value kind, named "value", made in root; change sets a
// value other than its design value, undo sets the design value again.
struct ValueCase {
  const char* kind;
  // Builds the widget in its design state and returns the pair {change, undo}. Both closures hold
  // raw pointers to children of root, so they may be called only while root lives.
  std::function<std::pair<std::function<void()>, std::function<void()>>(QWidget& root)> make;
};

// Gives back the same pointer type, so a widget can be made, named and stored in one expression.
// It asks only for setObjectName, which is why it also takes a QButtonGroup and a QAction, neither
// of which is a widget.
template <class W>
W* Named(W* widget) {
  widget->setObjectName("value");
  return widget;
}

// Each make function must finish setting the design value before it returns, because the test
// constructs its FormState right afterwards and that constructor takes the values it finds as the
// design.
std::vector<ValueCase> ValueCases() {
  using Steps = std::pair<std::function<void()>, std::function<void()>>;
  return {
      {"edit box",
       [](QWidget& root) {
         auto* w = Named(new QLineEdit("design", &root));
         return Steps{[w] { w->setText("changed"); }, [w] { w->setText("design"); }};
       }},
      {"list box",
       [](QWidget& root) {
         auto* w = Named(new QListWidget(&root));
         w->addItems({"one", "two", "three"});
         // A new list has no current row. Choosing row 0 here gives undo a design value it can
         // return to.
         w->setCurrentRow(0);
         return Steps{[w] { w->setCurrentRow(2); }, [w] { w->setCurrentRow(0); }};
       }},
      {"combo box",
       [](QWidget& root) {
         auto* w = Named(new QComboBox(&root));
         w->addItems({"small", "large"});
         // Adding the first items to an empty combo box makes index 0 current, so "small" is the
         // design value without a further call.
         return Steps{[w] { w->setCurrentIndex(1); }, [w] { w->setCurrentIndex(0); }};
       }},
      {"check box",
       [](QWidget& root) {
         auto* w = Named(new QCheckBox(&root));
         return Steps{[w] { w->setChecked(true); }, [w] { w->setChecked(false); }};
       }},
      {"tristate check box",
       [](QWidget& root) {
         auto* w = Named(new QCheckBox(&root));
         w->setTristate(true);
         // Uses the middle state, which isChecked() alone cannot tell from fully checked.
         return Steps{[w] { w->setCheckState(Qt::PartiallyChecked); },
                      [w] { w->setCheckState(Qt::Unchecked); }};
       }},
      {"radio group (button group)",
       [](QWidget& root) {
         // The name sits on the group, which is a plain QObject, and the two buttons stay unnamed.
         auto* group = Named(new QButtonGroup(&root));
         auto* a = new QRadioButton("a", &root);
         auto* b = new QRadioButton("b", &root);
         group->addButton(a);
         group->addButton(b);
         a->setChecked(true);
         // Undo checks the first button instead of unchecking the second, since Qt ignores
         // setChecked(false) on the checked button of an exclusive group.
         return Steps{[b] { b->setChecked(true); }, [a] { a->setChecked(true); }};
       }},
      {"radio group (group box)",
       [](QWidget& root) {
         // No QButtonGroup is needed here: radio buttons that share a parent exclude each other by
         // default.
         auto* box = Named(new QGroupBox(&root));
         auto* a = new QRadioButton("a", box);
         auto* b = new QRadioButton("b", box);
         a->setChecked(true);
         return Steps{[b] { b->setChecked(true); }, [a] { a->setChecked(true); }};
       }},
      {"group box",
       [](QWidget& root) {
         auto* w = Named(new QGroupBox(&root));
         w->setCheckable(true);
         // Making a group box checkable also checks it, so it is unchecked explicitly to make
         // unchecked the design value.
         w->setChecked(false);
         return Steps{[w] { w->setChecked(true); }, [w] { w->setChecked(false); }};
       }},
      {"spin box",
       [](QWidget& root) {
         auto* w = Named(new QSpinBox(&root));
         // The default range is 0 to 99, so neither 5 nor 7 is clamped.
         w->setValue(5);
         return Steps{[w] { w->setValue(7); }, [w] { w->setValue(5); }};
       }},
      {"number box",
       [](QWidget& root) {
         auto* w = Named(new QDoubleSpinBox(&root));
         // The default is two decimals, so 2.25 is held without rounding and compares equal after
         // it is saved and put back.
         w->setValue(1.5);
         return Steps{[w] { w->setValue(2.25); }, [w] { w->setValue(1.5); }};
       }},
      {"slider",
       [](QWidget& root) {
         auto* w = Named(new QSlider(&root));
         return Steps{[w] { w->setValue(40); }, [w] { w->setValue(0); }};
       }},
      {"dial",
       [](QWidget& root) {
         auto* w = Named(new QDial(&root));
         return Steps{[w] { w->setValue(40); }, [w] { w->setValue(0); }};
       }},
      {"date",
       [](QWidget& root) {
         auto* w = Named(new QDateEdit(QDate(2024, 5, 17), &root));
         return Steps{[w] { w->setDate(QDate(2025, 1, 2)); },
                      [w] { w->setDate(QDate(2024, 5, 17)); }};
       }},
      {"time",
       [](QWidget& root) {
         auto* w = Named(new QTimeEdit(QTime(13, 45), &root));
         return Steps{[w] { w->setTime(QTime(8, 0)); }, [w] { w->setTime(QTime(13, 45)); }};
       }},
      {"date and time",
       [](QWidget& root) {
         // Captured by value in undo, because this local is gone by the time the closure runs.
         const QDateTime design(QDate(2024, 5, 17), QTime(13, 45));
         auto* w = Named(new QDateTimeEdit(design, &root));
         return Steps{[w] { w->setDateTime(QDateTime(QDate(2030, 1, 1), QTime(0, 0))); },
                      [w, design] { w->setDateTime(design); }};
       }},
      {"plain text",
       [](QWidget& root) {
         // Change appends instead of setting, so it has to start from the design text: one call
         // gives "two\nlines\nthree", a second in a row would add another line and no longer match
         // the lines recorded as changed.
         auto* w = Named(new QPlainTextEdit("two\nlines", &root));
         return Steps{[w] { w->appendPlainText("three"); }, [w] { w->setPlainText("two\nlines"); }};
       }},
      {"text edit",
       [](QWidget& root) {
         auto* w = Named(new QTextEdit(&root));
         w->setAcceptRichText(false);
         w->setPlainText("design");
         return Steps{[w] { w->setPlainText("changed"); }, [w] { w->setPlainText("design"); }};
       }},
      {"editable combo box, its typed text",
       [](QWidget& root) {
         auto* w = Named(new QComboBox(&root));
         w->setEditable(true);
         w->addItems({"localhost"});
         // The typed address is not among the items, so the current index stays 0 while the text
         // changes. Following the index alone would miss this change.
         return Steps{[w] { w->setEditText("10.0.0.7"); }, [w] { w->setEditText("localhost"); }};
       }},
      {"key sequence",
       [](QWidget& root) {
         auto* w = Named(new QKeySequenceEdit(QKeySequence("Ctrl+K"), &root));
         return Steps{[w] { w->setKeySequence(QKeySequence("Ctrl+Shift+K")); },
                      [w] { w->setKeySequence(QKeySequence("Ctrl+K")); }};
       }},
      {"calendar",
       [](QWidget& root) {
         auto* w = Named(new QCalendarWidget(&root));
         // A calendar starts on today's date. A fixed one keeps the design value independent of
         // the day the test runs.
         w->setSelectedDate(QDate(2024, 5, 17));
         return Steps{[w] { w->setSelectedDate(QDate(2024, 6, 1)); },
                      [w] { w->setSelectedDate(QDate(2024, 5, 17)); }};
       }},
      {"checkable action",
       [](QWidget& root) {
         auto* w = Named(new QAction("Wrap", &root));
         w->setCheckable(true);
         return Steps{[w] { w->setChecked(true); }, [w] { w->setChecked(false); }};
       }},
      {"toggle button",
       [](QWidget& root) {
         auto* w = Named(new QPushButton("Bold", &root));
         // Needed before any setChecked, which a button that is not checkable ignores.
         w->setCheckable(true);
         return Steps{[w] { w->setChecked(true); }, [w] { w->setChecked(false); }};
       }},
      {"radio button in no group",
       [](QWidget& root) {
         auto* w = Named(new QRadioButton("alone", &root));
         // With no other radio button under the same parent, Qt does let this one be unchecked
         // directly, unlike those in the two group cases.
         return Steps{[w] { w->setChecked(true); }, [w] { w->setChecked(false); }};
       }},
  };
}

// Every value kind: modified from the first restore or save on, followed
// through change, undo and change again, signalled exactly on each turn;
// revert puts the baseline back and restoreDefaults the design values,
// neither touching the file nor moving the baseline.
TEST_F(BindingTest, EveryValueKindIsFollowedRevertedAndPutBackToItsDesign) {
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.kind);
    // The previous kind left its file behind. Each pass has to start without one.
    fs::remove(kFormFile);
    QWidget root;
    const auto [change, undo] = c.make(root);
    // Taken through the keeper itself, so the later comparisons do not rely on FormState's own
    // answers.
    const std::vector<std::string> design = Save(root);
    // Stops a kind that writes nothing from passing, since two empty lists would compare equal
    // below.
    ASSERT_FALSE(design.empty());
    FormState state(&root, kFormFile);
    EXPECT_FALSE(state.isModified());
    EXPECT_TRUE(state.isDefault());
    change();
    // There is no baseline to differ from yet, while the design values exist from construction on.
    // That is why the two answers part here.
    EXPECT_FALSE(state.isModified()) << "not modified before the first restore or save";
    EXPECT_FALSE(state.isDefault());
    undo();
    EXPECT_TRUE(state.isDefault());

    ASSERT_TRUE(state.save());
    // The spies are created after the save, so only the three turns that follow are recorded.
    QSignalSpy modified(&state, &FormState::modifiedChanged);
    QSignalSpy is_default(&state, &FormState::defaultChanged);
    change();
    EXPECT_TRUE(state.isModified());
    EXPECT_FALSE(state.isDefault());
    const std::vector<std::string> changed = Save(root);
    undo();
    EXPECT_FALSE(state.isModified());
    EXPECT_TRUE(state.isDefault());
    change();
    EXPECT_TRUE(state.isModified());
    // The turns are change, undo, change. Modified goes true, false, true, and default runs
    // opposite to it because the baseline and the design are still the same values.
    EXPECT_EQ(Answers(modified), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Answers(is_default), (std::vector<bool>{false, true, false}));

    // At this point the file still holds the design values, from the save made before the change.
    const std::string file = ReadBytes(kFormFile);
    state.revert();
    EXPECT_FALSE(state.isModified());
    EXPECT_EQ(Save(root), design);

    change();
    // Moves the baseline to the changed value. From here on baseline and design differ, so revert
    // and restoreDefaults must lead to different results.
    ASSERT_TRUE(state.save());
    EXPECT_FALSE(state.isModified());
    EXPECT_FALSE(state.isDefault());
    const std::string saved = ReadBytes(kFormFile);
    state.restoreDefaults();
    EXPECT_TRUE(state.isDefault());
    EXPECT_TRUE(state.isModified()) << "the baseline stays where the save put it";
    EXPECT_EQ(Save(root), design);
    EXPECT_EQ(ReadBytes(kFormFile), saved) << "no file is touched";
    state.revert();
    EXPECT_FALSE(state.isModified());
    EXPECT_EQ(Save(root), changed);
    // Shows that the second save really altered the file. Without this, the check that
    // restoreDefaults leaves the file alone could pass on a file that never changes.
    EXPECT_NE(file, saved);
  }
}

// Window geometry, the current page, splitter sizes, header columns, docks
// and toolbars: kept in the file, but never modified nor non-default, and
// left as they are by revert and restoreDefaults.
TEST_F(BindingTest, LayoutIsKeptButNeverCounts) {
  QMainWindow window;
  // Entries are named after the object name in capitals, so every widget expected in the file is
  // given a name.
  window.setObjectName("window");
  window.setGeometry(10, 20, 500, 400);
  auto* central = new QWidget;
  window.setCentralWidget(central);
  auto* tabs = new QTabWidget(central);
  tabs->setObjectName("tabs");
  tabs->addTab(new QWidget, "one");
  tabs->addTab(new QWidget, "two");
  auto* stack = new QStackedWidget(central);
  stack->setObjectName("stack");
  stack->addWidget(new QWidget);
  stack->addWidget(new QWidget);
  auto* toolbox = new QToolBox(central);
  toolbox->setObjectName("toolbox");
  toolbox->addItem(new QWidget, "one");
  toolbox->addItem(new QWidget, "two");
  auto* splitter = new QSplitter(central);
  splitter->setObjectName("splitter");
  splitter->addWidget(new QWidget);
  splitter->addWidget(new QWidget);
  auto* tree = new QTreeWidget(central);
  tree->setObjectName("tree");
  tree->setColumnCount(3);
  auto* branch = new QTreeWidgetItem(tree, QStringList{"branch"});
  new QTreeWidgetItem(branch, QStringList{"leaf"});
  // Made without a parent: addDockWidget places it in the window, which then owns it.
  auto* dock = new QDockWidget("dock");
  dock->setObjectName("dock");
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  auto* toolbar = window.addToolBar("tools");
  toolbar->setObjectName("toolbar");
  auto* edit = new QLineEdit("value", central);
  edit->setObjectName("edit");
  // Shown and exposed before the first save, so that the later moves and resizes act on a window
  // that has been laid out.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  FormState state(&window, kFormFile);
  ASSERT_TRUE(state.save());
  const std::string before = ReadBytes(kFormFile);
  // The tree gives two entries, one for itself and one for its open branches.
  for (const char* name :
       {"WINDOW=", "TABS=", "STACK=", "TOOLBOX=", "TREE=", "TREE.EXPANDED=", "DOCK=", "TOOLBAR="}) {
    EXPECT_THAT(before, HasSubstr(name)) << "kept";
  }
  QSignalSpy modified(&state, &FormState::modifiedChanged);
  window.setGeometry(30, 40, 600, 450);
  tabs->setCurrentIndex(1);
  stack->setCurrentIndex(1);
  toolbox->setCurrentIndex(1);
  splitter->setSizes({10, 300});
  tree->header()->resizeSection(0, 150);
  tree->expandItem(branch);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.addToolBar(Qt::BottomToolBarArea, toolbar);
  // Lets queued events be delivered first, so that a late signal from one of the layout changes
  // would still reach the spy.
  QCoreApplication::processEvents();
  state.revert();  // walks and compares everything again
  state.restoreDefaults();
  EXPECT_FALSE(state.isModified());
  EXPECT_TRUE(state.isDefault());
  EXPECT_TRUE(modified.isEmpty());
  EXPECT_EQ(tabs->currentIndex(), 1) << "revert leaves the layout";
  EXPECT_EQ(stack->currentIndex(), 1);
  EXPECT_EQ(toolbox->currentIndex(), 1);
  EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
  EXPECT_TRUE(branch->isExpanded());
  ASSERT_TRUE(state.save());
  // The layout changes do reach the file, so the unmodified answers above come from not counting
  // them, not from failing to see them.
  EXPECT_NE(ReadBytes(kFormFile), before) << "and the layout is still kept";
  // The counter-check: a value edit in the same window turns the answer, so following was active
  // all along.
  edit->setText("changed");
  EXPECT_TRUE(state.isModified()) << "while a value does count";
}

// The baseline is what the last restore left: the file's values, and for
// widgets without an entry the values they had.
TEST_F(BindingTest, RevertPutsBackTheFileAndWhatHadNoEntry) {
  // FIRST matches the widget named "first", and the quotes are not part of the restored text.
  // There is deliberately no entry for the second edit.
  WriteBytes(kFormFile, StateFileBytes({"FIRST=\"from the file\""}));
  QWidget root;
  auto* first = new QLineEdit("design 1", &root);
  first->setObjectName("first");
  auto* second = new QLineEdit("design 2", &root);
  second->setObjectName("second");
  FormState* state = FormState::keep(&root, kFormFile);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(first->text(), "from the file");
  EXPECT_FALSE(state->isModified());
  // The text from the file differs from "design 1", so a form can be unmodified and still not at
  // its defaults.
  EXPECT_FALSE(state->isDefault());
  first->setText("x");
  second->setText("y");
  state->revert();
  EXPECT_EQ(first->text(), "from the file");
  EXPECT_EQ(second->text(), "design 2");
  EXPECT_FALSE(state->isModified());
  state->restoreDefaults();
  EXPECT_EQ(first->text(), "design 1");
  EXPECT_TRUE(state->isDefault());
  // The first edit now shows "design 1" while the baseline is still "from the file".
  EXPECT_TRUE(state->isModified());
}

// A widget made after the last walk counts from the next operation.
TEST_F(BindingTest, WidgetsMadeLaterCountFromTheNextOperation) {
  QWidget root;
  auto* first = new QLineEdit(&root);
  first->setObjectName("first");
  FormState state(&root, kFormFile);
  ASSERT_TRUE(state.save());
  auto* later = new QLineEdit("made later", &root);
  later->setObjectName("later");
  later->setText("edited before any walk");
  // The new edit was not there at the last walk, so neither its presence nor its changed text
  // counts yet.
  EXPECT_FALSE(state.isModified());
  // This save walks the tree again and makes "edited before any walk" the baseline of the new
  // edit, which is the text revert must return to.
  ASSERT_TRUE(state.save());
  later->setText("edited");
  EXPECT_TRUE(state.isModified());
  state.revert();
  EXPECT_EQ(later->text(), "edited before any walk");
}

// A button added to a radio group box counts from the next operation,
// though the walk lists no button of its own: with none checked before,
// checking it is the only signal there is.
TEST_F(BindingTest, ButtonsOfARadioGroupBoxAreFollowedAsTheyCome) {
  QWidget root;
  auto* box = new QGroupBox(&root);
  box->setObjectName("box");
  new QVBoxLayout(box);
  // Neither button is checked, so the baseline of the first save is a group with no choice made.
  new QRadioButton("a", box);
  auto* b = new QRadioButton("b", box);
  FormState state(&root, kFormFile);
  ASSERT_TRUE(state.save());
  auto* c = new QRadioButton("c", box);
  // The operation after which the new button is followed.
  ASSERT_TRUE(state.save());
  c->setChecked(true);
  EXPECT_TRUE(state.isModified());
  state.revert();
  // Going back to no choice is more than a setChecked(false), which Qt ignores for the checked
  // button of such a group.
  EXPECT_FALSE(c->isChecked());
  EXPECT_FALSE(state.isModified());
  // The group shrinks between two operations. The next save has to cope with the missing button
  // and still follow the ones that remain.
  delete b;
  ASSERT_TRUE(state.save());
  c->setChecked(true);
  EXPECT_TRUE(state.isModified());
}

// A read-only text counts once the application keeps it, from the next
// operation on, as it is then saved.
TEST_F(BindingTest, ReadOnlyTextCountsOnceItIsKept) {
  QWidget root;
  auto* log = new QLineEdit("first", &root);
  log->setObjectName("log");
  log->setReadOnly(true);
  FormState state(&root, kFormFile);
  ASSERT_TRUE(state.save());
  log->setText("second");
  EXPECT_FALSE(state.isModified()) << "not kept: never counts";
  // Takes effect with the save that follows, which also makes "second" the baseline. That is why
  // revert brings back "second" and not "first".
  state.setReadOnlyKept(log, true);
  ASSERT_TRUE(state.save());
  log->setText("third");
  EXPECT_TRUE(state.isModified());
  state.revert();
  EXPECT_EQ(log->text(), "second");
}

// modifiedChanged exactly when the answer changes: not for a restore that
// leaves it false, not for a second differing widget, not for a save of an
// unmodified form.
TEST_F(BindingTest, ModifiedChangedIsEmittedExactlyWhenTheAnswerChanges) {
  WriteBytes(kFormFile, StateFileBytes({"A=filed"}));
  QWidget root;
  auto* a = new QLineEdit(&root);
  a->setObjectName("a");
  auto* b = new QCheckBox(&root);
  b->setObjectName("b");
  FormState state(&root, kFormFile);
  // Created before the first restore, so it would catch a signal from the edit turning from empty
  // to "filed".
  QSignalSpy modified(&state, &FormState::modifiedChanged);
  ASSERT_TRUE(state.restore());
  ASSERT_TRUE(state.restore());
  EXPECT_TRUE(modified.isEmpty()) << "a restore that leaves it false";
  a->setText("one");
  a->setText("two");
  b->setChecked(true);
  a->setText("filed");
  // The first edit turns the answer to true. When it returns to "filed" the check box still
  // differs, so the answer stays true and nothing more is emitted.
  EXPECT_EQ(Answers(modified), std::vector<bool>{true});
  b->setChecked(false);
  EXPECT_EQ(Answers(modified), (std::vector<bool>{true, false}));
  b->setChecked(true);
  ASSERT_TRUE(state.save());
  ASSERT_TRUE(state.save());
  // Checking the box adds a true and the first save a false. The second save finds the form
  // unmodified and adds nothing.
  EXPECT_EQ(Answers(modified), (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(state.isModified());
}

// ---------------------------------------------------------------------------
// Dialogs

class PreferencesDialog : public QDialog {
 public:
  PreferencesDialog() { ui.setupUi(this); }
  Ui::PreferencesDialog ui;
  // Gives null for a button the box does not have, and callers click the result at once, so the
  // box must hold the button asked for.
  QPushButton* Button(QDialogButtonBox::StandardButton which) const {
    return ui.buttonBox->button(which);
  }
};

constexpr char kPrefsFile[] = "prefs.txt";

// Emits the application's quit signal without quitting, so the remaining cases can still run. The
// direct connection type makes the emission happen before this returns.
void Quit() { QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection); }

// How a kept dialog may end; only an accept saves, only a reject reverts.
struct Ending {
  const char* how;
  std::function<void(QDialog&)> end;
  // Saves and reverts are never both true. Where both are false, as for hide(), the edit stays on
  // screen, unsaved, and the form is still modified.
  bool saves;
  bool reverts;
};

std::vector<Ending> Endings() {
  return {
      {"accept()", [](QDialog& d) { d.accept(); }, true, false},
      {"reject()", [](QDialog& d) { d.reject(); }, false, true},
      {"the title bar's close (a close event)", [](QDialog& d) { d.close(); }, false, true},
      {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, true},
      {"hide()", [](QDialog& d) { d.hide(); }, false, false},
      {"the quit while open", [](QDialog&) { Quit(); }, false, false},
  };
}

TEST_F(BindingTest, DialogSavesOnlyWhenAcceptedAndRevertsWhenRejected) {
  const std::string previous = StateFileBytes({"PROXYHOSTEDIT=saved"});
  for (const Ending& e : Endings()) {
    SCOPED_TRACE(e.how);
    // Written anew for each ending, because the accepted one overwrites it.
    WriteBytes(kPrefsFile, previous);
    PreferencesDialog dialog;
    FormState* state = FormState::keep(&dialog, kPrefsFile);
    EXPECT_TRUE(state->discardOnReject()) << "keep() makes a dialog discard";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.ui.proxyHostEdit->setText("edited");
    e.end(dialog);
    EXPECT_EQ(ReadBytes(kPrefsFile).find("PROXYHOSTEDIT=edited") != std::string::npos, e.saves);
    EXPECT_EQ(dialog.ui.proxyHostEdit->text(), e.reverts ? "saved" : "edited");
    // A save moves the baseline to the edited text and a revert moves the text back to the
    // baseline. Only an ending that does neither leaves a difference.
    EXPECT_EQ(state->isModified(), !e.saves && !e.reverts);
  }
  // Deleted while shown: not accepted, so not saved.
  WriteBytes(kPrefsFile, previous);
  // Made on the heap so that it can be destroyed while still visible.
  auto* dialog = new PreferencesDialog;
  FormState::keep(dialog, kPrefsFile);
  dialog->show();
  dialog->ui.proxyHostEdit->setText("edited");
  delete dialog;
  // Compares the whole file, so even a rewrite with other entries would show.
  EXPECT_EQ(ReadBytes(kPrefsFile), previous);
}

// The standard buttons, with keep() and with a FormState of the
// application's own (no automatic saving).
struct Press {
  const char* button;
  std::function<void(PreferencesDialog&)> press;
  bool saves;
  bool stays_open;
  // The three possible texts tell the outcomes apart: "edited" was left alone, "saved" came from
  // the file, and "proxy.example.org" is the design text.
  const char* host_after;  // the proxy host shown after it
};

std::vector<Press> Presses() {
  // Builds the press for one standard button. The button is looked up only when the press runs,
  // since the dialog does not exist yet.
  const auto click = [](QDialogButtonBox::StandardButton which) {
    return [which](PreferencesDialog& d) { d.Button(which)->click(); };
  };
  return {
      {"Ok", click(QDialogButtonBox::Ok), true, false, "edited"},
      {"Enter", [](PreferencesDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, true, false,
       "edited"},
      {"Apply", click(QDialogButtonBox::Apply), true, true, "edited"},
      {"Cancel", click(QDialogButtonBox::Cancel), false, false, "saved"},
      {"Close",
       [](PreferencesDialog& d) { d.ui.buttonBox->button(QDialogButtonBox::Close)->click(); },
       false, false, "saved"},
      {"Reset", click(QDialogButtonBox::Reset), false, true, "saved"},
      {"Restore Defaults", click(QDialogButtonBox::RestoreDefaults), false, true,
       "proxy.example.org"},
  };
}

TEST_F(BindingTest, StandardButtonsSaveRevertAndRestoreDefaults) {
  const std::string previous = StateFileBytes({"PROXYHOSTEDIT=saved"});
  for (const bool kept : {true, false}) {
    for (const Press& p : Presses()) {
      SCOPED_TRACE(std::string(p.button) + (kept ? ", kept" : ", own FormState"));
      WriteBytes(kPrefsFile, previous);
      PreferencesDialog dialog;
      // Compared as string_view, because comparing two char pointers would compare addresses.
      if (std::string_view(p.button) == "Close") {
        // Replaces the box's set of buttons so that Close exists when the press asks for it, and
        // does so before the box is handed to setButtons.
        dialog.ui.buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
      }
      // Declared after the dialog and therefore destroyed before it. In the kept passes it stays
      // unused beside the state that keep() returns.
      FormState own(&dialog, kPrefsFile);
      FormState* state = &own;
      if (kept) {
        state = FormState::keep(&dialog, kPrefsFile);
      } else {
        // Without keep() nothing restores by itself, so the application's own restore is called
        // here. It sets "saved" as the text that Cancel and Reset return to.
        ASSERT_TRUE(own.restore());
      }
      state->setButtons(dialog.ui.buttonBox);
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      dialog.ui.proxyHostEdit->setText("edited");
      p.press(dialog);
      EXPECT_EQ(ReadBytes(kPrefsFile).find("PROXYHOSTEDIT=edited") != std::string::npos, p.saves);
      EXPECT_EQ(dialog.isVisible(), p.stays_open);
      EXPECT_EQ(dialog.ui.proxyHostEdit->text(), p.host_after);
      // A dialog that is still open has no result to check yet.
      if (!p.stays_open) {
        EXPECT_EQ(dialog.result(), p.saves ? QDialog::Accepted : QDialog::Rejected);
      }
      // A message box belongs to a failed save only, and no save fails here.
      EXPECT_EQ(dialog.findChildren<QMessageBox*>().size(), 0);
    }
  }
}

TEST_F(BindingTest, ButtonsAreEnabledOnlyWhenTheyWouldDoSomething) {
  PreferencesDialog dialog;
  // The folder is empty, so nothing is restored and the baseline equals the design. All three
  // buttons therefore start disabled.
  FormState* state = FormState::keep(&dialog, kPrefsFile);
  state->setButtons(dialog.ui.buttonBox);
  QPushButton* apply = dialog.Button(QDialogButtonBox::Apply);
  QPushButton* reset = dialog.Button(QDialogButtonBox::Reset);
  QPushButton* defaults = dialog.Button(QDialogButtonBox::RestoreDefaults);
  // In the order Apply, Reset, Restore Defaults. The first two follow isModified and the third
  // follows the reverse of isDefault.
  const auto enabled = [&] {
    return std::vector<bool>{apply->isEnabled(), reset->isEnabled(), defaults->isEnabled()};
  };
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
  dialog.ui.proxyPortSpin->setValue(3128);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
  // 8080 is the design value, so typing it back disables all three again.
  dialog.ui.proxyPortSpin->setValue(8080);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
  dialog.ui.useProxyCheck->setChecked(true);
  apply->click();
  // Apply made the checked box the baseline, so nothing is left to save or reset, but the design
  // is unchecked and Restore Defaults stays enabled.
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true}));
  dialog.ui.pages->setCurrentIndex(1);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true})) << "the page does not count";
  defaults->click();
  EXPECT_FALSE(dialog.ui.useProxyCheck->isChecked());
  // Unchecked again, the form is at its design but differs from what Apply saved, the reverse of
  // the state before.
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false}));
  reset->click();
  EXPECT_TRUE(dialog.ui.useProxyCheck->isChecked());
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true}));
}

TEST_F(BindingTest, FailedSaveOnOkKeepsTheDialogOpenAndSaysWhy) {
  PreferencesDialog dialog;
  // The folder does not exist, so every attempt to create the file fails. Keeping the dialog still
  // works, as a missing file only means there is nothing to restore.
  FormState* state = FormState::keep(&dialog, "no such folder/prefs.txt");
  state->setButtons(dialog.ui.buttonBox);
  QSignalSpy failed(state, &FormState::saveFailed);
  QSignalSpy accepted(&dialog, &QDialog::accepted);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.ui.proxyHostEdit->setText("edited");
  dialog.Button(QDialogButtonBox::Ok)->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(accepted.isEmpty());
  // An assertion that ends the test, because the next check reads the first emission.
  ASSERT_EQ(failed.count(), 1);
  EXPECT_THAT(failed.at(0).at(0).toString().toStdString(), HasSubstr("Cannot create file"));
  auto* box = dialog.findChild<QMessageBox*>("formkeeperSaveFailed");
  ASSERT_NE(box, nullptr);
  // click() has already returned while the box is still up, so the box has to be shown without
  // blocking. A blocking one would hold the test at the click.
  EXPECT_TRUE(box->isVisible());
  EXPECT_THAT(box->informativeText().toStdString(), HasSubstr("Cannot create file"));
  EXPECT_EQ(dialog.ui.proxyHostEdit->text(), "edited") << "nothing the user typed is lost";
  EXPECT_TRUE(state->isModified());
  box->close();
  // After a failed save the dialog can still be left by Cancel, and no step has created the
  // missing folder.
  dialog.Button(QDialogButtonBox::Cancel)->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(fs::exists("no such folder"));
}

}  // namespace
}  // namespace formkeeper::qt_test
