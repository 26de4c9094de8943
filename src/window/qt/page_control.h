// SPDX-License-Identifier: MIT
// The window's page control: a QTabWidget that can also have no active page
// although it has pages. The keeper may restore an index beyond the pages
// (or the -1 it saved for that state), and then the control really shows no
// page - an empty pane, no tab drawn selected - until a page is activated
// again, by code, by a click on any tab (also the one Qt still holds as
// current) or from the keyboard. Its pages are plain widgets added with
// addTab. The keeper keeps it through its own kind (window_kinds.h).
#pragma once

#include <QTabWidget>

namespace formkeeper::window {

class PageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);
  ~PageControl() override;

  // The active page's position among all pages, -1 when none is active.
  int ActivePageIndex() const;
  // A position among the pages activates that page; anything else leaves no
  // page active.
  void SetActivePageIndex(int index);

 protected:
  void initStyleOption(QStyleOptionTabWidgetFrame* option) const override;
  void tabRemoved(int index) override;

 private:
  class PageTabBar;

  bool no_page_ = false;
};

}  // namespace formkeeper::window
