// The component layer against real widgets: the semantics the keeper relies
// on (selection after replacing items, writing the current selection,
// clamping, the click event of a check box changed from code, a page control
// with no active page), the form's component list, the dispatch point and
// its boxes.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionTab>
#include <QTest>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "application.h"
#include "formkeeper/errors.h"
#include "form.h"
#include "page_control.h"
#include "std_controls.h"
#include "ui_test_support.h"

namespace formkeeper {
namespace {

using test::BoxRecorder;
using Items = std::vector<std::string>;

class ControlsTest : public ::testing::Test {
 protected:
  TForm form_;
  BoxRecorder boxes_;
};

// --- The form's components --------------------------------------------------

TEST_F(ControlsTest, FormListsItsComponentsInCreationOrderAndForgetsDestroyedOnes) {
  auto* edit = new TEdit(form_, &form_, "Edit1");
  auto* panel = new TPanel(form_, &form_, "Panel1", "Panel1");
  auto* inner = new TCheckBox(form_, panel, "CheckBox1", "CheckBox1");
  auto* button = new TButton(form_, &form_, "Button1", "Button1");
  ASSERT_EQ(form_.ComponentCount(), 4);
  EXPECT_EQ(form_.Components(0), static_cast<Component*>(edit));
  EXPECT_EQ(form_.Components(2), static_cast<Component*>(inner));
  EXPECT_EQ(form_.Components(3)->Name(), "Button1");
  EXPECT_EQ(form_.FindComponent("CheckBox1"), static_cast<Component*>(inner));

  delete panel;  // and with it the check box it holds
  ASSERT_EQ(form_.ComponentCount(), 2);
  EXPECT_EQ(form_.Components(0), static_cast<Component*>(edit));
  EXPECT_EQ(form_.Components(1), static_cast<Component*>(button));
}

TEST_F(ControlsTest, ComponentNamesAreRequiredAndUnique) {
  new TEdit(form_, &form_, "Edit1");
  EXPECT_THROW(TEdit(form_, &form_, "Edit1"), std::invalid_argument);
  EXPECT_THROW(TLabel(form_, &form_, "", "caption"), std::invalid_argument);
  EXPECT_EQ(form_.ComponentCount(), 1);
}

TEST_F(ControlsTest, AFormWhoseCloseHandlerThrowsStaysOpen) {
  int closes = 0;
  form_.OnClose = [&] {
    if (++closes == 1) throw std::runtime_error("Not now");
  };
  form_.show();
  EXPECT_FALSE(form_.close());
  EXPECT_TRUE(form_.isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "An unexpected error occurred: Not now.");

  EXPECT_TRUE(form_.close());
  EXPECT_FALSE(form_.isVisible());
  EXPECT_EQ(closes, 2);
}

// --- Page control --------------------------------------------------------------

// Reads how a tab would be drawn (initStyleOption is protected; a pointer to
// the member reached through a derived class is the lawful way in).
bool TabDrawnSelected(QTabBar& bar, int index) {
  struct Access : QTabBar {
    using QTabBar::initStyleOption;
  };
  QStyleOptionTab option;
  (bar.*&Access::initStyleOption)(&option, index);
  return option.state.testFlag(QStyle::State_Selected);
}

class PageControlTest : public ControlsTest {
 protected:
  PageControlTest() : control_(new TPageControl(form_, &form_, "PageControl1")) {
    control_->setGeometry(0, 0, 300, 200);
    for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
      new TTabSheet(form_, *control_, name, name);
    }
    control_->SetActivePageIndex(1);
    form_.show();
  }

  // Exactly the page at index (none for -1) is active, shown and drawn
  // selected.
  void ExpectOnlyActive(int index) {
    EXPECT_EQ(control_->ActivePageIndex(), index);
    EXPECT_EQ(control_->ActivePage(), index < 0 ? nullptr : control_->Pages(index));
    for (int i = 0; i < control_->PageCount(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      EXPECT_EQ(control_->Pages(i)->isVisible(), i == index);
      EXPECT_EQ(TabDrawnSelected(*control_->TabBar(), i), i == index);
    }
  }

  void ClickTab(int index) {
    QTabBar* bar = control_->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  TPageControl* control_;
};

TEST_F(PageControlTest, AnIndexOutsideThePagesLeavesNoPageActiveOrShown) {
  struct Case {
    int written;
    int active;
  };
  const Case kCases[] = {{0, 0}, {2, 2},   {1, 1}, {-1, -1}, {1, 1},  {3, -1},
                         {0, 0}, {99, -1}, {2, 2}, {-7, -1}, {-1, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE("written " + std::to_string(c.written));
    control_->SetActivePageIndex(c.written);
    ExpectOnlyActive(c.active);
  }
}

TEST_F(PageControlTest, AClickOnAnyTabActivatesItWhenNoPageIsActive) {
  // QTabBar still holds tab 1 as its current tab: a click there must count.
  control_->SetActivePageIndex(-1);
  ClickTab(1);
  ExpectOnlyActive(1);

  control_->SetActivePageIndex(5);
  ClickTab(2);
  ExpectOnlyActive(2);
  ClickTab(0);
  ExpectOnlyActive(0);
}

TEST_F(PageControlTest, EveryPageFillsThePaneAndAPageControlWithoutPagesHasNone) {
  const QRect page_area = control_->Pages(0)->geometry();
  EXPECT_FALSE(page_area.isEmpty());
  for (int i = 1; i < control_->PageCount(); ++i)
    EXPECT_EQ(control_->Pages(i)->geometry(), page_area);
  EXPECT_TRUE(control_->Pane()->rect().contains(page_area));

  auto* empty = new TPageControl(form_, &form_, "PageControl2");
  EXPECT_EQ(empty->ActivePageIndex(), -1);
  empty->SetActivePageIndex(0);
  EXPECT_EQ(empty->ActivePageIndex(), -1);
}

// --- Radio group ------------------------------------------------------------------

TEST_F(ControlsTest, RadioGroupKeepsItsPositionWhenItsButtonsAreReplaced) {
  struct Case {
    const char* what;
    int selected;
    Items items;
    int expected;
  };
  const Case kCases[] = {
      {"as many buttons", 3, {"a", "b", "c", "d", "e", "f", "g"}, 3},
      {"fewer, position still there", 1, {"x", "y", "z"}, 1},
      {"fewer, lowered to the last", 5, {"x", "y", "z"}, 2},
      {"none left", 4, {}, -1},
      {"nothing selected", -1, {"x", "y"}, -1},
  };
  auto* group = new TRadioGroup(form_, &form_, "RadioGroup1", "RadioGroup1");
  group->setGeometry(0, 0, 145, 121);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    group->SetItems({"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"});
    group->SetItemIndex(c.selected);
    group->SetItems(c.items);
    EXPECT_EQ(group->Items(), c.items);
    EXPECT_EQ(group->ItemIndex(), c.expected);
    for (int i = 0; i < static_cast<int>(c.items.size()); ++i) {
      EXPECT_EQ(group->Button(i)->isChecked(), i == c.expected) << "button " << i;
    }
  }
}

TEST_F(ControlsTest, RadioGroupClampsTheWrittenPosition) {
  struct Case {
    int written;
    int expected;
  };
  const Case kCases[] = {{3, 3}, {99, 6}, {0, 0}, {-5, -1}, {6, 6}, {-1, -1}, {7, 6}};
  auto* group = new TRadioGroup(form_, &form_, "RadioGroup1", "RadioGroup1");
  group->SetItems({"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"});
  for (const Case& c : kCases) {
    SCOPED_TRACE("written " + std::to_string(c.written));
    group->SetItemIndex(c.written);
    EXPECT_EQ(group->ItemIndex(), c.expected);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(group->Button(i)->isChecked(), i == c.expected) << i;
  }
}

// --- Combo box and list box ---------------------------------------------------------

TEST_F(ControlsTest, ComboBoxKeepsItsEditTextUnlessAnItemIsSelected) {
  auto* combo = new TComboBox(form_, &form_, "ComboBox1");
  combo->SetItems({"A", "B", "C"});
  combo->setEditText("typed");
  EXPECT_EQ(combo->ItemIndex(), -1);

  combo->SetItemIndex(-1);  // the current value: nothing happens
  EXPECT_EQ(combo->currentText(), "typed");

  combo->SetItemIndex(1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->currentText(), "B");

  combo->setEditText("typed again");
  combo->SetItems({"x", "y"});
  EXPECT_EQ(combo->Items(), (Items{"x", "y"}));
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->currentText(), "typed again");
  combo->SetItemIndex(-1);
  EXPECT_EQ(combo->currentText(), "typed again");

  combo->SetItemIndex(7);  // beyond the items: nothing selected
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->count(), 2);

  combo->SetItems({});
  EXPECT_TRUE(combo->Items().empty());
}

TEST_F(ControlsTest, ListBoxSelectsOnlyARowOfItsItems) {
  struct Case {
    int written;
    int expected;
  };
  const Case kCases[] = {{2, 2}, {2, 2}, {0, 0}, {-1, -1}, {4, 4}, {5, -1}, {3, 3}, {-9, -1}};
  auto* list = new TListBox(form_, &form_, "ListBox1");
  list->SetItems({"1", "2", "3", "4", "5"});
  for (const Case& c : kCases) {
    SCOPED_TRACE("written " + std::to_string(c.written));
    list->SetItemIndex(c.written);
    EXPECT_EQ(list->ItemIndex(), c.expected);
    EXPECT_EQ(list->selectedItems().size(), c.expected < 0 ? 0 : 1);
  }
}

TEST_F(ControlsTest, ListBoxLosesItsSelectionWithItsItemsAndFocusSelectsNothing) {
  auto* list = new TListBox(form_, &form_, "ListBox1");
  list->SetItems({"1", "2", "3"});
  list->SetItemIndex(1);
  list->SetItems({"a", "b", "c", "d"});
  EXPECT_EQ(list->Items(), (Items{"a", "b", "c", "d"}));
  EXPECT_EQ(list->ItemIndex(), -1);

  form_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
  QFocusEvent focus_in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(list, &focus_in);
  EXPECT_EQ(list->ItemIndex(), -1);

  list->SetItems({});
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(0);
  EXPECT_EQ(list->ItemIndex(), -1);
}

// --- Check box -----------------------------------------------------------------------

TEST_F(ControlsTest, CheckBoxRaisesItsClickOnlyWhenItsStateChanges) {
  auto* box = new TCheckBox(form_, &form_, "CheckBox1", "CheckBox1");
  int on_click = 0;
  bool state_seen_by_handler = false;
  box->OnClick = [&] {
    ++on_click;
    state_seen_by_handler = box->isChecked();
  };
  QSignalSpy clicked(box, &QAbstractButton::clicked);
  QSignalSpy toggled(box, &QAbstractButton::toggled);

  struct Step {
    bool written;
    int clicks_so_far;
  };
  const Step kSteps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}, {true, 3}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(std::string("written ") + (step.written ? "true" : "false"));
    box->SetChecked(step.written);
    EXPECT_EQ(box->Checked(), step.written);
    EXPECT_EQ(on_click, step.clicks_so_far);
    EXPECT_EQ(clicked.count(), step.clicks_so_far);
    EXPECT_EQ(toggled.count(), step.clicks_so_far);
    if (on_click > 0) {
      EXPECT_EQ(state_seen_by_handler, box->isChecked());
    }
  }
  EXPECT_EQ(clicked.back().at(0).toBool(), true);

  // A user's click does the same.
  form_.show();
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(on_click, 4);
  EXPECT_EQ(clicked.count(), 4);
}

TEST_F(ControlsTest, ACheckBoxClickHandlerErrorGoesToWhoeverChangedTheBox) {
  auto* box = new TCheckBox(form_, &form_, "CheckBox1", "CheckBox1");
  box->OnClick = [] { throw std::runtime_error("Handler failed"); };

  // From code (the keeper's load): the caller gets it, the state stays set.
  EXPECT_THROW(box->SetChecked(true), std::runtime_error);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(boxes_.Boxes().empty());

  // From the user: the dispatch point shows it.
  form_.show();
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->Checked());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "An unexpected error occurred: Handler failed.");
}

// --- Up-down and align client ---------------------------------------------------------

TEST_F(ControlsTest, UpDownStepsTheNumberInItsEditWithinItsRange) {
  struct Case {
    const char* shown;
    int delta;
    const char* expected;
  };
  const Case kCases[] = {
      {"2", 1, "3"},    {"10", 1, "10"}, {"2", -1, "2"},  {" 7 ", 1, "8"},
      {"15", -1, "10"}, {"-3", 1, "2"},  {"abc", 1, "5"},  // no number: from the position (4)
      {"", -1, "3"},
  };
  auto* edit = new TEdit(form_, &form_, "Edit1");
  auto* updown = new TUpDown(form_, &form_, "UpDown1");
  updown->SetRange(2, 10);
  updown->SetAssociate(edit);
  updown->SetPosition(2);
  EXPECT_EQ(edit->text(), "2");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("shown \"") + c.shown + "\" delta " + std::to_string(c.delta));
    updown->SetPosition(4);
    edit->setText(c.shown);
    updown->Step(c.delta);
    EXPECT_EQ(edit->text(), c.expected);
    EXPECT_EQ(updown->Position(), edit->text().toInt());
  }
}

TEST_F(ControlsTest, AlignedControlFillsItsParentOnEveryResize) {
  auto* panel = new TPanel(form_, &form_, "Panel1", "");
  panel->setGeometry(10, 10, 200, 100);
  auto* edit = new TEdit(form_, panel, "Edit1");
  edit->setGeometry(5, 5, 20, 20);
  AlignClient(*edit);
  EXPECT_EQ(edit->geometry(), panel->contentsRect());
  form_.show();
  panel->resize(321, 123);
  EXPECT_EQ(edit->geometry(), panel->contentsRect());
  EXPECT_EQ(edit->width(), 321 - 2 * panel->frameWidth());
}

// --- Dispatch and boxes ------------------------------------------------------------------

TEST_F(ControlsTest, DispatchShowsAnEscapingErrorInTheStandardBox) {
  struct Case {
    const char* message;
    const char* shown;
  };
  const Case kCases[] = {
      {"Cannot create file \"/x/WXYZ.TXT\". Permission denied",
       "Cannot create file \"/x/WXYZ.TXT\". Permission denied."},
      {"Ends with a stop.", "Ends with a stop."},
      {"Ends with a bracket)", "Ends with a bracket)"},  // ")" is below "."
      {"Ends with a bang!", "Ends with a bang!"},
      {"Ends with a slash/", "Ends with a slash/."},  // "/" is above "."
      {"Ends with a digit 7", "Ends with a digit 7."},
      {"數量", "數量."},
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    boxes_.Clear();
    EXPECT_FALSE(Application::Dispatch([&] { throw FileCreateError(c.message); }));
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, QString::fromUtf8(c.shown));
    EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_.Boxes()[0].caption, Application::Title());
  }

  boxes_.Clear();
  bool ran = false;
  EXPECT_TRUE(Application::Dispatch([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The box says what went wrong in words: a state file error in its own
// text, any other error as a sentence, never an exception's class name.
TEST_F(ControlsTest, DispatchNeverShowsAnExceptionClassName) {
  struct Base {
    virtual ~Base() = default;
  };
  struct Derived : Base {};
  struct Case {
    const char* what;
    std::function<void()> fail;
    const char* shown;
  };
  const Case kCases[] = {
      {"out of memory", [] { throw std::bad_alloc(); },
       "Not enough memory to complete the operation."},
      {"a negative array size", [] { throw std::bad_array_new_length(); },
       "Not enough memory to complete the operation."},
      {"a failed cast",
       [] {
         Base base;
         Base& ref = base;
         (void)dynamic_cast<Derived&>(ref);
       },
       "An unexpected error occurred."},
      {"an empty function called", [] { std::function<void()>()(); },
       "An unexpected error occurred."},
      {"a position out of range", [] { (void)std::vector<int>().at(5); },
       "An unexpected error occurred."},
      {"a run-time error with a message", [] { throw std::runtime_error("Disk on fire"); },
       "An unexpected error occurred: Disk on fire."},
      {"a run-time error named by a function",
       [] { throw std::range_error("wstring_convert::from_bytes"); },
       "An unexpected error occurred."},
      {"a state file error",
       [] { throw FileOpenError("Cannot open file \"/x/WXYZ.TXT\". File too large"); },
       "Cannot open file \"/x/WXYZ.TXT\". File too large."},
      {"no exception class at all", [] { throw 42; }, "An unexpected error occurred."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    boxes_.Clear();
    EXPECT_FALSE(Application::Dispatch(c.fail));
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, QString::fromUtf8(c.shown));
    EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
  }
}

TEST_F(ControlsTest, ApplicationTitleIsTheProgramFileNameUpToItsFirstDot) {
  struct Case {
    const char* path;
    const char* title;
  };
  const Case kCases[] = {
      {"/usr/bin/formkeeper", "formkeeper"},
      {"C:/Apps/FormKeeper.EXE", "Formkeeper"},
      {"/opt/x/Project1.backup.exe", "Project1"},
      {"relative/ÄPFEL.bin", "Äpfel"},
      {"/tmp/.hidden", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TitleFromFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
  }
  EXPECT_EQ(Application::Title(), "ui_test");
}

TEST_F(ControlsTest, ShowMessageIsThePlainBox) {
  ShowMessage("hello");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "ui_test");
  EXPECT_EQ(boxes_.Boxes()[0].text, "hello");
}

}  // namespace
}  // namespace formkeeper
