// SPDX-License-Identifier: MIT
// The Win32 component layer over real common controls (under wine): each
// view's contract as the keeper relies on it, one table per control, and
// the form's scaling, Tab order, close and session end. Message boxes go to
// a recording hook, never to the screen.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "application.h"
#include "form.h"
#include "formkeeper/errors.h"
#include "page_control.h"
#include "std_controls.h"
#include "wide_text.h"
#include "window_texts.h"

namespace formkeeper::win32 {
namespace {

using testing::ElementsAre;

// Gives each test a new form and a recorder for message boxes. The hook is in place before the
// form exists and outlives it, so boxes raised while a form is built or destroyed are recorded
// too.
class Win32Test : public testing::Test {
 protected:
  void SetUp() override {
    // This must come before the skip below: GoogleTest calls TearDown even after a skipped SetUp,
    // and TearDown then needs a valid previous_hook_ to put back.
    previous_hook_ =
        SetMessageBoxHook([this](const MessageBoxRequest& box) { boxes_.push_back(box); });
    // Wine makes windows on an X display; cmake/wine-run.sh gives the wine
    // session one where Xvfb is installed.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (Xvfb not installed)";
    Application::Initialize();
    form_ = std::make_unique<TForm>();
  }
  void TearDown() override {
    // After a skip form_ is still null, and reset does nothing then.
    form_.reset();
    SetMessageBoxHook(previous_hook_);
  }

  // Valid only once SetUp has built the form. A test that replaces form_ must call this again,
  // since earlier references die with the old form.
  TForm& form() { return *form_; }

  std::unique_ptr<TForm> form_;
  std::vector<MessageBoxRequest> boxes_;
  MessageBoxHook previous_hook_;
};

// GetWindowRect answers in screen coordinates. Mapping from nullptr (the screen) to the parent's
// client area makes the result comparable with the bounds a control was given; the RECT is passed
// as its two corner points, hence the 2.
RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Gives position and size as text, so two rectangles compare as strings and a failure is readable:
// {32, 24, 153, 45} becomes "32,24 121x21".
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// --- the views -------------------------------------------------------------

using EditTest = Win32Test;

TEST_F(EditTest, TextComesBackAsSet) {
  const std::string texts[] = {
      "",
      "Edit1",
      "數量",
      "café €",
      "\xF0\x9F\x98\x80 beyond the BMP",
      "a;b,\"c\" d",
      std::string(40000, 'x'),  // beyond the edit box's default limit of 32767
  };
  // One edit box takes all the texts in turn, so each must fully replace the one before. The emoji
  // needs a surrogate pair in UTF-16, which the conversion has to carry both ways.
  TEdit& edit = form().Add<TEdit>(nullptr, "Edit1");
  for (const std::string& text : texts) {
    edit.SetText(text);
    EXPECT_EQ(edit.Text(), text) << "text of " << text.size() << " bytes: " << text.substr(0, 40);
  }
}

TEST_F(Win32Test, ListsKeepTheirItemsAsSet) {
  const std::vector<std::string> lists[] = {
      {}, {"1", "2", "3"}, {"", "數量", "a,b", " padded "}, std::vector<std::string>(300, "x")};
  TListBox& list_box = form().Add<TListBox>(nullptr, "ListBox1");
  TComboBox& combo_box = form().Add<TComboBox>(nullptr, "ComboBox1");
  TRadioGroup& radio_group = form().Add<TRadioGroup>(nullptr, "RadioGroup1");
  for (const auto& items : lists) {
    // A list of more than five items is traced as an empty one, to keep 300 entries out of the
    // message; an empty list in a trace can therefore mean either.
    SCOPED_TRACE(testing::PrintToString(items.size() > 5 ? std::vector<std::string>{} : items));
    // The three controls are driven through their common base, as they share one contract for
    // items: what is set comes back equal, including empty strings, commas and outer spaces.
    for (ItemListView* view : std::vector<ItemListView*>{&list_box, &combo_box, &radio_group}) {
      view->SetItems(items);
      EXPECT_EQ(view->Items(), items) << view->Name();
    }
  }
  // The items keep the order given: a list box or combo box does not sort.
  list_box.SetItems({"b", "a"});
  // A sorting control would give "a", "b" here.
  EXPECT_THAT(list_box.Items(), ElementsAre("b", "a"));
}

using ListBoxTest = Win32Test;

// Pins down that a position outside the rows clears the selection instead of being clamped. With
// six rows the valid positions are 0 to 5, so 6 is the first that selects nothing.
TEST_F(ListBoxTest, SelectionFollowsTheContract) {
  struct Case {
    const char* what;
    int selected_before;  // selected before the step (-1: none)
    bool replace_items;   // the step replaces the items first
    // -2 marks "no call" because -1 is itself an index under test.
    int set_index;        // then sets this index (-2: does not)
    int expected;
  };
  const Case cases[] = {
      {"new items leave nothing selected", 2, true, -2, -1},
      {"a row is selected", -1, false, 3, 3},
      {"the current value changes nothing", 3, false, 3, 3},
      {"-1 selects nothing", 3, false, -1, -1},
      {"a position beyond the rows selects nothing", 1, false, 6, -1},
      {"far beyond", 1, false, 99, -1},
      {"below -1 selects nothing", 1, false, -5, -1},
      {"the stored index after new items", 4, true, 0, 0},
  };
  TListBox& list_box = form().Add<TListBox>(nullptr, "ListBox1");
  for (const Case& c : cases) {
    list_box.SetItems({"1", "2", "3", "4", "5", "6"});
    list_box.SetItemIndex(c.selected_before);
    // A case means nothing unless its starting selection was reached, so a failure here ends the
    // whole test.
    ASSERT_EQ(list_box.ItemIndex(), c.selected_before) << c.what;
    // Seven rows replace six, so an old selection of 2 or 4 would still be in range; it must go
    // because the items are new, not because it no longer fits.
    if (c.replace_items) list_box.SetItems({"A1", "B1", "C1", "D1", "E1", "F1", "G1"});
    if (c.set_index != -2) list_box.SetItemIndex(c.set_index);
    EXPECT_EQ(list_box.ItemIndex(), c.expected) << c.what;
  }
}

using ComboBoxTest = Win32Test;

// The edit part has a life of its own: new items leave its text alone, while a real change of the
// index rewrites it. Setting -1 therefore clears the text only if an item was selected just
// before.
TEST_F(ComboBoxTest, EditTextAndSelectionFollowTheContract) {
  struct Case {
    const char* what;
    int selected_before;  // an item selected before the step (-1: none)
    bool replace_items;   // the step replaces the items first
    int set_index;        // then sets this index (-2: does not)
    int expected_index;
    const char* expected_text;
  };
  const Case cases[] = {
      {"new items keep the edit text, nothing selected", -1, true, -2, -1, "typed"},
      {"and keep the text of the item shown", 1, true, -2, -1, "B"},
      {"-1 right after new items keeps the text (the keeper's load)", -1, true, -1, -1, "typed"},
      {"a valid position shows its item", -1, false, 2, 2, "C"},
      {"the current value changes nothing", 2, false, 2, 2, "C"},
      {"-1 when an item is shown clears the edit part", 2, false, -1, -1, ""},
      {"a position beyond the items selects nothing", 2, false, 9, -1, ""},
      {"below -1 selects nothing", 2, false, -7, -1, ""},
      {"the stored index after new items", 1, true, 3, 3, "DD"},
  };
  TComboBox& combo_box = form().Add<TComboBox>(nullptr, "ComboBox1");
  for (const Case& c : cases) {
    combo_box.SetItems({"A", "B", "C", "D", "E", "F"});
    // The order matters: with nothing selected, "typed" goes in, and then a selected_before of -1
    // repeats the current value and leaves it standing, while 1 replaces it with "B".
    combo_box.SetItemIndex(-1);
    combo_box.SetEditText("typed");
    combo_box.SetItemIndex(c.selected_before);
    ASSERT_EQ(combo_box.ItemIndex(), c.selected_before) << c.what;
    // With item 1 shown, the text stays "B" although the new item at that position is "BB", and
    // the index drops to -1. A following SetItemIndex(3) then shows "DD".
    if (c.replace_items) combo_box.SetItems({"AA", "BB", "CC", "DD"});
    if (c.set_index != -2) combo_box.SetItemIndex(c.set_index);
    EXPECT_EQ(combo_box.ItemIndex(), c.expected_index) << c.what;
    EXPECT_EQ(combo_box.EditText(), c.expected_text) << c.what;
  }
}

using CheckBoxTest = Win32Test;

TEST_F(CheckBoxTest, ChangingTheStateFromCodeClicksOnceAndOnlyOnAChange) {
  struct Case {
    bool initial;
    bool set;
    int clicks;
  };
  const Case cases[] = {{false, true, 1}, {true, false, 1}, {false, false, 0}, {true, true, 0}};
  TCheckBox& box = form().Add<TCheckBox>(nullptr, "CheckBox1");
  for (const Case& c : cases) {
    // The handler is taken off while the initial state is set, since that change would otherwise
    // count as a click, or call the previous round's handler, whose captured vector is gone.
    box.OnClick = nullptr;
    box.SetChecked(c.initial);
    std::vector<bool> seen;  // the state the handler sees on each click
    box.OnClick = [&] { seen.push_back(box.Checked()); };
    box.SetChecked(c.set);
    EXPECT_EQ(box.Checked(), c.set) << c.initial << " -> " << c.set;
    // One comparison checks two things: the length is the number of clicks, and the values show
    // that the handler already sees the new state. false to true expects {true}; true to true
    // expects an empty vector.
    EXPECT_EQ(seen, std::vector<bool>(static_cast<size_t>(c.clicks), c.set))
        << c.initial << " -> " << c.set;
  }
}

// The same throwing handler is reached by two routes: SetChecked lets the exception through to its
// caller and shows no box, while a click arrives as a window message and ends in an error box.
TEST_F(CheckBoxTest, ClickHandlerErrorsReachCodeButNotTheUser) {
  TCheckBox& box = form().Add<TCheckBox>(nullptr, "CheckBox1");
  box.SetBounds({16, 16, 97, 17});  // a click lands inside the box
  box.OnClick = [] { throw FileOpenError("Cannot open file \"X\". Access denied"); };
  // From code (the keeper's load): the error reaches the caller, the new
  // state stays.
  EXPECT_THROW(box.SetChecked(true), FileOpenError);
  EXPECT_TRUE(box.Checked());
  EXPECT_TRUE(boxes_.empty());
  // From the user: the box toggles and the dispatch point shows the error.
  SendMessageW(box.Handle(), BM_CLICK, 0, 0);
  // The box was left checked by the failed call above, so one click unchecks it; the handler's
  // error does not undo the toggle.
  EXPECT_FALSE(box.Checked());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].error_icon);
  // The shown text ends in a full stop that the exception's message lacks.
  EXPECT_EQ(boxes_[0].text, "Cannot open file \"X\". Access denied.");
  EXPECT_EQ(boxes_[0].caption, Application::Title());
}

using RadioGroupTest = Win32Test;

// Unlike the list box, a radio group keeps its selection over new items, as the smaller of the old
// index and the new last one: 5 of 7, then 3 buttons, gives 2. With no buttons, or nothing
// selected before, the result is -1.
TEST_F(RadioGroupTest, NewButtonsKeepTheSelectedPositionLoweredIntoRange) {
  struct Case {
    int selected;
    int new_count;
    int expected;
  };
  const Case cases[] = {{2, 7, 2}, {5, 3, 2}, {6, 7, 6}, {-1, 3, -1}, {3, 0, -1}, {0, 1, 0}};
  TRadioGroup& group = form().Add<TRadioGroup>(nullptr, "RadioGroup1");
  for (const Case& c : cases) {
    group.SetItems({"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"});
    group.SetItemIndex(c.selected);
    group.SetItems(std::vector<std::string>(static_cast<size_t>(c.new_count), "X"));
    EXPECT_EQ(group.ItemIndex(), c.expected) << c.selected << " of 7, then " << c.new_count;
  }
}

// Too high an index is lowered to the last button, so 7 and 99 both give 6 of the seven; anything
// below 0 selects nothing.
TEST_F(RadioGroupTest, SelectingClampsAndLeavesOneButtonChecked) {
  struct Case {
    int set;
    int expected;
  };
  const Case cases[] = {{2, 2}, {99, 6}, {7, 6}, {-5, -1}, {-1, -1}, {0, 0}};
  TRadioGroup& group = form().Add<TRadioGroup>(nullptr, "RadioGroup1");
  group.SetItems({"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"});
  for (const Case& c : cases) {
    // Starting from 4, which no case sets or expects, makes each case a real change and leaves a
    // checked button that has to be cleared.
    group.SetItemIndex(4);
    group.SetItemIndex(c.set);
    EXPECT_EQ(group.ItemIndex(), c.expected) << "set " << c.set;
    // The buttons are asked directly, because ItemIndex could be right while a second button is
    // still checked.
    int checked = 0;
    for (int i = 0; i < 7; ++i) {
      checked += SendMessageW(group.Button(i), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    }
    EXPECT_EQ(checked, c.expected >= 0 ? 1 : 0) << "set " << c.set;
  }
}

TEST_F(RadioGroupTest, AClickOnAButtonSelectsIt) {
  TRadioGroup& group = form().Add<TRadioGroup>(nullptr, "RadioGroup1");
  group.SetItems({"AAA", "BBB", "CCC"});
  group.SetItemIndex(0);
  // The message goes to the button's own window, so the group has to learn of the selection from
  // the click and not from a call to SetItemIndex.
  SendMessageW(group.Button(2), BM_CLICK, 0, 0);
  EXPECT_EQ(group.ItemIndex(), 2);
  EXPECT_EQ(SendMessageW(group.Button(0), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

using PageControlTest = Win32Test;

// An index outside the pages gives no active page: with three pages, 3 is already too high and
// ends as -1, not as 2.
TEST_F(PageControlTest, ActivePageFollowsTheContractAndOnlyItIsShown) {
  struct Case {
    int set;
    int expected;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {0, 0}, {3, -1}, {99, -1}, {-1, -1}, {-4, -1}};
  TPageControl& pages = form().Add<TPageControl>(nullptr, "PageControl1");
  for (const char* name : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
    form().Add<TTabSheet>(&pages, name);
  }
  for (const Case& c : cases) {
    // Each case starts with the middle page shown, so a call that did nothing would fail in all
    // but the first.
    pages.SetActivePageIndex(1);
    pages.SetActivePageIndex(c.set);
    EXPECT_EQ(pages.ActivePageIndex(), c.expected) << "set " << c.set;
    for (int i = 0; i < pages.PageCount(); ++i) {
      // When -1 is expected no i matches, so every page must be hidden.
      EXPECT_EQ(pages.Pages(i).Visible(), i == c.expected) << "set " << c.set << ", page " << i;
    }
  }
  // A page control without pages has no active page, whatever it is told.
  TPageControl& empty = form().Add<TPageControl>(nullptr, "PageControl2");
  for (int index : {0, 1, -1}) {
    empty.SetActivePageIndex(index);
    EXPECT_EQ(empty.ActivePageIndex(), -1) << "set " << index;
  }
}

TEST_F(PageControlTest, AChosenTabShowsItsPageWhichFillsTheDisplayArea) {
  TPageControl& pages = form().Add<TPageControl>(nullptr, "PageControl1");
  pages.SetBounds({10, 10, 300, 200});
  TTabSheet& first = form().Add<TTabSheet>(&pages, "TabSheet1");
  TTabSheet& second = form().Add<TTabSheet>(&pages, "TabSheet2");
  // With no page active, the click below has to do the showing itself.
  pages.SetActivePageIndex(-1);
  // A click on the second tab.
  RECT tab;
  // Tab positions count from 0, so 1 is the second tab. The rectangle is in the tab control's
  // client coordinates, which the mouse messages also use.
  SendMessageW(pages.Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  // The press and release are sent straight to the control, so the test does not depend on where
  // the real pointer is.
  SendMessageW(pages.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(pages.Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(pages.ActivePageIndex(), 1);
  EXPECT_TRUE(second.Visible());
  EXPECT_FALSE(first.Visible());
  RECT display;
  GetClientRect(pages.Handle(), &display);
  // With FALSE, TCM_ADJUSTRECT turns the control's rectangle into the area left for a page beside
  // the tabs.
  SendMessageW(pages.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  // The hidden page is checked as well: it must already have the right size before it is ever
  // chosen.
  for (TTabSheet* page : {&first, &second}) {
    EXPECT_EQ(Describe(RectInParent(page->Handle())), Describe(display)) << page->Name();
  }
}

using UpDownTest = Win32Test;

// A step starts from the number now in the edit box and stops at the ends of the range: "9" goes
// up to "10", and "10" stays there.
TEST_F(UpDownTest, ArrowsStepTheEditBoxNumberWithinTheRange) {
  struct Case {
    const char* text;  // in the edit box before the step
    WPARAM key;
    const char* expected;
  };
  const Case cases[] = {
      {"2", VK_UP, "3"},   {"9", VK_UP, "10"},  {"10", VK_UP, "10"},
      {"7", VK_DOWN, "6"}, {"2", VK_DOWN, "2"},
  };
  TEdit& edit = form().Add<TEdit>(nullptr, "Edit6");
  TUpDown& up_down = form().Add<TUpDown>(nullptr, "UpDown1");
  up_down.SetAssociate(&edit);
  up_down.SetRange(2, 10);
  up_down.SetPosition(2);
  // Setting the position writes the number into the associated edit box.
  EXPECT_EQ(edit.Text(), "2");
  for (const Case& c : cases) {
    // The text is changed behind the up-down control's back. After the "10" case, "7" and Down
    // must give "6", which a step from the remembered position would miss.
    edit.SetText(c.text);
    // The arrow keys in the edit box act as clicks on the arrows.
    SendMessageW(edit.Handle(), WM_KEYDOWN, c.key, 0);
    SendMessageW(edit.Handle(), WM_KEYUP, c.key, 0);
    EXPECT_EQ(edit.Text(), c.expected) << c.text << (c.key == VK_UP ? " up" : " down");
  }
}

// --- the form --------------------------------------------------------------

using FormTest = Win32Test;

// The keeper walks components by index, so their order is part of the contract: the order of the
// Add calls, with children in the same flat list as their parents.
TEST_F(FormTest, ComponentsInCreationOrderWithUniqueNames) {
  TPanel& panel = form().Add<TPanel>(nullptr, "Panel1");
  form().Add<TEdit>(&panel, "Edit1");
  TPageControl& pages = form().Add<TPageControl>(nullptr, "PageControlA");
  form().Add<TTabSheet>(&pages, "TabSheet1");
  std::vector<std::string> names;
  for (int i = 0; i < form().ComponentCount(); ++i) names.push_back(form().Components(i)->Name());
  EXPECT_THAT(names, ElementsAre("Panel1", "Edit1", "PageControlA", "TabSheet1"));
  EXPECT_EQ(form().FindComponent("Edit1"), form().Components(1));
  // Names are looked up with case counting.
  EXPECT_EQ(form().FindComponent("edit1"), nullptr);

  EXPECT_THROW(form().Add<TEdit>(nullptr, "Edit1"), std::invalid_argument);
  EXPECT_THROW(form().Add<TEdit>(nullptr, ""), std::invalid_argument);
  // A tab sheet needs a page control as its parent; a panel is refused.
  EXPECT_THROW(form().Add<TTabSheet>(&panel, "TabSheet9"), std::invalid_argument);
  // The three refused calls must leave nothing behind in the list.
  EXPECT_EQ(form().ComponentCount(), 4);
}

TEST_F(FormTest, LayoutIsScaledByTheFontsTextHeightAndFollowsTheDpi) {
  TPanel& panel = form().Add<TPanel>(nullptr, "Panel1");
  panel.SetBounds({40, 3, 217, 166});
  TEdit& edit = form().Add<TEdit>(&panel, "Edit1");
  edit.SetBounds({32, 24, 121, 21});
  TPageControl& filling = form().Add<TPageControl>(&panel, "PageControl1");
  filling.SetAlignClient();

  // The scale is read anew on each call, so the same checks serve before and after the change of
  // dpi.
  const auto expect_layout = [&](const char* when) {
    const double scale = form().Scale();
    const auto scaled = [&](int v) { return static_cast<int>(std::lround(v * scale)); };
    // Position and size are rounded separately and then added, which can differ from rounding the
    // far edge. At a text height of 16 the scale is 16/13: 24 gives 30 and 21 gives 26, so the
    // bottom is 56, while 45 scaled at once gives 55.
    const RECT expected_edit = {scaled(32), scaled(24), scaled(32) + scaled(121),
                                scaled(24) + scaled(21)};
    EXPECT_EQ(Describe(RectInParent(edit.Handle())), Describe(expected_edit)) << when;
    RECT client;
    GetClientRect(panel.Handle(), &client);
    EXPECT_EQ(client.right, scaled(217)) << when;
    // The page control aligned to the client area got no bounds of its own; it must match the
    // panel's client area at either dpi.
    EXPECT_EQ(Describe(RectInParent(filling.Handle())), Describe(client)) << when;
  };

  // The form's font measures the scale: its text height over 13.
  HDC dc = GetDC(form().Handle());
  // The font must be selected into the device context before measuring, and the old one put back
  // before the context is released.
  HGDIOBJ previous = SelectObject(dc, form().Font());
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(form().Handle(), dc);
  EXPECT_DOUBLE_EQ(form().Scale(), metrics.tmHeight / 13.0);
  expect_layout("at 96 dpi");

  const double scale_at_96 = form().Scale();
  form().ChangeDpi(192);
  // The ratio is only near 2 because text heights are whole pixels: 16 growing to 33 would give
  // 2.0625.
  EXPECT_NEAR(form().Scale() / scale_at_96, 2.0, 0.25);
  expect_layout("at 192 dpi");
  // Every control has the new font.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit.Handle(), WM_GETFONT, 0, 0)), form().Font());
}

// The size asked for is that of the client area, without the frame and caption, in design units
// that the form scales.
TEST_F(FormTest, ClientAreaHasTheScaledDesignSize) {
  form().SetClientSize(444, 325);
  RECT client;
  GetClientRect(form().Handle(), &client);
  EXPECT_EQ(client.right, form().Scaled(444));
  EXPECT_EQ(client.bottom, form().Scaled(325));
}

// Builds a tree in which creation order, tab order and visibility disagree, so the expected list
// can only come from sorting siblings by tab order, descending into shown containers and leaving
// out hidden ones.
TEST_F(FormTest, TabKeyVisitsShownControlsInTabOrderDepthFirst) {
  TEdit& second = form().Add<TEdit>(nullptr, "EditB");
  // EditB is created first but comes second in the Tab order.
  second.SetTabOrder(1);
  TEdit& first = form().Add<TEdit>(nullptr, "EditA");
  first.SetTabOrder(0);
  TPanel& panel = form().Add<TPanel>(nullptr, "Panel1");
  panel.SetTabOrder(2);
  TCheckBox& in_panel = form().Add<TCheckBox>(&panel, "CheckBox1");
  TPanel& hidden = form().Add<TPanel>(&panel, "Panel2");
  hidden.SetVisible(false);
  // This edit box is not hidden itself; it drops out because its parent is.
  form().Add<TEdit>(&hidden, "Edit6");
  TPageControl& pages = form().Add<TPageControl>(nullptr, "PageControl1");
  pages.SetTabOrder(3);
  TTabSheet& sheet1 = form().Add<TTabSheet>(&pages, "TabSheet1");
  form().Add<TEdit>(&sheet1, "EditOnHiddenPage");
  TTabSheet& sheet2 = form().Add<TTabSheet>(&pages, "TabSheet2");
  TRadioGroup& group = form().Add<TRadioGroup>(&sheet2, "RadioGroup1");
  group.SetItems({"AAA", "BBB", "CCC"});
  // A radio group is a single stop, represented by its checked button, so Button(1) is the one
  // expected below.
  group.SetItemIndex(1);
  form().Add<TLabel>(&sheet2, "Label1");
  // Makes the second sheet the shown one, which leaves the edit box on the first sheet out of the
  // list.
  pages.SetActivePageIndex(1);
  form().Show(SW_SHOWNOACTIVATE);

  // The panel gives no stop of its own, only its check box, whereas the page control is a stop and
  // comes before the contents of its page. The label is no stop at all.
  EXPECT_THAT(form().TabStops(), ElementsAre(first.Handle(), second.Handle(), in_panel.Handle(),
                                             pages.Handle(), group.Button(1)));
  // The Tab key, through the message loop's handling, moves there.
  SetFocus(second.Handle());
  // The message is built by hand and never queued; a true result means the form has used it up.
  // From EditB, Tab passes over the panel and lands on the check box inside it.
  MSG tab = {second.Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(form().PreTranslateMessage(tab));
  EXPECT_EQ(GetFocus(), in_panel.Handle());
}

// An exception from OnClose vetoes the close: the window stays and the error is shown. A later
// close runs the handler again from the start.
TEST_F(FormTest, AFailedCloseKeepsTheWindowAndSaysWhy) {
  int closes = 0;
  bool fail = true;
  form().OnClose = [&] {
    // Counted before the throw, so failed attempts are included in the 2 expected at the end.
    ++closes;
    if (fail) throw FileCreateError("Cannot create file \"C:\\x\\WXYZ.TXT\". Access denied");
  };
  SendMessageW(form().Handle(), WM_CLOSE, 0, 0);
  EXPECT_NE(form().Handle(), nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].error_icon);
  EXPECT_EQ(boxes_[0].text, "Cannot create file \"C:\\x\\WXYZ.TXT\". Access denied.");
  fail = false;
  SendMessageW(form().Handle(), WM_CLOSE, 0, 0);
  // The form object outlives its window; a null handle tells that the window is gone.
  EXPECT_EQ(form().Handle(), nullptr);
  EXPECT_EQ(closes, 2);
}

// WM_QUERYENDSESSION can still be refused, so a failed close answers FALSE and keeps the window.
// WM_ENDSESSION with TRUE cannot be, so the window goes even if the save failed.
TEST_F(FormTest, SessionEndClosesAsTheUserWouldAndStaysWhenThatFails) {
  struct Case {
    const char* what;
    bool close_fails;
    UINT message;
    WPARAM wparam;
    LRESULT expected_result;
    bool window_stays;
  };
  const Case cases[] = {
      {"asked to end: saved and closed", false, WM_QUERYENDSESSION, 0, TRUE, false},
      {"asked to end, the save fails: the session waits", true, WM_QUERYENDSESSION, 0, FALSE, true},
      {"ended unasked: saved and closed", false, WM_ENDSESSION, TRUE, 0, false},
      {"ended unasked, the save fails: gone anyway", true, WM_ENDSESSION, TRUE, 0, false},
      {"an end that was cancelled: nothing", false, WM_ENDSESSION, FALSE, 0, true},
  };
  for (const Case& c : cases) {
    // Most cases destroy the window, so each gets a new form. form() must be called afresh after
    // this, as the old object is deleted by the assignment.
    form_ = std::make_unique<TForm>();
    boxes_.clear();
    int closes = 0;
    form().OnClose = [&] {
      ++closes;
      if (c.close_fails) throw FileCreateError("Cannot create file");
    };
    EXPECT_EQ(SendMessageW(form().Handle(), c.message, c.wparam, 0), c.expected_result) << c.what;
    EXPECT_EQ(form().Handle() != nullptr, c.window_stays) << c.what;
    // Only the cancelled end must not run the handler; in the other cases it runs exactly once, so
    // a failed save is not tried twice.
    EXPECT_EQ(closes, c.message == WM_ENDSESSION && c.wparam == FALSE ? 0 : 1) << c.what;
    // The error is shown even when the window goes anyway.
    EXPECT_EQ(boxes_.size(), c.close_fails ? 1u : 0u) << c.what;
  }
}

// The expected titles show the rule: folder and everything from the first dot are dropped, the
// first letter keeps its case and the rest is lowered. "ÉCOLE.ÉTÉ.exe" gives "École".
TEST_F(Win32Test, TitleIsTheProgramsNameLowerCasedByTheSystem) {
  // This test program's own title.
  EXPECT_EQ(Application::Title(), "component_layer_test");
  // The system's mapping lower-cases beyond ASCII.
  EXPECT_EQ(window::ApplicationTitle("C:\\Prog\\ÉCOLE.ÉTÉ.exe", LowerCase), "École");
  EXPECT_EQ(window::ApplicationTitle("Z:\\ΑΒΓ.exe", LowerCase), "Αβγ");
}

TEST_F(Win32Test, MessageBoxesCarryTheTitleAndTheirIcon) {
  ShowMessage("2");
  Application::ShowException("Cannot open file \"WXYZ.TXT\". Access denied");
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_FALSE(boxes_[0].error_icon);
  EXPECT_EQ(boxes_[0].text, "2");
  EXPECT_EQ(boxes_[0].caption, Application::Title());
  EXPECT_TRUE(boxes_[1].error_icon);
  EXPECT_EQ(boxes_[1].text, "Cannot open file \"WXYZ.TXT\". Access denied.");
  // The dispatch point catches whatever a handler throws and says what the
  // window's texts say about it.
  EXPECT_FALSE(Application::Dispatch([] { throw 42; }));
  EXPECT_EQ(boxes_.back().text, "An unexpected error occurred.");
  EXPECT_FALSE(
      Application::Dispatch([] { throw FileWriteError("Cannot write file \"W\". Disk full"); }));
  EXPECT_EQ(boxes_.back().text, "Cannot write file \"W\". Disk full.");
  EXPECT_TRUE(Application::Dispatch([] {}));
  // Two boxes from the direct calls and two from the throwing handlers; the handler that succeeded
  // added none.
  EXPECT_EQ(boxes_.size(), 4u);
}

}  // namespace
}  // namespace formkeeper::win32
