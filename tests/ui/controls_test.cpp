// SPDX-License-Identifier: MIT
// The window's own pieces against real widgets: the page control's
// no-active-page state and its kind, a check box's handler as the keeper and
// the user reach it, the list box under focus, the up-down spinner, a control
// aligned to its parent, the builder's checks of a design, a window whose
// close fails, the dispatch point and its boxes, and the application title.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionTab>
#include <QTest>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "application.h"
#include "design_builder.h"
#include "design_metrics.h"
#include "form_window.h"
#include "formkeeper/errors.h"
#include "formkeeper/user_config.h"
#include "formkeeper/widget_form.h"
#include "page_control.h"
#include "ui_test_support.h"
#include "widgets.h"
#include "window_kinds.h"

namespace formkeeper::window {
namespace {

using test::BoxRecorder;
using test::KeptState;
using test::WriteBytes;

class ControlsTest : public test::InTempFolder {
 protected:
  BoxRecorder boxes_;
};

// --- The window ----------------------------------------------------------------

TEST_F(ControlsTest, AWindowWhoseCloseHandlerThrowsStaysOpen) {
  FormWindow form;
  int closes = 0;
  form.OnClose = [&] {
    if (++closes == 1) throw std::runtime_error("Not now");
  };
  form.show();
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "An unexpected error occurred: Not now.");

  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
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
  PageControlTest() : control_(new PageControl(&form_)) {
    control_->setObjectName("PageControl1");
    control_->setGeometry(0, 0, 300, 200);
    for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
      auto* page = new QWidget;
      page->setObjectName(name);
      control_->addTab(page, name);
      pages_.push_back(page);
    }
    control_->SetActivePageIndex(1);
    form_.show();
  }

  // Exactly the page at index (none for -1) is active, shown and drawn
  // selected.
  void ExpectOnlyActive(int index) {
    EXPECT_EQ(control_->ActivePageIndex(), index);
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      EXPECT_EQ(pages_[static_cast<size_t>(i)]->isVisible(), i == index);
      EXPECT_EQ(TabDrawnSelected(*control_->tabBar(), i), i == index);
    }
  }

  void ClickTab(int index) {
    QTabBar* bar = control_->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  FormWindow form_;
  PageControl* control_;
  std::vector<QWidget*> pages_;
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

  // Qt's own change of page (the keyboard's way) ends it too.
  control_->SetActivePageIndex(-1);
  control_->setCurrentIndex(2);
  ExpectOnlyActive(2);
}

TEST_F(PageControlTest, APageControlWithoutPagesHasNoActivePage) {
  auto* empty = new PageControl(&form_);
  EXPECT_EQ(empty->ActivePageIndex(), -1);
  empty->SetActivePageIndex(0);
  EXPECT_EQ(empty->ActivePageIndex(), -1);

  // Its last page gone, a page control has none active either.
  control_->SetActivePageIndex(-1);
  while (control_->count() > 0) control_->removeTab(0);
  EXPECT_EQ(control_->ActivePageIndex(), -1);
}

// The window's kind keeps the page control as the classic one: an index
// beyond its pages, or none, leaves no page active (and says so); a plain
// QTabWidget in the same form still goes by the binding's kind, which keeps
// its page.
TEST_F(PageControlTest, TheKeeperWritesAndRestoresTheActivePageOrNone) {
  auto* plain = new QTabWidget(&form_);
  plain->setObjectName("Plain");
  for (const char* title : {"one", "two"}) plain->addTab(new QWidget, title);
  struct Case {
    const char* entry;
    int active;
    ControlOutcome outcome;
    const char* saved;
  };
  const Case kCases[] = {
      {"PAGECONTROL1=2", 2, ControlOutcome::kRestored, "PAGECONTROL1=2"},
      {"PAGECONTROL1=7", -1, ControlOutcome::kRejected, "PAGECONTROL1=-1"},
      {"PAGECONTROL1= 0 ", 0, ControlOutcome::kRestored, "PAGECONTROL1=0"},
      {"PAGECONTROL1=x", -1, ControlOutcome::kRejected, "PAGECONTROL1=-1"},
      {"PAGECONTROL1=$1", 1, ControlOutcome::kRestored, "PAGECONTROL1=1"},
      {"PAGECONTROL1=-1", -1, ControlOutcome::kRestored, "PAGECONTROL1=-1"},
  };
  WidgetForm form(&form_);
  form.SetExcluded(&form_, true);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.entry);
    WriteBytes("WXYZ.TXT", std::string(c.entry) + "\r\nPLAIN=7\r\n");
    KeeperReport report;
    TUserConfig keeper(form, WindowKinds());
    keeper.SetReport(&report);
    keeper.LoadFromFile2("WXYZ.TXT");
    ExpectOnlyActive(c.active);
    ASSERT_EQ(report.controls.size(), 2u);
    EXPECT_EQ(report.controls[0].outcome, c.outcome) << report.controls[0].reason;
    EXPECT_EQ(report.controls[1].outcome, ControlOutcome::kRejected);
    EXPECT_EQ(plain->currentIndex(), 0);
    const std::string saved = KeptState(form, WindowKinds());
    EXPECT_EQ(saved.substr(saved.find('P')), std::string(c.saved) + "\r\nPLAIN=0\r\n");
  }
}

// --- Controls built from a design ----------------------------------------------

// A small window: a check box with a handler, a list box, an edit box after
// them.
WindowDesign SmallDesign() {
  WindowDesign d;
  d.name = "frmSmall";
  d.caption = "frmSmall";
  d.client_width = 200;
  d.client_height = 120;
  d.controls = {
      {.name = "CheckBox1",
       .control_class = ControlClass::kCheckBox,
       .rect = {8, 8, 97, 17},
       .text = "CheckBox1",
       .on_click = "CheckBox1Click"},
      {.name = "ListBox1",
       .control_class = ControlClass::kListBox,
       .rect = {8, 30, 97, 50},
       .items = {"a", "b", "c"},
       .item_height = 13},
      {.name = "Edit1", .control_class = ControlClass::kEdit, .rect = {8, 90, 97, 21}},
  };
  return d;
}

class BuiltWindowTest : public ControlsTest {
 protected:
  BuiltWindowTest() {
    BuildWindow(window_, SmallDesign(), {{"CheckBox1Click", [this] { on_click_(); }}});
    box_ = window_.findChild<QCheckBox*>("CheckBox1");
    list_ = window_.findChild<QListWidget*>("ListBox1");
    edit_ = window_.findChild<QLineEdit*>("Edit1");
    form_.SetExcluded(&window_, true);
    form_.SetListMode(ListMode::kClassic);
  }

  // Restores the window from a state file holding bytes.
  void Restore(const std::string& bytes) {
    WriteBytes("WXYZ.TXT", bytes);
    TUserConfig(form_, WindowKinds()).LoadFromFile2("WXYZ.TXT");
  }

  FormWindow window_;
  WidgetForm form_{&window_};
  std::function<void()> on_click_ = [] {};
  QCheckBox* box_ = nullptr;
  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

// The keeper's restore raises the handler exactly when the state changes,
// as a user's click does, and the handler sees the new state.
TEST_F(BuiltWindowTest, ACheckBoxHandlerRunsOnEveryChangeOfState) {
  int clicks = 0;
  bool state_seen = false;
  on_click_ = [&] {
    ++clicks;
    state_seen = box_->isChecked();
  };
  struct Step {
    const char* entry;
    bool checked;
    int clicks_so_far;
  };
  const Step kSteps[] = {{"CHECKBOX1=0", false, 0},  {"CHECKBOX1=1", true, 1},
                         {"CHECKBOX1= 1 ", true, 1}, {"CHECKBOX1=true", false, 2},
                         {"CHECKBOX1=", false, 2},   {"CHECKBOX1=1", true, 3}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.entry);
    Restore(std::string(step.entry) + "\r\n");
    EXPECT_EQ(box_->isChecked(), step.checked);
    EXPECT_EQ(clicks, step.clicks_so_far);
    EXPECT_EQ(state_seen, clicks > 0 && box_->isChecked());
  }

  window_.show();
  QTest::mouseClick(box_, Qt::LeftButton);
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(clicks, 4);
  EXPECT_FALSE(state_seen);
}

// A handler's error shows the error box once, from wherever the change came;
// the new state stays and a restore carries on with the next control.
TEST_F(BuiltWindowTest, ACheckBoxHandlerErrorShowsTheErrorBoxOnce) {
  on_click_ = [] { throw std::runtime_error("Handler failed"); };
  Restore("CHECKBOX1=1\r\nEDIT1=after\r\n");
  EXPECT_TRUE(box_->isChecked());
  EXPECT_EQ(edit_->text(), "after");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes_.Boxes()[0].text, "An unexpected error occurred: Handler failed.");

  window_.show();
  QTest::mouseClick(box_, Qt::LeftButton);
  EXPECT_FALSE(box_->isChecked());
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
}

// Focus moves a list's current row, but only a selection is kept.
TEST_F(BuiltWindowTest, AListBoxSelectsNothingWhenItGetsTheFocus) {
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  QFocusEvent focus_in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(list_, &focus_in);
  EXPECT_TRUE(list_->selectedItems().isEmpty());
  EXPECT_NE(KeptState(form_, WindowKinds()).find("LISTBOX1=a,b,c;-1\r\n"), std::string::npos);
  EXPECT_EQ(list_->sizeHintForRow(0), Scaled(13));
}

TEST_F(ControlsTest, TheBuilderRefusesADesignItCannotBuild) {
  struct Case {
    const char* what;
    ControlDesign control;
  };
  const Case kCases[] = {
      {"a parent not created before",
       {.name = "Edit1", .control_class = ControlClass::kEdit, .parent = "Panel9"}},
      {"a tab sheet outside a page control",
       {.name = "TabSheet1", .control_class = ControlClass::kTabSheet, .parent = "Edit0"}},
      {"an up-down stepping no edit box",
       {.name = "UpDown1", .control_class = ControlClass::kUpDown, .associate = "Panel0"}},
      {"a handler the window does not have",
       {.name = "Button1", .control_class = ControlClass::kButton, .on_click = "Nowhere"}},
      {"a tab order against the creation order",
       {.name = "Edit1", .control_class = ControlClass::kEdit, .tab_order = 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    WindowDesign design;
    design.controls = {{.name = "Edit0", .control_class = ControlClass::kEdit, .tab_order = 1},
                       {.name = "Panel0", .control_class = ControlClass::kPanel},
                       c.control};
    FormWindow window;
    EXPECT_THROW(BuildWindow(window, design, {}), std::invalid_argument);
  }
}

// --- Up-down and align client ----------------------------------------------------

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
  FormWindow form;
  auto* edit = new QLineEdit(&form);
  auto* updown = new UpDown(&form);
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
  FormWindow form;
  auto* panel = new Panel("", &form);
  panel->setGeometry(10, 10, 200, 100);
  auto* edit = new QLineEdit(panel);
  edit->setGeometry(5, 5, 20, 20);
  AlignClient(*edit);
  EXPECT_EQ(edit->geometry(), panel->contentsRect());
  form.show();
  panel->resize(321, 123);
  EXPECT_EQ(edit->geometry(), panel->contentsRect());
  EXPECT_EQ(edit->width(), 321 - 2 * panel->frameWidth());
}

// --- Dispatch and boxes -------------------------------------------------------------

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
      {"relative/ÄPFEL.bin", "Äpfel"},  // Qt's lower case, beyond ASCII
      {"/tmp/.hidden", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ApplicationTitleOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.title));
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
}  // namespace formkeeper::window
