// SPDX-License-Identifier: MIT
// The standard controls over the common controls.
#include "std_controls.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <new>

#include "application.h"
#include "system_error.h"
#include "wide_text.h"

namespace formkeeper::win32 {
namespace {

// Every control starts a group of its own, so the arrow keys (which the
// dialog keys move within a group) stay inside a radio group.
constexpr DWORD kShownGroup = WS_VISIBLE | WS_GROUP;

// The drop-down list of a combo box shows this many rows.
constexpr int kDropDownRows = 8;

// Serves both list boxes and combo boxes, which answer the same three questions under different
// message numbers, so the caller passes the matching trio. The result has one UTF-8 string per
// row, in row order, and is empty for an empty list.
std::vector<std::string> ListTexts(HWND list, UINT count_message, UINT length_message,
                                   UINT text_message) {
  const auto count = static_cast<int>(SendMessageW(list, count_message, 0, 0));
  std::vector<std::string> items;
  // A failed count is -1. Cast to size_t it would become an enormous reservation, so it is raised
  // to 0, and the loop below then does not run.
  items.reserve(static_cast<size_t>(std::max(count, 0)));
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessageW(list, length_message, static_cast<WPARAM>(i), 0);
    // The reported length leaves out the terminating null that the text message also writes, hence
    // the extra character. A row "Red" reports 3 and gets a buffer of 4.
    text.assign(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    const auto copied = SendMessageW(list, text_message, static_cast<WPARAM>(i),
                                     reinterpret_cast<LPARAM>(text.data()));
    // The copy returns the number of characters without the null, so this cuts the buffer back to
    // the text itself. An error of -1 becomes an empty string, which keeps later rows at their own
    // index.
    text.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    items.push_back(Narrow(text));
  }
  return items;
}

// Replaces the items of a list box or a combo box's list, redrawing once.
void SetListTexts(HWND list, const std::vector<std::string>& items, UINT reset_message,
                  UINT add_message) {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, reset_message, 0, 0);
  // A refused row is noted here and thrown at the end, so that redrawing is switched on again
  // first; otherwise the list would stay frozen on screen. The rows added before the refusal
  // remain in the list.
  bool full = false;
  for (const std::string& item : items) {
    const std::wstring text = Widen(item);
    // LB_ERR and CB_ERR are -1, LB_ERRSPACE and CB_ERRSPACE -2.
    if (SendMessageW(list, add_message, 0, reinterpret_cast<LPARAM>(text.c_str())) < 0) {
      full = true;
      break;
    }
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Nothing was painted while redrawing was off, so the whole window is marked for painting,
  // background included.
  InvalidateRect(list, nullptr, TRUE);
  if (full) throw std::bad_alloc();
}

// The height of text in font.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // The height comes from the font, not from the text, so an empty text still measures one line
  // high.
  size.cy = metrics.tmHeight;
  // The font belongs to the caller, and a font still selected into a device context cannot be
  // deleted, so the previous one goes back before the release.
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

}  // namespace

// --- TEdit -----------------------------------------------------------------

TEdit::TEdit(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(L"EDIT", kShownGroup | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);  // 0: as long as the system allows
}

std::string TEdit::Text() const { return WindowText(Handle()); }

// The namespace is spelled out because the member of the same name hides the free function here.
void TEdit::SetText(const std::string& text) { win32::SetText(Handle(), text); }

// --- TListBox --------------------------------------------------------------

TListBox::TListBox(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  // LBS_NOINTEGRALHEIGHT keeps the height the layout asks for; without it the list box would
  // shrink itself to a whole number of rows.
  CreateHandle(L"LISTBOX",
               kShownGroup | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
               WS_EX_CLIENTEDGE);
}

std::vector<std::string> TListBox::Items() const {
  return ListTexts(Handle(), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

// Emptying the list drops the selection as well, so an index has to be set after the items, not
// before.
void TListBox::SetItems(const std::vector<std::string>& items) {
  SetListTexts(Handle(), items, LB_RESETCONTENT, LB_ADDSTRING);
}

int TListBox::ItemIndex() const {
  return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int index) {
  if (index == ItemIndex()) return;
  // The list box refuses a position beyond its rows and would keep its
  // selection; such a position selects nothing.
  const auto count = static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0));
  // With three rows, 2 is accepted while 3 and -5 both become -1.
  if (index < 0 || index >= count) index = -1;
  SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Keeps the height in design units and reuses the font change path to apply it at once. A value of
// 0 or less sends nothing.
void TListBox::SetItemHeight(int design_height) {
  item_height_ = design_height;
  FontChanged();
}

void TListBox::FontChanged() {
  // A new font sets the rows' height from the font; the design's height
  // wins.
  if (item_height_ > 0) {
    // Scaled at the moment of sending, so a call after a scale change yields the new pixel height:
    // a design height of 16 gives 24 at a scale of 1.5.
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(Scaled(item_height_), 0));
  }
}

// --- TComboBox -------------------------------------------------------------

TComboBox::TComboBox(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(L"COMBOBOX", kShownGroup | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL);
  // The same row count enlarges the window in PlacedRect(), so the two must stay in step.
  SendMessageW(Handle(), CB_SETMINVISIBLE, kDropDownRows, 0);
}

std::vector<std::string> TComboBox::Items() const {
  return ListTexts(Handle(), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  // Emptying the list empties the edit part too; the text stays.
  const std::wstring text = Widen(EditText());
  // The text is put back on failure too, before the exception goes on; the list then holds the
  // rows that were added until then.
  try {
    SetListTexts(Handle(), items, CB_RESETCONTENT, CB_ADDSTRING);
  } catch (...) {
    SetWindowTextW(Handle(), text.c_str());
    throw;
  }
  // This restores the text alone. No row is selected afterwards, even if one equals the text, so
  // ItemIndex() gives -1.
  SetWindowTextW(Handle(), text.c_str());
}

int TComboBox::ItemIndex() const {
  return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
  // Asking for -1 while no row is selected ends here, which leaves text typed into the edit part
  // untouched.
  if (index == ItemIndex()) return;
  const auto count = static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0));
  if (index < 0 || index >= count) index = -1;
  // -1 clears the selection and the edit part.
  SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string TComboBox::EditText() const { return WindowText(Handle()); }

void TComboBox::SetEditText(const std::string& text) { win32::SetText(Handle(), text); }

RECT TComboBox::PlacedRect() const {
  // The window's height includes the dropped-down list; the edit part's
  // height follows the font.
  RECT rect = TControl::PlacedRect();
  const auto row = static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0));
  // The row height is in pixels already and is not scaled again. Rows of 16 pixels add 8 * 16 + 2
  // = 130; a failed query of -1 counts as 1.
  rect.bottom += kDropDownRows * std::max(row, 1) + 2;
  return rect;
}

// --- TCheckBox -------------------------------------------------------------

TCheckBox::TCheckBox(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(L"BUTTON", kShownGroup | WS_TABSTOP | BS_AUTOCHECKBOX);
}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends no BN_CLICKED, so a change made by code calls OnClick itself, and directly: an
// exception from the handler reaches the caller. Setting the state the box already has runs no
// handler.
void TCheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (OnClick) OnClick();
}

void TCheckBox::Command(WORD code) {
  // The box has changed its state already.
  if (code == BN_CLICKED && OnClick) Application::Dispatch(OnClick);
}

// --- TRadioGroup -----------------------------------------------------------

TRadioGroup::TRadioGroup(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(nullptr, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  // The frame is a sibling of the buttons, not their parent, so the buttons' notifications go to
  // the container window. WS_CLIPSIBLINGS keeps the frame from painting over them.
  group_box_ = CreateWindowExW(0, L"BUTTON", L"",
                               WS_CHILD | WS_VISIBLE | WS_GROUP | WS_CLIPSIBLINGS | BS_GROUPBOX, 0,
                               0, 0, 0, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (group_box_ == nullptr) throw SystemError("Cannot create the control " + name);
  SendMessageW(group_box_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

void TRadioGroup::SetCaption(const std::string& caption) { win32::SetText(group_box_, caption); }

std::vector<std::string> TRadioGroup::Items() const { return items_; }

// Rebuilds the buttons from scratch and carries the selected position over, not the selected text.
void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  const int kept = ItemIndex();
  for (HWND button : buttons_) DestroyWindow(button);
  buttons_.clear();
  items_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    // The first button starts the group and takes the Tab key; the arrow
    // keys move between the buttons, top to bottom in the system's order of
    // siblings.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_AUTORADIOBUTTON |
                        (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
    // Created without a size; ArrangeButtons() places the buttons once their number is known.
    HWND button =
        CreateWindowExW(0, L"BUTTON", Widen(items[i]).c_str(), style, 0, 0, 0, 0, Handle(),
                        reinterpret_cast<HMENU>(1000 + i), GetModuleHandleW(nullptr), nullptr);
    if (button == nullptr) throw SystemError("Cannot create the buttons of " + ComponentName());
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    // Both vectors grow together, so one index serves the button and its text.
    buttons_.push_back(button);
    items_.push_back(items[i]);
  }
  // Under the buttons, which it frames.
  SetWindowPos(group_box_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ArrangeButtons();
  // If the fifth item (4) was selected and three items remain, the third (2) is selected. No
  // selection (-1) stays so, and an empty list gives -1 too.
  SetItemIndex(std::min(kept, static_cast<int>(buttons_.size()) - 1));
}

// The selection is not stored but read from the buttons, since automatic radio buttons switch each
// other on a user's click without this class taking part.
int TRadioGroup::ItemIndex() const {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (SendMessageW(buttons_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return static_cast<int>(i);
  }
  return -1;
}

// Unlike in the list box, a position past the end selects the last button: with three buttons 7
// becomes 2, while -5 becomes -1. BM_SETCHECK does not clear the siblings, so the loop writes the
// state of all buttons.
void TRadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    SendMessageW(buttons_[i], BM_SETCHECK,
                 static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// A position out of range, negative ones included, throws std::out_of_range.
HWND TRadioGroup::Button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

// The Tab key lands on the selected button, or on the first when none is selected. An empty group
// takes no focus.
HWND TRadioGroup::FocusTarget() const {
  if (buttons_.empty()) return nullptr;
  const int selected = ItemIndex();
  return buttons_[static_cast<size_t>(selected >= 0 ? selected : 0)];
}

void TRadioGroup::Resized() { ArrangeButtons(); }

// The frame and buttons are plain child windows unknown to the form, so the group has to hand them
// the new font itself.
void TRadioGroup::FontChanged() {
  SendMessageW(group_box_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  for (HWND button : buttons_) {
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
}

void TRadioGroup::ArrangeButtons() {
  RECT client;
  GetClientRect(Handle(), &client);
  MoveWindow(group_box_, 0, 0, client.right, client.bottom, TRUE);
  // Also guards the division by the number of buttons below.
  if (buttons_.empty()) return;
  // One column inside the frame, below the caption; the rows share the
  // height equally and the remainder is split above and below.
  const int caption_height = TextSize(Handle(), Font(), L"0").cy;
  const int top = caption_height;
  const int bottom = client.bottom - Scaled(4);
  const int left = Scaled(8);
  const int width = std::max(static_cast<int>(client.right) - left - Scaled(4), 1);
  const int count = static_cast<int>(buttons_.size());
  // With a top of 13, a bottom of 96 and three buttons, the 83 pixels give rows of 27 and a
  // remainder of 2. The first row starts at 13 + 1 = 14, the others at 41 and 68. In a group too
  // low for its buttons, rows keep at least one pixel and the remainder counts as 0.
  const int row_height = std::max((bottom - top) / count, 1);
  const int first = top + std::max(bottom - top - row_height * count, 0) / 2;
  for (int i = 0; i < count; ++i) {
    MoveWindow(buttons_[static_cast<size_t>(i)], left, first + i * row_height, width, row_height,
               TRUE);
  }
}

// --- TPanel ----------------------------------------------------------------

TPanel::TPanel(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(nullptr, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
}

void TPanel::SetCaption(const std::string& caption) {
  // Kept here and not as the window's text, because Paint() draws it.
  caption_ = Widen(caption);
  InvalidateRect(Handle(), nullptr, TRUE);
}

std::string TPanel::Caption() const { return Narrow(caption_); }

void TPanel::SetColor(int rgb) {
  rgb_ = rgb;
  InvalidateRect(Handle(), nullptr, TRUE);
}

// A negative value means the default background. Otherwise red is in the high byte, the reverse of
// a COLORREF: 0xFF8000 is taken apart into 255, 128 and 0 and becomes 0x0080FF.
COLORREF TPanel::BackgroundColor() const {
  if (rgb_ < 0) return TControl::BackgroundColor();
  return RGB((rgb_ >> 16) & 0xFF, (rgb_ >> 8) & 0xFF, rgb_ & 0xFF);
}

LRESULT TPanel::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT paints all of it
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also marks the window as painted; without it the system would keep sending
      // WM_PAINT.
      HDC dc = BeginPaint(Handle(), &paint);
      Paint(dc);
      EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // A themed child drawing its parent's background behind itself.
      Paint(reinterpret_cast<HDC>(wparam));
      return 0;
    default:
      return TControl::WindowProc(message, wparam, lparam);
  }
}

// Draws from back to front, as each step covers the one before. The brush and the font belong to
// the form and are not deleted here; the device context may be a child's, so its font is put back.
void TPanel::Paint(HDC dc) {
  RECT rect;
  GetClientRect(Handle(), &rect);
  FillRect(dc, &rect, Owner().Brush(BackgroundColor()));
  DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
  HGDIOBJ previous = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, previous);
}

// --- TLabel ----------------------------------------------------------------

TLabel::TLabel(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(L"STATIC", WS_VISIBLE | SS_LEFT);
}

void TLabel::SetCaption(const std::string& caption) {
  // The text must be set before Place(), which measures the window's current text through
  // PlacedRect().
  TControl::SetCaption(caption);
  Place();
}

// The label sizes itself: from its bounds it uses the position, while width and height follow the
// text and font.
RECT TLabel::PlacedRect() const {
  const int length = GetWindowTextLengthW(Handle());
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(GetWindowTextW(Handle(), text.data(), length + 1), 0)));
  const SIZE size = TextSize(Handle(), Font(), text);
  const int left = Scaled(Bounds().left);
  const int top = Scaled(Bounds().top);
  return {left, top, left + size.cx, top + size.cy};
}

// --- TButton ---------------------------------------------------------------

TButton::TButton(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(L"BUTTON", kShownGroup | WS_TABSTOP | BS_PUSHBUTTON);
}

void TButton::Command(WORD code) {
  if (code == BN_CLICKED && OnClick) Application::Dispatch(OnClick);
}

// --- TUpDown ---------------------------------------------------------------

TUpDown::TUpDown(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  // UDS_SETBUDDYINT: a click reads the associate's number and writes the
  // new one back; UDS_ARROWKEYS: the arrow keys in the associate step too.
  CreateHandle(UPDOWN_CLASSW, WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS);
}

void TUpDown::SetAssociate(TEdit* edit) {
  // A null associate detaches the present one.
  SendMessageW(Handle(), UDM_SETBUDDY,
               reinterpret_cast<WPARAM>(edit != nullptr ? edit->Handle() : nullptr), 0);
}

void TUpDown::SetRange(int min, int max) {
  SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
  // Setting the position again pulls it into the new range, as the control moves a value outside
  // to the nearest limit: 50 becomes 10 after SetRange(0, 10).
  SetPosition(Position());
}

void TUpDown::SetPosition(int position) {
  SendMessageW(Handle(), UDM_SETPOS32, 0, static_cast<LPARAM>(position));
}

int TUpDown::Position() const {
  return static_cast<int>(SendMessageW(Handle(), UDM_GETPOS32, 0, 0));
}

}  // namespace formkeeper::win32
