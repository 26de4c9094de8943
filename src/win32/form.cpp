// SPDX-License-Identifier: MIT
// The form window, its controls' common part, scaling and the Tab key.
#include "form.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "application.h"
#include "system_error.h"
#include "wide_text.h"

namespace formkeeper::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"FormkeeperForm";
constexpr wchar_t kContainerClass[] = L"FormkeeperContainer";
// The design font. Where it is missing the system's font mapper picks the
// nearest sans-serif, whose measured height then scales the layout.
constexpr wchar_t kFontFace[] = L"MS Sans Serif";
// The text height of the design font at 96 dots per inch.
constexpr int kDesignTextHeight = 13;
// Child window identifiers start above the dialog manager's IDOK/IDCANCEL.
constexpr int kFirstControlId = 100;

// Used both to create the window and to work out its outer size in ApplyClientSize. The two must
// agree, or the client area comes out wrong. WS_CLIPCHILDREN keeps the form from painting over its
// controls.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// Lets the dialog manager, reached through IsDialogMessageW, look into child windows.
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

}  // namespace

// Declared ahead because RegisterClasses needs their addresses, while their bodies use the
// classes' members further down.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace {

// The function-local static runs the lambda for the first form; later forms find the classes
// registered and go straight on.
void RegisterClasses() {
  static const bool registered = [] {
    WNDCLASSEXW form = {};
    form.cbSize = sizeof form;
    form.lpfnWndProc = FormProc;
    form.hInstance = Instance();
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = kFormClass;
    WNDCLASSEXW container = {};
    container.cbSize = sizeof container;
    // Redrawn whole on every resize: a panel centres its caption.
    container.style = CS_HREDRAW | CS_VREDRAW;
    // No background brush is set for this class: TControl::WindowProc fills the background itself,
    // in a colour that can differ from control to control.
    container.lpfnWndProc = ContainerProc;
    container.hInstance = Instance();
    container.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    container.lpszClassName = kContainerClass;
    if (RegisterClassExW(&form) == 0 || RegisterClassExW(&container) == 0) {
      throw SystemError("Cannot register the window classes");
    }
    return true;
  }();
  (void)registered;
}

}  // namespace

// --- TControl --------------------------------------------------------------

TControl::TControl(TForm& owner, TControl* parent, std::string name)
    : owner_(owner), parent_(parent), name_(std::move(name)) {}

// The window goes with the form's window, which destroys its children.
TControl::~TControl() = default;

// Creates the control's window with no size; SetBounds or SetAlignClient gives it one. A null
// window_class asks for the container class, whose messages come to this object through
// ContainerProc. The parent's window must already exist, since its handle is read here.
void TControl::CreateHandle(const wchar_t* window_class, DWORD style, DWORD ex_style,
                            const std::wstring& text) {
  HWND parent = parent_ != nullptr ? parent_->handle_ : owner_.handle_;
  // The identifier grows with the component list: with 5 entries in it, the new control gets 105.
  const auto id = static_cast<INT_PTR>(kFirstControlId + owner_.components_.size());
  const bool container = window_class == nullptr;
  HWND handle =
      CreateWindowExW(ex_style, container ? kContainerClass : window_class, text.c_str(),
                      style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                      reinterpret_cast<HMENU>(id), Instance(), container ? this : nullptr);
  if (handle == nullptr) throw SystemError("Cannot create the control " + name_);
  // For a container ContainerProc has stored the handle already, during WM_NCCREATE; for the
  // system's own classes this is where it is first known.
  handle_ = handle;
  // The system puts a new child below its siblings; a control created later
  // lies above the ones created before it.
  SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
}

void TControl::SetCaption(const std::string& caption) { SetText(handle_, caption); }

// Keeps the bounds in design units, not pixels, so that a change of font or DPI can place the
// control afresh without adding up rounding errors. It also ends an earlier SetAlignClient.
void TControl::SetBounds(const DesignBounds& bounds) {
  bounds_ = bounds;
  align_client_ = false;
  Place();
}

void TControl::SetAlignClient() {
  align_client_ = true;
  Place();
}

void TControl::SetVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }

// Reads the control's own style bit, so a control on a hidden parent still counts as visible here.
// AppendTabStops uses IsWindowVisible instead, which takes the parents into account.
bool TControl::Visible() const { return (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0; }

// Zero or less means the form's own size (see TForm::Font). The scale does not change, as it is
// measured from the form's font alone; the control is only told of the font and placed again.
void TControl::SetFontPoints(int points) {
  font_points_ = points;
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
  FontChanged();
  Place();
}

// Position and size are rounded separately, so equal widths stay equal wherever the controls lie.
// At a scale of 16/13, left 24 and width 24 each become 30 and the right edge is 60, while scaling
// 48 at once would give 59.
RECT TControl::PlacedRect() const {
  RECT rect = {};
  if (align_client_) {
    GetClientRect(GetParent(handle_), &rect);
    return rect;
  }
  rect.left = Scaled(bounds_.left);
  rect.top = Scaled(bounds_.top);
  rect.right = rect.left + Scaled(bounds_.width);
  rect.bottom = rect.top + Scaled(bounds_.height);
  return rect;
}

// Every change of place goes through here, so Resized runs after each one, with the window already
// at its new size.
void TControl::Place() {
  const RECT rect = PlacedRect();
  MoveWindow(handle_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  Resized();
}

void TControl::Command(WORD) {}

LRESULT TControl::Notify(const NMHDR&) { return 0; }

LRESULT TControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // The device context to fill comes in wparam. Returning 1 tells the system that the background
  // is done; the brush belongs to the form's cache and must not be deleted here.
  if (message == WM_ERASEBKGND) {
    RECT rect;
    GetClientRect(handle_, &rect);
    FillRect(reinterpret_cast<HDC>(wparam), &rect, owner_.Brush(BackgroundColor()));
    return 1;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

COLORREF TControl::BackgroundColor() const {
  // Climbs the chain of parents and ends at the form's face colour, so a control without a colour
  // of its own blends into what it lies on.
  return parent_ != nullptr ? parent_->BackgroundColor() : GetSysColor(COLOR_BTNFACE);
}

int TControl::Scaled(int design_value) const { return owner_.Scaled(design_value); }

HFONT TControl::Font() const { return owner_.Font(font_points_); }

// Ties a container window to its TControl: the object's address arrives with WM_NCCREATE and is
// kept in the window's user data. Messages before that, or after WM_NCDESTROY, find no object and
// get default handling.
LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* control =
        static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    control->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  }
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // Both links are cut, so no later message reaches the object and the object does not use a
    // dead handle.
    control->handle_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  LRESULT result = 0;
  // Child controls send their notifications to their parent window, here the container, so the
  // form gets the first look and passes them to the control that sent them. Only what it leaves
  // goes to the container's own procedure.
  if (control->owner_.ContainerMessage(window, control->BackgroundColor(), message, wparam, lparam,
                                       &result)) {
    return result;
  }
  return control->WindowProc(message, wparam, lparam);
}

// --- TForm -----------------------------------------------------------------

TForm::TForm() {
  RegisterClasses();
  // The returned handle is not needed: FormProc stores it in handle_ during WM_NCCREATE, so
  // messages sent while the window is being created already find it. A creation that fails leaves
  // handle_ null for the check below.
  CreateWindowExW(kFormExStyle, kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(), this);
  if (handle_ == nullptr) throw SystemError("Cannot create the window");
  dpi_ = GetDpiForWindow(handle_);
  if (dpi_ == 0) dpi_ = USER_DEFAULT_SCREEN_DPI;
  // Sets the scale before the first control is created and placed.
  ApplyMetrics();
}

TForm::~TForm() {
  // The window first (with it every control's window, whose messages still
  // reach live objects), then the objects.
  if (handle_ != nullptr) DestroyWindow(handle_);
  components_.clear();
  // Fonts and brushes go last, once no window is left that could still draw with them.
  for (const auto& [points, font] : fonts_) DeleteObject(font);
  for (const auto& [color, brush] : brushes_) DeleteObject(brush);
}

int TForm::ComponentCount() const { return static_cast<int>(components_.size()); }

Component* TForm::Components(int index) const {
  // at() throws std::out_of_range for an index past the end; a negative one becomes a huge size_t
  // and throws as well.
  return components_.at(static_cast<size_t>(index)).component;
}

Component* TForm::FindComponent(std::string_view name) const {
  for (const Entry& entry : components_) {
    if (entry.control->name_ == name) return entry.component;
  }
  return nullptr;
}

TControl* TForm::FindControl(std::string_view name) const {
  for (const Entry& entry : components_) {
    if (entry.control->name_ == name) return entry.control.get();
  }
  return nullptr;
}

TControl* TForm::ControlOf(HWND window) const {
  // Needed because a control whose window is gone has a null handle_ and would otherwise match; a
  // WM_COMMAND from a menu also brings a null window.
  if (window == nullptr) return nullptr;
  for (const Entry& entry : components_) {
    if (entry.control->handle_ == window) return entry.control.get();
  }
  return nullptr;
}

// Keeps names unique and non-empty, so that the first match in FindComponent and FindControl is
// the only one.
void TForm::CheckNewName(const std::string& name) const {
  if (name.empty()) throw std::invalid_argument("A component needs a name");
  if (FindComponent(name) != nullptr) {
    throw std::invalid_argument("A component named " + name + " already exists");
  }
}

void TForm::SetCaption(const std::string& caption) { SetText(handle_, caption); }

std::string TForm::Caption() const { return WindowText(handle_); }

void TForm::SetClientSize(int design_width, int design_height) {
  client_width_ = design_width;
  client_height_ = design_height;
  ApplyClientSize();
}

// The form's font size drives the whole layout: ApplyMetrics measures the new font and places the
// controls by it, then the window is resized from its stored design size.
void TForm::SetFontPoints(int points) {
  font_points_ = points;
  ApplyMetrics();
  ApplyClientSize();
}

int TForm::Scaled(int design_value) const {
  return static_cast<int>(std::lround(design_value * scale_));
}

// Returns a cached font that the form owns; callers must not delete it. The height is negative to
// ask for character height: 8 points at 96 DPI give 8 * 96 / 72 = 10.67, rounded to 11 and passed
// as -11.
HFONT TForm::Font(int points) {
  if (points <= 0) points = font_points_;
  if (const auto found = fonts_.find(points); found != fonts_.end()) return found->second;
  HFONT font = CreateFontW(-MulDiv(points, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE,
                           FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kFontFace);
  // The stock font is not cached, because everything in the cache is later deleted; the next call
  // simply tries again.
  if (font == nullptr) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(points, font);
  return font;
}

HBRUSH TForm::Brush(COLORREF color) {
  if (const auto found = brushes_.find(color); found != brushes_.end()) return found->second;
  HBRUSH brush = CreateSolidBrush(color);
  if (brush == nullptr) return GetSysColorBrush(COLOR_BTNFACE);
  brushes_.emplace(color, brush);
  return brush;
}

// Rebuilds fonts, scale and placement after a change of DPI or form font. The old fonts are set
// aside, not deleted, because the controls still use them until the loop has given each its new
// one; only then are they released.
void TForm::ApplyMetrics() {
  std::map<int, HFONT> old_fonts;
  old_fonts.swap(fonts_);
  HFONT font = Font();
  HDC dc = GetDC(handle_);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // The previous object must be selected back before the device context is released, so that the
  // new font is free again.
  SelectObject(dc, previous);
  ReleaseDC(handle_, dc);
  // A measured height of 13 gives a scale of 1, and 20 gives about 1.54. Without a usable height
  // the layout stays at its design size.
  scale_ = metrics.tmHeight > 0 ? static_cast<double>(metrics.tmHeight) / kDesignTextHeight : 1.0;
  // Creation order: a parent is placed before what lies in it.
  for (const Entry& entry : components_) {
    TControl& control = *entry.control;
    SendMessageW(control.handle_, WM_SETFONT, reinterpret_cast<WPARAM>(control.Font()), FALSE);
    control.FontChanged();
    control.Place();
  }
  InvalidateRect(handle_, nullptr, TRUE);
  for (const auto& [points, old] : old_fonts) DeleteObject(old);
}

void TForm::ApplyClientSize() {
  RECT rect = {0, 0, Scaled(client_width_), Scaled(client_height_)};
  // Turns the wanted client area into the outer window size, adding caption and borders for this
  // DPI. The rectangle's left and top may become negative, so the size is taken as a difference of
  // edges.
  AdjustWindowRectExForDpi(&rect, kFormStyle, FALSE, kFormExStyle, dpi_);
  SetWindowPos(handle_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ChangeDpi(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  ApplyMetrics();
  if (suggested != nullptr) {
    // The system's rectangle is used as it is, in place of the design client size. The resize
    // sends WM_SIZE, which fits the aligned controls to the new area after ApplyMetrics placed
    // them in the old one.
    SetWindowPos(handle_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    ApplyClientSize();
  }
}

// Covers only the direct children of parent. An aligned container that is resized here gets its
// own WM_SIZE and so realigns what lies in it in turn.
void TForm::Realign(HWND parent) {
  for (const Entry& entry : components_) {
    TControl& control = *entry.control;
    if (control.align_client_ && control.handle_ != nullptr &&
        GetParent(control.handle_) == parent) {
      control.Place();
    }
  }
}

void TForm::DoCreate() {
  // The result is ignored: when the handler throws, the error box is shown and the form goes on.
  if (OnCreate) Application::Dispatch(OnCreate);
}

void TForm::Show(int show_command) {
  ShowWindow(handle_, show_command);
  UpdateWindow(handle_);
  // Asked for only after ShowWindow, since controls on a form not yet shown do not count as
  // visible and the list would be empty.
  const std::vector<HWND> stops = TabStops();
  if (!stops.empty()) SetFocus(stops.front());
}

// Returns true once the window is gone or the close went through, and false when OnClose threw or
// a close is already running. That handler may show a box, whose message loop can deliver another
// WM_CLOSE; closing_ turns it away. Dispatch lets nothing escape, so the flag is always reset.
bool TForm::Close() {
  if (handle_ == nullptr) return true;
  if (closing_) return false;
  closing_ = true;
  const bool closed = !OnClose || Application::Dispatch(OnClose);
  closing_ = false;
  // Checked again because the handler may itself have destroyed the window.
  if (closed && handle_ != nullptr) DestroyWindow(handle_);
  return closed;
}

std::vector<HWND> TForm::TabStops() const {
  std::vector<const TControl*> controls;
  AppendTabStops(nullptr, controls);
  std::vector<HWND> stops;
  for (const TControl* control : controls) stops.push_back(control->FocusTarget());
  return stops;
}

// Walks the tree depth first: a control comes before what lies in it, and a null parent stands for
// the form itself.
void TForm::AppendTabStops(const TControl* parent, std::vector<const TControl*>& stops) const {
  std::vector<const TControl*> children;
  for (const Entry& entry : components_) {
    if (entry.control->parent_ == parent) children.push_back(entry.control.get());
  }
  // Those without a place in the order follow the others, in creation order.
  std::stable_sort(children.begin(), children.end(), [](const TControl* a, const TControl* b) {
    // Orders 2, -1 and 0 sort as 0, 2, -1; the stable sort keeps equal keys in creation order.
    const auto key = [](const TControl* c) { return c->tab_order_ < 0 ? INT_MAX : c->tab_order_; };
    return key(a) < key(b);
  });
  for (const TControl* child : children) {
    // Skips the whole branch, so nothing on a hidden page or in a disabled container can be
    // reached with Tab.
    if (!IsWindowVisible(child->handle_) || !IsWindowEnabled(child->handle_)) continue;
    if (child->FocusTarget() != nullptr) stops.push_back(child);
    AppendTabStops(child, stops);
  }
}

// Returns true when the message is used up and the loop must not dispatch it. The dialog manager
// would follow the window order, where CreateHandle puts the newest control first, so Tab and
// Shift+Tab go to MoveFocus; the other keys, and Tab with Ctrl or Alt, are left to
// IsDialogMessageW.
bool TForm::PreTranslateMessage(MSG& message) {
  if (message.hwnd != handle_ && !IsChild(handle_, message.hwnd)) return false;
  const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && !down(VK_CONTROL) &&
      !down(VK_MENU)) {
    MoveFocus(down(VK_SHIFT));
    return true;
  }
  return IsDialogMessageW(handle_, &message) != FALSE;
}

void TForm::MoveFocus(bool backwards) {
  std::vector<const TControl*> stops;
  AppendTabStops(nullptr, stops);
  if (stops.empty()) return;
  // The control that holds the focus; a combo box's edit part or a radio
  // group's button counts as its control.
  HWND focus = GetFocus();
  const auto current = std::find_if(stops.begin(), stops.end(), [&](const TControl* stop) {
    return stop->handle_ == focus || IsChild(stop->handle_, focus);
  });
  const auto count = static_cast<ptrdiff_t>(stops.size());
  // Used when the focus is on none of the stops: Tab then goes to the first, Shift+Tab to the
  // last. Otherwise the step wraps around: with 5 stops, back from 0 gives (0 + 4) % 5 = 4 and
  // forward from 4 gives 0. Adding count - 1 avoids a negative remainder.
  ptrdiff_t next = backwards ? count - 1 : 0;
  if (current != stops.end())
    next = ((current - stops.begin()) + (backwards ? count - 1 : 1)) % count;
  HWND target = stops[static_cast<size_t>(next)]->FocusTarget();
  SetFocus(target);
  // As in a dialog: an edit box reached with the Tab key has its text
  // selected.
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageW(target, EM_SETSEL, 0, -1);
  }
}

// Handles what the form and its containers have in common. True means that *result is the answer;
// false leaves the message to the caller's own procedure, with *result untouched.
bool TForm::ContainerMessage(HWND window, COLORREF background, UINT message, WPARAM wparam,
                             LPARAM lparam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      if (TControl* control = ControlOf(reinterpret_cast<HWND>(lparam))) {
        control->Command(HIWORD(wparam));
        *result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (TControl* control = ControlOf(header->hwndFrom)) {
        *result = control->Notify(*header);
        return true;
      }
      return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, check boxes, radio buttons and group boxes show the
      // background of what they lie on.
      HDC dc = reinterpret_cast<HDC>(wparam);
      // The text background must match the returned brush, or the caption would stand in a box of
      // another colour. The brush stays the form's; the system does not delete it.
      SetBkColor(dc, background);
      *result = reinterpret_cast<LRESULT>(Brush(background));
      return true;
    }
    case WM_SIZE:
      // Returns false after realigning, so the window's own handling of the resize still takes
      // place.
      Realign(window);
      return false;
    default:
      return false;
  }
}

LRESULT TForm::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Copied because WM_NCDESTROY clears handle_, while the default procedure below still needs the
  // window.
  HWND window = handle_;
  LRESULT result = 0;
  if (ContainerMessage(window, GetSysColor(COLOR_BTNFACE), message, wparam, lparam, &result)) {
    return result;
  }
  switch (message) {
    case WM_CLOSE:
      // Never passed on to DefWindowProcW, which would destroy the window even when the close was
      // refused.
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      // The session may end only once the state is saved, as a close saves
      // it; a failed save (the error box said why) keeps the session. While
      // the user's own close is under way, that close decides.
      return !closing_ && Close() ? TRUE : FALSE;
    case WM_ENDSESSION:
      // Ending without having been asked (a forced end): save as a close
      // does, and go even when that failed, since the session goes anyway.
      if (wparam != FALSE && !closing_ && handle_ != nullptr && !Close() && handle_ != nullptr) {
        DestroyWindow(handle_);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembers the control that had the focus when the window goes inactive, to be restored
        // on the next activation.
        if (focus != nullptr && IsChild(window, focus)) saved_focus_ = focus;
      } else if (saved_focus_ != nullptr && IsWindow(saved_focus_) &&
                 IsChild(window, saved_focus_)) {
        SetFocus(saved_focus_);
        // Returns without the default handling, which would move the focus to the form window
        // itself.
        return 0;
      }
      break;
    case WM_DPICHANGED:
      ChangeDpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_DESTROY:
      // Only the main form ends the message loop; destroying another form leaves the program
      // running.
      if (Application::MainForm() == this) PostQuitMessage(0);
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The form's address comes in as the last argument of CreateWindowExW and is stored at the first
  // chance, since WM_CREATE and the messages after it already go to WindowProc. Windows sends a
  // top-level window WM_GETMINMAXINFO even earlier, which is why a null form gets default handling
  // below.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return form->WindowProc(message, wparam, lparam);
}

}  // namespace formkeeper::win32
