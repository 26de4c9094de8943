// The page control and its tab sheets. Unlike QTabWidget, a page control can
// have no active page although it has pages: the keeper may ask for an index
// beyond the pages, and then the control really shows no page (an empty
// pane, no tab drawn selected) until a page is activated again, by code or
// by a click on any tab. Every sheet has the pane's client area as its
// geometry, active or not.
#pragma once

#include <QTabBar>
#include <QWidget>
#include <string>
#include <vector>

#include "formkeeper/component_view.h"

namespace formkeeper {

class TForm;
class TTabSheet;

class TPageControl : public QWidget, public PageControlView {
  Q_OBJECT

 public:
  // Throws std::invalid_argument when name is empty or taken in owner.
  TPageControl(TForm& owner, QWidget* parent, const QString& name);
  ~TPageControl() override;

  std::string Name() const override;
  // The active page's position among all pages, -1 when none is active.
  int ActivePageIndex() const override;
  // A position among the pages activates that page; anything else leaves no
  // page active.
  void SetActivePageIndex(int index) override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // 0 <= index < PageCount().
  TTabSheet* Pages(int index) const;
  // nullptr when no page is active.
  TTabSheet* ActivePage() const;

  QTabBar* TabBar() const;
  // The area below the tabs in which the pages lie.
  QWidget* Pane() const;

 signals:
  // The active page changed (index as ActivePageIndex()).
  void activePageChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TTabSheet;
  class PageTabBar;
  class PagePane;

  void InsertPage(TTabSheet& page);
  void RemovePage(TTabSheet& page);
  void SetCaption(TTabSheet& page, const QString& caption);
  void LayOut();

  PageTabBar* tab_bar_;
  PagePane* pane_;
  std::vector<TTabSheet*> pages_;
  int active_ = -1;
};

// One page of a page control, appended to its pages when created.
class TTabSheet : public QWidget, public Component {
  Q_OBJECT

 public:
  // Throws std::invalid_argument when name is empty or taken in owner.
  TTabSheet(TForm& owner, TPageControl& page_control, const QString& name, const QString& caption);
  ~TTabSheet() override;

  std::string Name() const override;
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // nullptr once the page control is gone.
  TPageControl* PageControl() const { return page_control_; }
  // The page's position in its page control, -1 once the page control is
  // gone.
  int PageIndex() const;

 private:
  friend class TPageControl;
  TPageControl* page_control_;
  QString caption_;
};

}  // namespace formkeeper
