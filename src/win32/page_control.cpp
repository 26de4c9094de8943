// SPDX-License-Identifier: MIT
// The page control over the tab control, and its tab sheets.
#include "page_control.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "wide_text.h"

namespace formkeeper::win32 {

// --- TPageControl ----------------------------------------------------------

TPageControl::TPageControl(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, parent, name) {
  CreateHandle(WC_TABCONTROLW, WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_CLIPCHILDREN,
               WS_EX_CONTROLPARENT);
}

int TPageControl::ActivePageIndex() const {
  return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
}

void TPageControl::SetActivePageIndex(int index) {
  // The tab control takes -1 for "no tab selected" but refuses a position
  // beyond its tabs, keeping its selection.
  if (index < 0 || index >= PageCount()) index = -1;
  SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowActivePage();
}

TTabSheet& TPageControl::Pages(int index) const { return *pages_.at(static_cast<size_t>(index)); }

TTabSheet* TPageControl::ActivePage() const {
  const int active = ActivePageIndex();
  return active >= 0 && active < PageCount() ? pages_[static_cast<size_t>(active)] : nullptr;
}

void TPageControl::Resized() {
  for (TTabSheet* page : pages_) page->Place();
}

LRESULT TPageControl::Notify(const NMHDR& header) {
  if (header.code == TCN_SELCHANGE) ShowActivePage();
  return 0;  // TCN_SELCHANGING: the change may go ahead
}

void TPageControl::InsertPage(TTabSheet& page, const std::wstring& caption) {
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(caption.c_str());
  const auto position = static_cast<WPARAM>(pages_.size());
  if (SendMessageW(Handle(), TCM_INSERTITEMW, position, reinterpret_cast<LPARAM>(&item)) < 0) {
    throw std::runtime_error("Cannot add the page " + page.ComponentName());
  }
  pages_.push_back(&page);
  page.Place();
  // The first tab is selected as it is inserted.
  ShowActivePage();
}

void TPageControl::SetPageCaption(const TTabSheet& page, const std::wstring& caption) {
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(caption.c_str());
  SendMessageW(Handle(), TCM_SETITEMW, static_cast<WPARAM>(page.PageIndex()),
               reinterpret_cast<LPARAM>(&item));
  // The tabs' height may have changed.
  Resized();
}

void TPageControl::ShowActivePage() {
  const TTabSheet* active = ActivePage();
  HWND focus = GetFocus();
  for (TTabSheet* page : pages_) {
    if (page == active) continue;
    // A hidden window would keep the keyboard: the focus goes to the tabs.
    if (focus != nullptr && IsChild(page->Handle(), focus)) SetFocus(Handle());
    ShowWindow(page->Handle(), SW_HIDE);
  }
  if (active != nullptr) ShowWindow(active->Handle(), SW_SHOWNA);
}

// --- TTabSheet -------------------------------------------------------------

namespace {

TPageControl& PageControlOf(TControl* parent, const std::string& name) {
  auto* page_control = dynamic_cast<TPageControl*>(parent);
  if (page_control == nullptr) {
    throw std::invalid_argument("The tab sheet " + name + " needs a page control");
  }
  return *page_control;
}

}  // namespace

TTabSheet::TTabSheet(TForm& owner, TControl* parent, const std::string& name)
    : TViewControl(owner, &PageControlOf(parent, name), name),
      page_control_(static_cast<TPageControl*>(parent)) {
  // Hidden until its page control shows it.
  CreateHandle(nullptr, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
  page_control_->InsertPage(*this, Widen(name));
}

void TTabSheet::SetCaption(const std::string& caption) {
  page_control_->SetPageCaption(*this, Widen(caption));
}

int TTabSheet::PageIndex() const {
  const auto& pages = page_control_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

RECT TTabSheet::PlacedRect() const {
  // The tab control's display area, below the tabs.
  RECT rect;
  GetClientRect(page_control_->Handle(), &rect);
  SendMessageW(page_control_->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

COLORREF TTabSheet::BackgroundColor() const { return GetSysColor(COLOR_BTNFACE); }

}  // namespace formkeeper::win32
