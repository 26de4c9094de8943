// SPDX-License-Identifier: MIT
// The main window against real widgets: its component tree, what it writes
// when closed, what it restores when created, the reload and show-value
// buttons, the optional panel, file errors in the error box, and its layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "design_metrics.h"
#include "main_form.h"
#include "ui_test_support.h"
#include "window_kinds.h"

namespace formkeeper {
namespace {

using test::BoxRecorder;
using test::ReadBytes;
using test::UntouchedStateFile;
using test::WriteBytes;
using window::MessageBoxRequest;
using window::PageControl;
using window::Scaled;
using window::ScaledRect;
using window::TfrmMain;

// The radio buttons of a radio group, in order.
QList<QRadioButton*> Buttons(const QGroupBox& group) {
  return group.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

// The checked button's position, -1 for none.
int CheckedIndex(const QGroupBox& group) {
  const QList<QRadioButton*> buttons = Buttons(group);
  for (int i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isChecked()) return i;
  }
  return -1;
}

// The selected row of a list box, -1 for none.
int SelectedRow(const QListWidget& list) {
  // Reads the selection and not the current row, since a list can have a current row while nothing
  // is selected.
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.front());
}

// The window's kept state now.
std::string KeptState(TfrmMain& window) {
  return test::KeptState(window.Form(), window::WindowKinds());
}

// The tests reach WXYZ.TXT by its relative name and change the mode of ".", so they rely on the
// base class making the temporary folder the working folder.
class MainFormTest : public test::InTempFolder {
 protected:
  // A new window (its FormCreate runs), shown and exposed.
  std::unique_ptr<TfrmMain> Open() {
    auto window = std::make_unique<TfrmMain>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  static void ClickTab(PageControl& control, int index) {
    QTabBar* bar = control.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  BoxRecorder boxes_;
};

// The component a component lies in, as the layout names it: the page
// control for a tab sheet (a page in the page control's stack), otherwise
// the parent widget.
std::string LayoutParent(TfrmMain& window, const QObject& component) {
  const QWidget* parent = qobject_cast<const QWidget*>(&component)->parentWidget();
  // TabSheet4, for example, has the stack as its parent and PageControl1 as the stack's parent, so
  // one more step up gives "PageControl1".
  if (qobject_cast<const QStackedWidget*>(parent) != nullptr &&
      qobject_cast<const PageControl*>(parent->parentWidget()) != nullptr) {
    parent = parent->parentWidget();
  }
  return parent == &window ? "window" : parent->objectName().toStdString();
}

// The window is built but not shown: the tree has to be complete once the constructor returns. A
// row's position is the expected creation index, so a new component belongs in the table at the
// place where it is created.
TEST_F(MainFormTest, OwnsTheThirtyFourComponentsInCreationOrder) {
  struct Row {
    const char* name;
    const char* parent;
  };
  static const Row kTree[] = {
      {"PageControlA", "window"},    {"TabSheet1", "PageControlA"}, {"Edit1", "TabSheet1"},
      {"RadioGroup1", "TabSheet1"},  {"TabSheet2", "PageControlA"}, {"Panel1", "TabSheet2"},
      {"CheckBox1", "Panel1"},       {"ListBox1", "Panel1"},        {"ComboBox1", "Panel1"},
      {"TabSheet3", "PageControlA"}, {"PageControl1", "TabSheet3"}, {"TabSheet4", "PageControl1"},
      {"PageControl2", "TabSheet4"}, {"PageControl3", "TabSheet4"}, {"TabSheet6", "PageControl3"},
      {"Edit4", "TabSheet6"},        {"TabSheet5", "PageControl1"}, {"PageControl4", "TabSheet5"},
      {"ComboBox2", "TabSheet5"},    {"ListBox2", "TabSheet5"},     {"Edit2", "TabSheet5"},
      {"PageControl5", "TabSheet5"}, {"TabSheet7", "PageControl5"}, {"Label1", "TabSheet7"},
      {"Edit3", "TabSheet7"},        {"TabSheet8", "PageControl5"}, {"Edit5", "TabSheet8"},
      {"Panel2", "TabSheet8"},       {"Label2", "Panel2"},          {"Edit6", "Panel2"},
      {"UpDown1", "Panel2"},         {"CheckBox2", "TabSheet8"},    {"Button1", "window"},
      {"Button2", "window"},
  };
  TfrmMain window;
  WidgetForm& form = window.Form();
  form.Refresh();
  // This must be an ASSERT, because the loop runs to the form's count and a longer form would
  // index past the end of kTree.
  ASSERT_EQ(form.ComponentCount(), static_cast<int>(std::size(kTree)));
  for (int i = 0; i < form.ComponentCount(); ++i) {
    SCOPED_TRACE(kTree[i].name);
    const auto& component = static_cast<const WidgetComponent&>(*form.Components(i));
    EXPECT_EQ(component.Name(), kTree[i].name);
    EXPECT_EQ(LayoutParent(window, *component.Object()), kTree[i].parent);
  }
}

// The folder holds no state file, so the bytes written at close come from the design values alone.
// The comparison is byte for byte, so a change in entry order or line ends fails it too.
TEST_F(MainFormTest, FirstStartClosedUntouchedWritesTheNineteenEntries) {
  auto window = Open();
  EXPECT_NE(window->Keeper(), nullptr);
  EXPECT_FALSE(window->Panel2->isVisible());

  EXPECT_TRUE(window->close());

  EXPECT_EQ(ReadBytes("WXYZ.TXT"), UntouchedStateFile());
  EXPECT_EQ(window->Keeper(), nullptr);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// The inner block destroys the first window before the second is made, so the values can reach the
// second one only through the file.
TEST_F(MainFormTest, WhatTheUserChangedComesBackInANewWindow) {
  {
    auto window = Open();
    // Edit1 lies on TabSheet1, index 0, which is not the page the design shows, so its tab is
    // clicked before any keys are sent.
    ClickTab(*window->PageControlA, 0);
    ASSERT_TRUE(window->Edit1->isVisible());
    // Ctrl+A selects the old text, so the typing replaces "Edit1" instead of adding to it.
    QTest::keyClick(window->Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->Edit1, "typed, by hand");
    QRadioButton* ccc = Buttons(*window->RadioGroup1)[2];
    QTest::mouseClick(ccc, Qt::LeftButton, {}, QPoint(5, ccc->height() / 2));  // on the circle
    // TabSheet2, index 1, holds CheckBox1. It is still the active page at close, which is why page
    // 1 is expected after the restore.
    ClickTab(*window->PageControlA, 1);
    QTest::mouseClick(window->CheckBox1, Qt::LeftButton);
    ASSERT_TRUE(window->close());
  }
  auto window = Open();
  EXPECT_EQ(window->Edit1->text(), "typed, by hand");
  EXPECT_EQ(CheckedIndex(*window->RadioGroup1), 2);
  EXPECT_TRUE(Buttons(*window->RadioGroup1)[2]->isChecked());
  EXPECT_TRUE(window->CheckBox1->isChecked());
  EXPECT_EQ(window->PageControlA->ActivePageIndex(), 1);
  EXPECT_TRUE(window->Panel1->isVisible());  // the page is really shown
  EXPECT_FALSE(window->Edit1->isVisible());
}

// One entry is enough: the design already shows TabSheet8, where Panel2 lies, so the check box
// alone decides whether the panel is seen.
TEST_F(MainFormTest, CheckedCheckBox2InTheFileShowsPanel2AtOnce) {
  WriteBytes("WXYZ.TXT", "CHECKBOX2=1\r\n");
  auto window = Open();
  EXPECT_TRUE(window->CheckBox2->isChecked());
  EXPECT_TRUE(window->Panel2->isVisible());
  EXPECT_TRUE(window->Edit6->isVisible());
  EXPECT_TRUE(window->UpDown1->isVisible());

  // And the user's click hides it again.
  QTest::mouseClick(window->CheckBox2, Qt::LeftButton);
  EXPECT_FALSE(window->Panel2->isVisible());
}

TEST_F(MainFormTest, Button1RestoresTheSavedStateAndChangesNothingWithoutAFile) {
  auto window = Open();
  window->Edit1->setText("saved");
  window->ListBox2->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(window->close());
  // Open runs before the assignment releases the old window, so both exist for a moment; the old
  // one has already been closed and saved by then.
  window = Open();

  window->Edit1->setText("changed");
  window->ListBox2->setCurrentRow(5, QItemSelectionModel::ClearAndSelect);
  // This text is not part of the kept state, so a reload must leave it alone while Edit1 and
  // ListBox2 go back to the values in the file.
  window->ComboBox1->setEditText("not kept");
  window->Button1->click();
  EXPECT_EQ(window->Edit1->text(), "saved");
  EXPECT_EQ(SelectedRow(*window->ListBox2), 3);
  EXPECT_EQ(window->ComboBox1->currentText(), "not kept");

  // With the file gone the reload has nothing to apply. The snapshot is taken after the new edit,
  // so the comparison would catch a fall back to the design values as well as a return to "saved".
  std::filesystem::remove("WXYZ.TXT");
  window->Edit1->setText("changed again");
  const std::string before = KeptState(*window);
  window->Button1->click();
  EXPECT_EQ(KeptState(*window), before);
  EXPECT_NE(window->Keeper(), nullptr);
  EXPECT_FALSE(std::filesystem::exists("WXYZ.TXT"));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Edit6 starts at 2, so one click on the up arrow gives 3. The CHECKBOX2 entry is needed because
// the arrows lie on Panel2, which is hidden without it, and a mouse click needs a visible target.
TEST_F(MainFormTest, Button2ShowsEdit6InThePlainMessageBox) {
  WriteBytes("WXYZ.TXT", "CHECKBOX2=1\r\n");
  auto window = Open();
  window->Button2->click();
  QTest::mouseClick(window->UpDown1->UpButton(), Qt::LeftButton);
  window->Button2->click();

  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  for (const MessageBoxRequest& box : boxes_.Boxes()) {
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.caption, "ui_test");  // this program's file name
  }
  EXPECT_EQ(boxes_.Boxes()[0].text, "2");
  EXPECT_EQ(boxes_.Boxes()[1].text, "3");
}

TEST_F(MainFormTest, Button2ShowsARestoredEdit6) {
  // There is no CHECKBOX2 entry, so Panel2 stays hidden as on a first start; Button2 must show the
  // restored text all the same.
  WriteBytes("WXYZ.TXT", "EDIT6=7\r\n");
  auto window = Open();
  window->Button2->click();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "7");
}

TEST_F(MainFormTest, UpDownArrowsKeepEdit6BetweenTwoAndTen) {
  WriteBytes("WXYZ.TXT", "CHECKBOX2=1\r\n");
  auto window = Open();
  // From 2, eight clicks reach 10 and the other four must do nothing. If the value wrapped round
  // within 2 to 10, twelve clicks would end at 5.
  for (int i = 0; i < 12; ++i) QTest::mouseClick(window->UpDown1->UpButton(), Qt::LeftButton);
  EXPECT_EQ(window->Edit6->text(), "10");
  // One step down gives 9 at once, so the clicks past the limit were not stored up. Of the next
  // twelve, seven reach 2 and five stay there.
  QTest::mouseClick(window->UpDown1->DownButton(), Qt::LeftButton);
  EXPECT_EQ(window->Edit6->text(), "9");
  for (int i = 0; i < 12; ++i) QTest::mouseClick(window->UpDown1->DownButton(), Qt::LeftButton);
  EXPECT_EQ(window->Edit6->text(), "2");
}

TEST_F(MainFormTest, AFolderThatCannotBeWrittenKeepsTheWindowOpenUntilASaveWorks) {
  auto window = Open();
  window->Edit1->setText("precious");
  ASSERT_EQ(chmod(".", 0555), 0);
  bool closed = true;
  {
    test::Unprivileged nobody;
    if (test::CanCreateFileIn(Folder())) {
      // The mode is put back before the skip, because GTEST_SKIP returns from the test and the
      // chmod after the block would not run.
      chmod(".", 0755);
      GTEST_SKIP() << "cannot make a folder unwritable here";
    }
    closed = window->close();
  }
  ASSERT_EQ(chmod(".", 0755), 0);

  // A refused close must leave what the next try needs: the visible window, its text and its
  // keeper.
  EXPECT_FALSE(closed);
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(window->Keeper(), nullptr);
  EXPECT_FALSE(std::filesystem::exists("WXYZ.TXT"));
  const std::string path = (Folder() / "WXYZ.TXT").string();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes_.Boxes()[0].caption, "ui_test");
  EXPECT_EQ(boxes_.Boxes()[0].text,
            QString::fromStdString("Cannot create file \"" + path + "\". Permission denied."));

  EXPECT_TRUE(window->close());
  EXPECT_EQ(window->Keeper(), nullptr);
  EXPECT_NE(ReadBytes("WXYZ.TXT").find("EDIT1=precious\r\n"), std::string::npos);
}

TEST_F(MainFormTest, AFileThatCannotBeReadShowsTheErrorAndKeepsTheDesignValues) {
  WriteBytes("WXYZ.TXT", "EDIT1=\"from the file\"\r\nCHECKBOX2=1\r\n");
  ASSERT_EQ(chmod(".", 0755), 0);  // the file is seen, only its content is not readable
  ASSERT_EQ(chmod("WXYZ.TXT", 0), 0);
  std::unique_ptr<TfrmMain> window;
  {
    test::Unprivileged nobody;
    // If the content still comes back, the mode has no effect for this user and the error cannot
    // be provoked.
    if (!ReadBytes("WXYZ.TXT").empty()) GTEST_SKIP() << "cannot make a file unreadable here";
    // Creating the window is enough, since the restore runs in its constructor. It has to happen
    // inside the block, while the file is out of reach.
    window = std::make_unique<TfrmMain>();
  }
  const std::string path = (Folder() / "WXYZ.TXT").string();
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes_.Boxes()[0].text,
            QString::fromStdString("Cannot open file \"" + path + "\". Permission denied."));
  // A failed load must not cost the window its keeper, because the Button1 reload below depends on
  // it.
  EXPECT_NE(window->Keeper(), nullptr);
  EXPECT_EQ(window->Edit1->text(), "Edit1");
  EXPECT_FALSE(window->CheckBox2->isChecked());

  // Readable again: the reload works with the keeper the window kept.
  ASSERT_EQ(chmod("WXYZ.TXT", 0644), 0);
  window->Button1->click();
  EXPECT_EQ(window->Edit1->text(), "from the file");
  EXPECT_TRUE(window->CheckBox2->isChecked());
}

TEST_F(MainFormTest, TheLayoutIsTheDesignScaled) {
  auto window = Open();
  EXPECT_EQ(window->size(), QSize(Scaled(444), Scaled(325)));
  EXPECT_EQ(window->windowTitle(), "frmMain");
  EXPECT_NE(window->minimumSize(), window->maximumSize());  // resizable

  struct Placed {
    const char* name;
    QWidget* widget;
    QRect design;
  };
  // Each rectangle is relative to the widget's parent, as geometry() is. Edit6 and UpDown1 share
  // Panel2, and 8 + 25 = 33, so the arrows start right where the edit ends.
  const Placed kPlaced[] = {
      {"PageControlA", window->PageControlA, QRect(24, 24, 393, 209)},
      {"Edit1", window->Edit1, QRect(32, 24, 121, 21)},
      {"Panel1", window->Panel1, QRect(40, 3, 217, 166)},
      {"ComboBox2", window->ComboBox2, QRect(16, 114, 145, 21)},
      {"PageControl5", window->PageControl5, QRect(184, 10, 180, 130)},
      {"Edit6", window->Edit6, QRect(8, 20, 25, 28)},
      {"UpDown1", window->UpDown1, QRect(33, 20, 16, 28)},
      {"Button1", window->Button1, QRect(48, 263, 185, 25)},
      {"Button2", window->Button2, QRect(265, 263, 127, 25)},
  };
  for (const Placed& placed : kPlaced) {
    SCOPED_TRACE(placed.name);
    const QRect& d = placed.design;
    EXPECT_EQ(placed.widget->geometry(), ScaledRect(d.x(), d.y(), d.width(), d.height()));
  }

  // The design pages are shown: TabSheet3, on it TabSheet5, on it TabSheet8.
  EXPECT_TRUE(window->Edit5->isVisible());
  EXPECT_TRUE(window->CheckBox2->isVisible());
  EXPECT_EQ(window->ComboBox1->currentText(), "ComboBox1");
  EXPECT_EQ(window->Panel1->palette().color(QPalette::Window), QColor(255, 255, 128));
  EXPECT_TRUE(window->Panel1->autoFillBackground());

  // Aligned to the client area, and PageControl3 lies over PageControl2.
  EXPECT_EQ(window->PageControl1->geometry(), window->TabSheet3->rect());
  // Brings up TabSheet4, the first page of PageControl1, because childAt finds only visible
  // children.
  ClickTab(*window->PageControl1, 0);
  ASSERT_TRUE(window->TabSheet4->isVisible());
  EXPECT_EQ(window->PageControl2->geometry(), window->TabSheet4->rect());
  EXPECT_EQ(window->PageControl3->geometry(), window->TabSheet4->rect());
  // Both page controls have the same rectangle, so geometry cannot tell which is in front. childAt
  // returns the topmost widget at the point, which may also be something inside PageControl3, such
  // as its page.
  QWidget* on_top = window->TabSheet4->childAt(window->TabSheet4->rect().center());
  ASSERT_NE(on_top, nullptr);
  EXPECT_TRUE(on_top == window->PageControl3 || window->PageControl3->isAncestorOf(on_top));
}

}  // namespace
}  // namespace formkeeper
