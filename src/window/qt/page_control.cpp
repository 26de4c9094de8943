// SPDX-License-Identifier: MIT
// The page control's "no page active" state over a QTabWidget: the current
// page is hidden and no tab, nor the pane's join to a tab, is drawn
// selected, while Qt keeps its current index.
#include "page_control.h"

#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace formkeeper::window {

// The tabs: while no page is active no tab is drawn selected, although
// QTabBar always has a current tab once it has tabs.
class PageControl::PageTabBar : public QTabBar {
 public:
  explicit PageTabBar(const PageControl& control) : control_(control) {}

 protected:
  void initStyleOption(QStyleOptionTab* option, int tab_index) const override {
    QTabBar::initStyleOption(option, tab_index);
    if (control_.no_page_) option->state &= ~QStyle::State_Selected;
  }

 private:
  const PageControl& control_;
};

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
  setTabBar(new PageTabBar(*this));
  // tabBarClicked, not currentChanged alone: while no page is active, a
  // click on the tab Qt already holds as current must activate it too.
  connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) SetActivePageIndex(index);
  });
  // Another page made current (the keyboard, a click): that page shows.
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) no_page_ = false;
  });
}

PageControl::~PageControl() = default;

int PageControl::ActivePageIndex() const { return no_page_ ? -1 : currentIndex(); }

void PageControl::SetActivePageIndex(int index) {
  if (index < 0 || index >= count()) {
    if (count() == 0 || no_page_) return;
    no_page_ = true;
    widget(currentIndex())->hide();
  } else if (index != currentIndex()) {
    setCurrentIndex(index);  // shows the page, and currentChanged ends the no-page state
  } else if (no_page_) {
    no_page_ = false;
    widget(index)->show();
  } else {
    return;
  }
  tabBar()->update();
  update();
}

void PageControl::initStyleOption(QStyleOptionTabWidgetFrame* option) const {
  QTabWidget::initStyleOption(option);
  // The pane's frame joins no tab.
  if (no_page_) option->selectedTabRect = QRect();
}

void PageControl::tabRemoved(int index) {
  QTabWidget::tabRemoved(index);
  if (count() == 0) no_page_ = false;  // nothing hidden is left
}

}  // namespace formkeeper::window
