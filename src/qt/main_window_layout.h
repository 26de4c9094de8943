// SPDX-License-Identifier: MIT
// Where the docks and toolbars of a QMainWindow are, in terms a person can
// read (an area, a place in it, shown or closed, floating, tabbed with which
// dock): taken from the live window one by one, and put back for many of
// them at once, since the arrangement of an area follows from all its docks
// and toolbars together.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

class QDockWidget;
class QMainWindow;
class QToolBar;
class QWidget;

namespace formkeeper::qt {

// A dock's place. What is not given stays as it is.
struct DockPlace {
  std::optional<Qt::DockWidgetArea> area;  // also of a floating dock: where it docks again
  // Its order among the docks of its area, tabs included (a sort key: any
  // whole numbers order the docks).
  std::optional<int> place;
  std::optional<bool> visible;  // false: closed by its user
  std::optional<bool> floating;
  std::optional<QRect> floating_rect;  // the floating window's rectangle
  std::optional<QSize> size;           // its size docked
  // The first dock of its tab group (by objectName); empty: not tabbed, or
  // the first itself.
  std::optional<QString> tabbed_with;
  std::optional<bool> current;  // the tab shown of its group (a dock alone: true)
};

// A toolbar's place. What is not given stays as it is.
struct ToolBarPlace {
  std::optional<Qt::ToolBarArea> area;
  std::optional<int> line;   // 0: the line at the window's edge
  std::optional<int> place;  // its order in the line (a sort key)
  std::optional<bool> visible;
};

struct DockPlan {
  QPointer<QDockWidget> dock;
  DockPlace place;
};

struct ToolBarPlan {
  QPointer<QToolBar> bar;
  ToolBarPlace place;
};

// The main window widget belongs to (its nearest QMainWindow ancestor), or
// nullptr. While that window is being destroyed it is no longer one.
QMainWindow* MainWindowOf(const QWidget& widget);

// The names of the four areas: "left", "right", "top", "bottom".
const char* AreaName(Qt::DockWidgetArea area);
const char* AreaName(Qt::ToolBarArea area);
// An area's name, any case; nothing for another text.
std::optional<Qt::DockWidgetArea> DockAreaNamed(std::string_view name);
std::optional<Qt::ToolBarArea> ToolBarAreaNamed(std::string_view name);

// The dock or toolbar of window named name (ignoring case), or nullptr.
QDockWidget* DockNamed(const QMainWindow& window, const QString& name);

// Where dock is now; everything given, except a floating rectangle of a
// docked dock and a size that is not known (floating, closed, or a window
// never laid out). Nothing at all for a dock outside the window's layout.
DockPlace CaptureDock(const QMainWindow& window, const QDockWidget& dock);
// Where bar is now; nothing for a toolbar outside the window's layout.
ToolBarPlace CaptureToolBar(const QMainWindow& window, const QToolBar& bar);

// Puts the planned docks and toolbars of window in their places. An area
// whose planned docks (toolbars) already stand in the planned order, lines
// and tab groups is not rebuilt. Docks and toolbars without a plan keep
// their area and tabs; in a rebuilt area they come before the planned docks
// (toolbars keep their line). Floating docks are shown, so window should be
// visible (or being shown).
void ArrangeMainWindow(QMainWindow& window, const std::vector<DockPlan>& docks,
                       const std::vector<ToolBarPlan>& bars);

// Gives each area the depth of its planned docks that are docked and shown
// (the width of the left and right areas, the height of the others).
void ResizeAreas(QMainWindow& window, const std::vector<DockPlan>& docks);
// Shares each area's length among its docks (tab groups) as their planned
// sizes do, scaled to the length the area has now: best once the window is
// laid out with its areas' depths.
void ResizeAlongAreas(QMainWindow& window, const std::vector<DockPlan>& docks);

}  // namespace formkeeper::qt
