// The page control: a tab bar above a pane that holds the pages, with the
// "no page active" state a QTabWidget cannot show.
#include "page_control.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

#include "design_metrics.h"
#include "form.h"

namespace formkeeper {

// The tabs. While no page is active no tab is drawn selected, although
// QTabBar always has a current tab once it has tabs.
class TPageControl::PageTabBar : public QTabBar {
 public:
  explicit PageTabBar(TPageControl& control) : QTabBar(&control), control_(control) {
    setDrawBase(false);
    setExpanding(false);
  }

 protected:
  void initStyleOption(QStyleOptionTab* option, int tab_index) const override {
    QTabBar::initStyleOption(option, tab_index);
    if (control_.ActivePageIndex() < 0) option->state &= ~QStyle::State_Selected;
  }

 private:
  TPageControl& control_;
};

// The framed area below the tabs.
class TPageControl::PagePane : public QWidget {
 public:
  explicit PagePane(TPageControl& control) : QWidget(&control) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
  }
};

TPageControl::TPageControl(TForm& owner, QWidget* parent, const QString& name)
    : QWidget(parent), tab_bar_(new PageTabBar(*this)), pane_(new PagePane(*this)) {
  owner.InsertComponent(*this, *this, name);
  // tabBarClicked, not currentChanged alone: while no page is active, a click
  // on the tab QTabBar already holds as current must activate it too.
  connect(tab_bar_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) SetActivePageIndex(index);
  });
  connect(tab_bar_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0 && index != active_) SetActivePageIndex(index);
  });
  tab_bar_->raise();
}

TPageControl::~TPageControl() {
  // The sheets are deleted after this body, by QWidget.
  for (TTabSheet* page : pages_) page->page_control_ = nullptr;
}

std::string TPageControl::Name() const { return ComponentName(*this); }

int TPageControl::ActivePageIndex() const { return active_; }

void TPageControl::SetActivePageIndex(int index) {
  if (index < 0 || index >= PageCount()) index = -1;
  if (index == active_) return;
  active_ = index;
  for (int i = 0; i < PageCount(); ++i) pages_[static_cast<size_t>(i)]->setVisible(i == index);
  if (index >= 0) {
    const QSignalBlocker block(tab_bar_);
    tab_bar_->setCurrentIndex(index);
  }
  tab_bar_->update();
  emit activePageChanged(active_);
}

TTabSheet* TPageControl::Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }

TTabSheet* TPageControl::ActivePage() const {
  return active_ >= 0 ? pages_[static_cast<size_t>(active_)] : nullptr;
}

QTabBar* TPageControl::TabBar() const { return tab_bar_; }

QWidget* TPageControl::Pane() const { return pane_; }

void TPageControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TPageControl::InsertPage(TTabSheet& page) {
  pages_.push_back(&page);
  page.setParent(pane_);
  page.setVisible(false);
  {
    const QSignalBlocker block(tab_bar_);
    tab_bar_->addTab(page.Caption());
  }
  LayOut();
}

void TPageControl::RemovePage(TTabSheet& page) {
  const auto found = std::find(pages_.begin(), pages_.end(), &page);
  if (found == pages_.end()) return;
  const int index = static_cast<int>(found - pages_.begin());
  TTabSheet* active = ActivePage();
  pages_.erase(found);
  {
    const QSignalBlocker block(tab_bar_);
    tab_bar_->removeTab(index);
  }
  active_ =
      active == &page
          ? -1
          : static_cast<int>(std::find(pages_.begin(), pages_.end(), active) - pages_.begin());
  if (active_ >= 0) {
    const QSignalBlocker block(tab_bar_);
    tab_bar_->setCurrentIndex(active_);
  }
  LayOut();
}

void TPageControl::SetCaption(TTabSheet& page, const QString& caption) {
  const auto found = std::find(pages_.begin(), pages_.end(), &page);
  if (found != pages_.end()) {
    tab_bar_->setTabText(static_cast<int>(found - pages_.begin()), caption);
    LayOut();
  }
}

void TPageControl::LayOut() {
  // The tabs sit at the top, as wide as they need; the pane starts where
  // they end, overlapped as the style wants so the selected tab joins it.
  // Pages are inset from the pane's edges as in a classic page control.
  const int tab_height = pages_.empty() ? 0 : tab_bar_->sizeHint().height();
  const int overlap =
      pages_.empty() ? 0 : style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, tab_bar_);
  tab_bar_->setGeometry(Scaled(2), 0, std::min(tab_bar_->sizeHint().width(), width() - Scaled(2)),
                        tab_height);
  tab_bar_->setVisible(!pages_.empty());
  pane_->setGeometry(0, tab_height - overlap, width(), height() - tab_height + overlap);
  const int inset = Scaled(4);
  const QRect page_rect = pane_->rect().adjusted(inset, inset - overlap, -inset, -inset);
  for (TTabSheet* page : pages_) page->setGeometry(page_rect);
}

TTabSheet::TTabSheet(TForm& owner, TPageControl& page_control, const QString& name,
                     const QString& caption)
    : QWidget(page_control.Pane()), page_control_(&page_control), caption_(caption) {
  owner.InsertComponent(*this, *this, name);
  page_control.InsertPage(*this);
}

TTabSheet::~TTabSheet() {
  if (page_control_ != nullptr) page_control_->RemovePage(*this);
}

std::string TTabSheet::Name() const { return ComponentName(*this); }

void TTabSheet::SetCaption(const QString& caption) {
  caption_ = caption;
  if (page_control_ != nullptr) page_control_->SetCaption(*this, caption);
}

int TTabSheet::PageIndex() const {
  if (page_control_ == nullptr) return -1;
  for (int i = 0; i < page_control_->PageCount(); ++i) {
    if (page_control_->Pages(i) == this) return i;
  }
  return -1;
}

}  // namespace formkeeper
