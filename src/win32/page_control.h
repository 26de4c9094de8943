// SPDX-License-Identifier: MIT
// The page control (the tab control, WC_TABCONTROL) and its tab sheets, child
// panels of the tab control of which only the active one is shown. As the
// tab control itself, a page control can have no active page although it has
// pages: then it shows no page and no tab selected until a page is activated
// again, by code or by a click on a tab. Every sheet has the tab control's
// display area as its geometry.
#pragma once

#include <string>
#include <vector>

#include "form.h"
#include "formkeeper/component_view.h"

namespace formkeeper::win32 {

class TTabSheet;

class TPageControl : public TViewControl<PageControlView> {
 public:
  TPageControl(TForm& owner, TControl* parent, const std::string& name);

  // The active page's position among all pages, -1 when none is active.
  int ActivePageIndex() const override;
  // A position among the pages activates that page; anything else leaves no
  // page active.
  void SetActivePageIndex(int index) override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // 0 <= index < PageCount().
  TTabSheet& Pages(int index) const;
  // nullptr when no page is active.
  TTabSheet* ActivePage() const;

 protected:
  HWND FocusTarget() const override { return Handle(); }
  void Resized() override;
  void FontChanged() override { Resized(); }
  LRESULT Notify(const NMHDR& header) override;

 private:
  friend class TTabSheet;

  void InsertPage(TTabSheet& page, const std::wstring& caption);
  void SetPageCaption(const TTabSheet& page, const std::wstring& caption);
  // The active sheet is shown, every other hidden.
  void ShowActivePage();

  std::vector<TTabSheet*> pages_;
};

// One page of a page control (its parent, which must be a TPageControl),
// appended to its pages when created.
class TTabSheet : public TViewControl<Component> {
 public:
  // Throws std::invalid_argument when parent is not a page control.
  TTabSheet(TForm& owner, TControl* parent, const std::string& name);

  // The caption on the page's tab.
  void SetCaption(const std::string& caption) override;
  TPageControl& PageControl() const { return *page_control_; }
  // The page's position in its page control.
  int PageIndex() const;

 protected:
  RECT PlacedRect() const override;
  COLORREF BackgroundColor() const override;

 private:
  TPageControl* page_control_;
};

}  // namespace formkeeper::win32
