// SPDX-License-Identifier: MIT
// What the dock and toolbar kinds keep for one QMainWindow between their
// calls: the places read from the state file, put into effect together
// once every entry has been read and the window can show them, and the
// places last seen, for a save while the window is being destroyed (Qt
// deletes a main window's layout before it hides the window, so by then
// the window can no longer say where its docks are).
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

#include "main_window_layout.h"

class QDockWidget;
class QMainWindow;
class QToolBar;
class QWidget;

namespace formkeeper::qt {

class MainWindowState final : public QObject {
  Q_OBJECT

 public:
  // The state of window, made on first use: an unnamed child of the window
  // (so never part of a form), which watches the window and its docks and
  // toolbars.
  static MainWindowState& Of(QMainWindow& window);
  // The state made for the main window widget belongs to, also while that
  // window is being destroyed; nullptr when none was made.
  static MainWindowState* Near(const QWidget& widget);

  // Plans a place read from the state file. The places are put into effect
  // all together: when the window is next shown, or right after the current
  // event if it is shown already. The sizes of docks are given once the
  // window is shown (as it is laid out), and once more when a window shown
  // maximised or full screen reaches that size.
  void Plan(QDockWidget& dock, const DockPlace& place);
  void Plan(QToolBar& bar, const ToolBarPlace& place);

  // Where dock (bar) is: its planned place while that is not in effect yet,
  // else its live place. Also remembered, as Remembered() gives it.
  DockPlace Capture(const QDockWidget& dock);
  ToolBarPlace Capture(const QToolBar& bar);

  // The place last seen of dock (bar), for a capture while the window is
  // being destroyed; nothing when it was never seen.
  std::optional<DockPlace> Remembered(const QDockWidget& dock) const;
  std::optional<ToolBarPlace> Remembered(const QToolBar& bar) const;

  // Sees every dock and toolbar of the window now and from now on, until the
  // window is destroyed (the places of each are taken again soon after any
  // of them moves, is resized, shown or hidden).
  void Watch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit MainWindowState(QMainWindow& window);
  // The window, while it is one (nullptr once its destruction has begun).
  QMainWindow* Window() const;
  void ArrangeSoon();
  void Arrange();
  // The depth of each area (the docks' sizes across it).
  void Resize();
  // The docks' sizes along each area once the layout has run with the
  // depths; the sizes are in effect after the run that follows.
  void SizesGivenSoon();
  // Lets the plans go once nothing more is to be done with them.
  void Settled();
  void RememberSoon();
  void RememberAll();
  DockPlace WithPlan(const QDockWidget& dock, DockPlace live) const;
  ToolBarPlace WithPlan(const QToolBar& bar, ToolBarPlace live) const;

  std::vector<DockPlan> dock_plans_;
  std::vector<ToolBarPlan> bar_plans_;
  bool arrange_pending_ = false;  // planned places not in effect yet
  bool arrange_posted_ = false;
  bool sizes_pending_ = false;  // planned sizes not in effect yet (they count in captures)
  bool resize_armed_ = false;   // sizes once more when the window reaches its size
  bool remember_posted_ = false;
  std::vector<std::pair<QPointer<const QDockWidget>, DockPlace>> docks_seen_;
  std::vector<std::pair<QPointer<const QToolBar>, ToolBarPlace>> bars_seen_;
  std::vector<QPointer<QObject>> watched_;
};

}  // namespace formkeeper::qt
