// SPDX-License-Identifier: MIT
// Reading and setting where a main window's docks and toolbars are. Qt
// says a dock's area, its tab group and a toolbar's line breaks; the order
// along an area is the order in which the window's layout lists its items
// (toolbars area by area and line by line, then docks area by area, along
// the area, a tab group's docks in tab order), closed and floating ones
// included since they keep their place. The tab shown is the current tab
// of the tab bar that lists the group's docks.
#include "main_window_layout.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include <climits>
#include <map>
#include <utility>

#include "screen_fit.h"

namespace formkeeper::qt {
namespace {

struct Area {
  const char* name;
  Qt::DockWidgetArea dock;
  Qt::ToolBarArea bar;
};
constexpr Area kAreas[] = {
    {"left", Qt::LeftDockWidgetArea, Qt::LeftToolBarArea},
    {"right", Qt::RightDockWidgetArea, Qt::RightToolBarArea},
    {"top", Qt::TopDockWidgetArea, Qt::TopToolBarArea},
    {"bottom", Qt::BottomDockWidgetArea, Qt::BottomToolBarArea},
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// The widgets of class T that window's layout lists, in its order.
template <class T>
std::vector<T*> InLayoutOrder(const QMainWindow& window) {
  std::vector<T*> found;
  QLayout* layout = window.layout();
  if (layout == nullptr) return found;
  for (int i = 0; i < layout->count(); ++i) {
    const QLayoutItem* item = layout->itemAt(i);
    if (item == nullptr) continue;
    if (T* widget = qobject_cast<T*>(item->widget())) found.push_back(widget);
  }
  return found;
}

Qt::DockWidgetArea AreaOf(const QMainWindow& window, const QDockWidget* dock) {
  return window.dockWidgetArea(const_cast<QDockWidget*>(dock));
}

QList<QDockWidget*> TabifiedWith(const QMainWindow& window, const QDockWidget* dock) {
  return window.tabifiedDockWidgets(const_cast<QDockWidget*>(dock));
}

int IndexIn(const std::vector<QDockWidget*>& order, const QDockWidget* dock) {
  const auto found = std::find(order.begin(), order.end(), dock);
  return found == order.end() ? INT_MAX : static_cast<int>(found - order.begin());
}

// The docks tabbed together with dock, dock included, in tab order. Qt
// names the group of a docked, shown dock; a closed or floating member
// (which keeps its tab for when it comes back) is found through the others.
std::vector<QDockWidget*> TabGroup(const QMainWindow& window, const QDockWidget& dock,
                                   const std::vector<QDockWidget*>& order) {
  std::vector<QDockWidget*> group{const_cast<QDockWidget*>(&dock)};
  const auto add = [&group](QDockWidget* member) {
    if (std::find(group.begin(), group.end(), member) == group.end()) group.push_back(member);
  };
  for (QDockWidget* member : TabifiedWith(window, &dock)) add(member);
  if (group.size() == 1) {
    for (QDockWidget* other : order) {
      if (other == &dock) continue;
      const QList<QDockWidget*> others = TabifiedWith(window, other);
      if (!others.contains(&dock)) continue;
      add(other);
      for (QDockWidget* member : others) add(member);
      break;
    }
  }
  std::sort(group.begin(), group.end(), [&order](const QDockWidget* a, const QDockWidget* b) {
    return IndexIn(order, a) < IndexIn(order, b);
  });
  return group;
}

QDockWidget* TabDock(const QTabBar& bar, int index) {
  const quintptr id = bar.tabData(index).value<quintptr>();
  return reinterpret_cast<QDockWidget*>(id);  // compared only, never used as a pointer
}

// The dock whose tab is shown of group (two docks or more), or nullptr when
// none of them is docked and shown.
QDockWidget* ShownTab(const QMainWindow& window, const std::vector<QDockWidget*>& group) {
  for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    if (bar->isHidden() || bar->currentIndex() < 0) continue;
    bool ours = false;
    for (int i = 0; i < bar->count() && !ours; ++i) {
      ours = std::find(group.begin(), group.end(), TabDock(*bar, i)) != group.end();
    }
    if (!ours) continue;
    const QDockWidget* current = TabDock(*bar, bar->currentIndex());
    for (QDockWidget* member : group) {
      if (member == current) return member;
    }
  }
  // One member docked and shown has no tab bar: it is the one shown.
  QDockWidget* shown = nullptr;
  for (QDockWidget* member : group) {
    if (member->isHidden() || member->isFloating()) continue;
    if (shown != nullptr) return nullptr;
    shown = member;
  }
  return shown;
}

// Whether the window has been laid out, so that its docks' sizes are real
// (the layout first runs as the window is shown).
bool LaidOut(const QMainWindow& window) {
  return window.window()->testAttribute(Qt::WA_WState_Created);
}

// What the tab bar of dock's tab group adds to the room the dock takes:
// Qt sizes a group's place, tab bar included.
QSize TabBarRoom(const QMainWindow& window, const QDockWidget& dock,
                 const std::vector<QDockWidget*>& order) {
  const QSize none(0, 0);  // (QSize() is -1 by -1)
  const std::vector<QDockWidget*> group = TabGroup(window, dock, order);
  if (group.size() < 2) return none;
  for (const QTabBar* bar : window.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    if (bar->isHidden()) continue;
    for (int i = 0; i < bar->count(); ++i) {
      if (std::find(group.begin(), group.end(), TabDock(*bar, i)) == group.end()) continue;
      const QSize hint = bar->sizeHint();
      const QTabBar::Shape shape = bar->shape();
      const bool across = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast ||
                          shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
      return across ? QSize(hint.width(), 0) : QSize(0, hint.height());
    }
  }
  return none;
}

// Whether Qt lays dock out (and so can size it): docked and not closed.
bool InLayout(const QMainWindow& window, const QDockWidget& dock) {
  return !dock.isHidden() && !dock.isFloating() && AreaOf(window, &dock) != Qt::NoDockWidgetArea;
}

QRect FitOnScreen(const QWidget& widget, const QRect& rect) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return rect;
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens())
    areas.append(screen->availableGeometry());
  const QRect inner = widget.geometry();
  const QRect outer = widget.frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  return FitOntoScreens(rect, areas, primary->availableGeometry(), frame);
}

// ---------------------------------------------------------------------------
// Toolbars

struct BarSlot {
  QToolBar* bar;
  int line;
};

// The toolbars of area in order, with their lines.
std::vector<BarSlot> LiveBars(const QMainWindow& window, Qt::ToolBarArea area,
                              const std::vector<QToolBar*>& order) {
  std::vector<BarSlot> bars;
  int line = 0;
  for (QToolBar* bar : order) {
    if (window.toolBarArea(bar) != area) continue;
    if (!bars.empty() && window.toolBarBreak(bar)) ++line;
    bars.push_back({bar, line});
  }
  return bars;
}

void ArrangeToolBars(QMainWindow& window, const std::vector<ToolBarPlan>& plans) {
  if (plans.empty()) return;
  const std::vector<QToolBar*> order = InLayoutOrder<QToolBar>(window);
  struct Want {
    QToolBar* bar;
    int line;
    int key;
    bool planned;
    int at;  // its position in the layout now, to break ties
  };
  std::map<QToolBar*, const ToolBarPlace*> planned;
  for (const ToolBarPlan& plan : plans) {
    if (plan.bar.isNull() || MainWindowOf(*plan.bar) != &window) continue;
    planned[plan.bar.data()] = &plan.place;
  }
  struct Rebuild {
    Qt::ToolBarArea area;
    std::vector<BarSlot> bars;
  };
  std::vector<Rebuild> rebuilds;
  std::vector<std::pair<QToolBar*, bool>> hidden_before;  // of the toolbars taken out
  for (const Area& area : kAreas) {
    const std::vector<BarSlot> live = LiveBars(window, area.bar, order);
    std::vector<Want> wants;
    for (int at = 0; at < static_cast<int>(order.size()); ++at) {
      QToolBar* bar = order[static_cast<size_t>(at)];
      const Qt::ToolBarArea now = window.toolBarArea(bar);
      const auto in_live = std::find_if(live.begin(), live.end(),
                                        [bar](const BarSlot& slot) { return slot.bar == bar; });
      int live_line = 0;
      int live_index = INT_MAX;
      if (in_live != live.end()) {
        live_line = in_live->line;
        live_index = 0;
        for (auto it = live.begin(); it != in_live; ++it) live_index += it->line == live_line;
      }
      const auto plan = planned.find(bar);
      if (plan == planned.end()) {
        if (now == area.bar) wants.push_back({bar, live_line, live_index, false, at});
        continue;
      }
      const ToolBarPlace& place = *plan->second;
      if (place.area.value_or(now) != area.bar) continue;
      const int line = place.line.value_or(now == area.bar ? live_line : 0);
      const bool same_line = now == area.bar && line == live_line;
      wants.push_back(
          {bar, line, place.place.value_or(same_line ? live_index : INT_MAX), true, at});
    }
    std::sort(wants.begin(), wants.end(), [](const Want& a, const Want& b) {
      if (a.line != b.line) return a.line < b.line;
      if (a.key != b.key) return a.key < b.key;
      if (a.planned != b.planned) return a.planned;
      return a.at < b.at;
    });
    std::vector<BarSlot> target;
    int line = -1;
    int last = INT_MIN;
    for (const Want& want : wants) {
      if (want.line != last) {
        ++line;
        last = want.line;
      }
      target.push_back({want.bar, line});
    }
    const bool same = std::equal(
        target.begin(), target.end(), live.begin(), live.end(),
        [](const BarSlot& a, const BarSlot& b) { return a.bar == b.bar && a.line == b.line; });
    if (!same) rebuilds.push_back({area.bar, std::move(target)});
  }
  // Every toolbar of a rebuilt area comes out first (which hides it), so
  // that each area is then filled from its first line.
  for (const Rebuild& rebuild : rebuilds) {
    for (const BarSlot& slot : rebuild.bars) {
      hidden_before.emplace_back(slot.bar, slot.bar->isHidden());
      window.removeToolBar(slot.bar);
    }
  }
  for (const Rebuild& rebuild : rebuilds) {
    int line = 0;
    for (const BarSlot& slot : rebuild.bars) {
      if (slot.line != line) {
        window.addToolBarBreak(rebuild.area);
        line = slot.line;
      }
      window.addToolBar(rebuild.area, slot.bar);
    }
  }
  for (const auto& [bar, hidden] : hidden_before) {
    const auto plan = planned.find(bar);
    const bool visible =
        plan != planned.end() && plan->second->visible ? *plan->second->visible : !hidden;
    bar->setVisible(visible);
  }
  for (const auto& [bar, place] : planned) {
    if (!place->visible) continue;
    if (bar->isHidden() == *place->visible) bar->setVisible(*place->visible);
  }
}

// ---------------------------------------------------------------------------
// Docks

struct DockWant {
  QDockWidget* dock;
  const DockPlace* place;
  Qt::DockWidgetArea area;
  int key;
  int at;                         // its position in the layout now, to break ties
  QDockWidget* leader = nullptr;  // the first dock of its tab group (itself when alone)
};

// The live arrangement of the planned docks of area: each with the first
// planned dock of its tab group, in the layout's order.
std::vector<std::pair<QDockWidget*, QDockWidget*>> LiveDocks(
    const QMainWindow& window, Qt::DockWidgetArea area, const std::vector<QDockWidget*>& order,
    const std::map<QDockWidget*, DockWant*>& planned) {
  std::vector<std::pair<QDockWidget*, QDockWidget*>> docks;
  for (QDockWidget* dock : order) {
    if (!planned.count(dock) || AreaOf(window, dock) != area) continue;
    QDockWidget* first = dock;
    for (QDockWidget* member : TabGroup(window, *dock, order)) {
      if (planned.count(member) && AreaOf(window, member) == area) {
        first = member;
        break;
      }
    }
    docks.emplace_back(dock, first);
  }
  return docks;
}

void ArrangeDocks(QMainWindow& window, const std::vector<DockPlan>& plans) {
  const std::vector<QDockWidget*> order = InLayoutOrder<QDockWidget>(window);
  std::vector<DockWant> wants;
  for (const DockPlan& plan : plans) {
    QDockWidget* dock = plan.dock.data();
    if (dock == nullptr || MainWindowOf(*dock) != &window) continue;
    const Qt::DockWidgetArea now = AreaOf(window, dock);
    const Qt::DockWidgetArea area = plan.place.area.value_or(now);
    if (area == Qt::NoDockWidgetArea) continue;
    int key = INT_MAX;
    if (plan.place.place) {
      key = *plan.place.place;
    } else if (now == area) {
      key = 0;
      for (QDockWidget* other : order) {
        if (other == dock) break;
        key += AreaOf(window, other) == area;
      }
    }
    wants.push_back({dock, &plan.place, area, key, IndexIn(order, dock)});
  }
  if (wants.empty()) return;
  std::map<QDockWidget*, DockWant*> planned;
  for (DockWant& want : wants) planned[want.dock] = &want;

  // Tab groups: a dock names the first dock of its group; without that
  // field it stays with the planned docks it is tabbed with now. Docks so
  // linked, in either direction and however many steps, form one group
  // (also where names go round in a loop); only docks planned into the same
  // area go together. A group is led by its dock with the first place.
  std::map<QDockWidget*, QDockWidget*> root;
  const auto find = [&root](QDockWidget* dock) {
    while (root[dock] != dock) dock = root[dock] = root[root[dock]];
    return dock;
  };
  for (const DockWant& want : wants) root[want.dock] = want.dock;
  for (DockWant& want : wants) {
    DockWant* with = nullptr;
    if (want.place->tabbed_with) {
      if (!want.place->tabbed_with->isEmpty()) {
        QDockWidget* named = DockNamed(window, *want.place->tabbed_with);
        const auto found = planned.find(named);
        if (found != planned.end()) with = found->second;
      }
    } else {
      for (QDockWidget* member : TabGroup(window, *want.dock, order)) {
        const auto found = planned.find(member);
        if (found != planned.end() && found->second != &want) {
          with = found->second;
          break;
        }
      }
    }
    if (with != nullptr && with->area == want.area) root[find(want.dock)] = find(with->dock);
  }
  std::map<QDockWidget*, const DockWant*> leaders;
  for (const DockWant& want : wants) {
    const DockWant*& leader = leaders[find(want.dock)];
    if (leader == nullptr ||
        std::make_pair(want.key, want.at) < std::make_pair(leader->key, leader->at)) {
      leader = &want;
    }
  }
  for (DockWant& want : wants) want.leader = leaders[find(want.dock)]->dock;
  // The docks of a group follow each other in the order of their places;
  // the groups of an area in the order of their first places.
  std::map<QDockWidget*, std::pair<int, int>> group_key;
  for (const DockWant& want : wants) {
    if (want.leader == want.dock) group_key[want.dock] = {want.key, want.at};
  }
  std::sort(wants.begin(), wants.end(), [&group_key](const DockWant& a, const DockWant& b) {
    const auto ga = group_key[a.leader];
    const auto gb = group_key[b.leader];
    if (ga != gb) return ga < gb;
    if (a.key != b.key) return a.key < b.key;
    return a.at < b.at;
  });
  planned.clear();
  for (DockWant& want : wants) planned[want.dock] = &want;

  std::vector<Qt::DockWidgetArea> rebuilt;
  for (const Area& area : kAreas) {
    // (A group's leader comes first in it.)
    std::vector<std::pair<QDockWidget*, QDockWidget*>> target;
    for (const DockWant& want : wants) {
      if (want.area == area.dock) target.emplace_back(want.dock, want.leader);
    }
    if (target != LiveDocks(window, area.dock, order, planned)) rebuilt.push_back(area.dock);
  }

  // Docks placed anew are docked and shown while they are placed: Qt tabs
  // only onto a docked, shown dock.
  struct Before {
    bool hidden;
    bool floating;
  };
  std::map<QDockWidget*, Before> before;
  for (const DockWant& want : wants)
    before[want.dock] = {want.dock->isHidden(), want.dock->isFloating()};
  for (const Qt::DockWidgetArea area : rebuilt) {
    for (const DockWant& want : wants) {
      if (want.area != area) continue;
      if (want.dock->isFloating()) want.dock->setFloating(false);
      if (want.dock->isHidden()) want.dock->show();
    }
    for (const DockWant& want : wants) {
      if (want.area != area) continue;
      if (want.leader == want.dock) {
        window.addDockWidget(area, want.dock);
      } else {
        window.tabifyDockWidget(want.leader, want.dock);
      }
    }
  }

  for (const DockWant& want : wants) {
    const Before& was = before[want.dock];
    const bool floating = want.place->floating.value_or(was.floating);
    if (floating != want.dock->isFloating()) want.dock->setFloating(floating);
    if (floating && want.place->floating_rect) {
      want.dock->setGeometry(FitOnScreen(*want.dock, *want.place->floating_rect));
    }
    const bool visible = want.place->visible.value_or(!was.hidden);
    if (visible == want.dock->isHidden()) want.dock->setVisible(visible);
  }
  // The tab shown: of a group's docks planned to be it, the last in tab
  // order (a dock alone is its own tab shown; tabbed by hand, the dock
  // added after it says whether it is shown instead).
  std::map<QDockWidget*, QDockWidget*> shown_of_group;
  for (const DockWant& want : wants) {
    if (want.place->current.value_or(false)) shown_of_group[want.leader] = want.dock;
  }
  const std::vector<QDockWidget*> now = InLayoutOrder<QDockWidget>(window);
  for (const auto& [leader, dock] : shown_of_group) {
    const std::vector<QDockWidget*> group = TabGroup(window, *dock, now);
    if (group.size() < 2 || !InLayout(window, *dock)) continue;
    if (ShownTab(window, group) != dock) dock->raise();
  }
}

}  // namespace

QMainWindow* MainWindowOf(const QWidget& widget) {
  for (QWidget* parent = widget.parentWidget(); parent != nullptr;
       parent = parent->parentWidget()) {
    if (auto* window = qobject_cast<QMainWindow*>(parent)) return window;
  }
  return nullptr;
}

const char* AreaName(Qt::DockWidgetArea area) {
  for (const Area& known : kAreas) {
    if (known.dock == area) return known.name;
  }
  return "";
}

const char* AreaName(Qt::ToolBarArea area) {
  for (const Area& known : kAreas) {
    if (known.bar == area) return known.name;
  }
  return "";
}

std::optional<Qt::DockWidgetArea> DockAreaNamed(std::string_view name) {
  for (const Area& known : kAreas) {
    if (SameNameIgnoringCase(name, known.name)) return known.dock;
  }
  return std::nullopt;
}

std::optional<Qt::ToolBarArea> ToolBarAreaNamed(std::string_view name) {
  for (const Area& known : kAreas) {
    if (SameNameIgnoringCase(name, known.name)) return known.bar;
  }
  return std::nullopt;
}

QDockWidget* DockNamed(const QMainWindow& window, const QString& name) {
  for (QDockWidget* dock : window.findChildren<QDockWidget*>()) {
    if (MainWindowOf(*dock) == &window &&
        dock->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return dock;
  }
  return nullptr;
}

DockPlace CaptureDock(const QMainWindow& window, const QDockWidget& dock) {
  DockPlace place;
  const Qt::DockWidgetArea area = AreaOf(window, &dock);
  if (area == Qt::NoDockWidgetArea) return place;
  const std::vector<QDockWidget*> order = InLayoutOrder<QDockWidget>(window);
  int rank = 0;
  for (const QDockWidget* other : order) {
    if (other == &dock) break;
    rank += AreaOf(window, other) == area;
  }
  place.area = area;
  place.place = rank;
  place.visible = !dock.isHidden();
  place.floating = dock.isFloating();
  if (dock.isFloating()) place.floating_rect = dock.geometry();

  const std::vector<QDockWidget*> group = TabGroup(window, dock, order);
  // The group is named by its first dock with a name (unnamed docks write
  // no entry, so no entry could name them).
  const auto named = std::find_if(group.begin(), group.end(), [](const QDockWidget* member) {
    return !member->objectName().isEmpty();
  });
  place.tabbed_with = named == group.end() || *named == &dock ? QString() : (*named)->objectName();
  const QDockWidget* shown = group.size() > 1 ? ShownTab(window, group) : &dock;
  place.current = shown == &dock;
  // Tabs share the size of the one shown; the others are put out of sight.
  if (shown != nullptr && !shown->isHidden() && !shown->isFloating() && LaidOut(window)) {
    place.size = shown->size();
  }
  return place;
}

ToolBarPlace CaptureToolBar(const QMainWindow& window, const QToolBar& bar) {
  ToolBarPlace place;
  const Qt::ToolBarArea area = window.toolBarArea(&bar);
  if (area == Qt::NoToolBarArea) return place;
  const std::vector<BarSlot> bars = LiveBars(window, area, InLayoutOrder<QToolBar>(window));
  int index = 0;
  int line = 0;
  for (const BarSlot& slot : bars) {
    if (slot.line != line) {
      line = slot.line;
      index = 0;
    }
    if (slot.bar == &bar) break;
    ++index;
  }
  place.area = area;
  place.line = line;
  place.place = index;
  place.visible = !bar.isHidden();
  return place;
}

void ArrangeMainWindow(QMainWindow& window, const std::vector<DockPlan>& docks,
                       const std::vector<ToolBarPlan>& bars) {
  ArrangeToolBars(window, bars);
  ArrangeDocks(window, docks);
}

void ResizeAreas(QMainWindow& window, const std::vector<DockPlan>& docks) {
  const std::vector<QDockWidget*> order = InLayoutOrder<QDockWidget>(window);
  QList<QDockWidget*> wide;
  QList<int> widths;
  QList<QDockWidget*> high;
  QList<int> heights;
  for (const DockPlan& plan : docks) {
    QDockWidget* dock = plan.dock.data();
    if (dock == nullptr || !plan.place.size || !InLayout(window, *dock)) continue;
    const Qt::DockWidgetArea area = AreaOf(window, dock);
    const QSize room = *plan.place.size + TabBarRoom(window, *dock, order);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
      wide.append(dock);
      widths.append(room.width());
    } else {
      high.append(dock);
      heights.append(room.height());
    }
  }
  if (!wide.isEmpty()) window.resizeDocks(wide, widths, Qt::Horizontal);
  if (!high.isEmpty()) window.resizeDocks(high, heights, Qt::Vertical);
}

void ResizeAlongAreas(QMainWindow& window, const std::vector<DockPlan>& docks) {
  const std::vector<QDockWidget*> order = InLayoutOrder<QDockWidget>(window);
  for (const Area& area : kAreas) {
    const Qt::Orientation along =
        area.dock == Qt::LeftDockWidgetArea || area.dock == Qt::RightDockWidgetArea
            ? Qt::Vertical
            : Qt::Horizontal;
    const auto extent = [along](const QSize& size) {
      return along == Qt::Vertical ? size.height() : size.width();
    };
    // The docks that stand along the area: one per tab group, the one shown.
    std::vector<QDockWidget*> standing;
    for (QDockWidget* dock : order) {
      if (AreaOf(window, dock) != area.dock || !InLayout(window, *dock)) continue;
      const std::vector<QDockWidget*> group = TabGroup(window, *dock, order);
      QDockWidget* shown = group.size() > 1 ? ShownTab(window, group) : dock;
      if (shown != nullptr && std::find(standing.begin(), standing.end(), shown) == standing.end())
        standing.push_back(shown);
    }
    if (standing.size() < 2) continue;  // one alone fills the area
    QList<QDockWidget*> sized;
    QList<int> sizes;
    qint64 saved = 0;
    qint64 now = 0;
    for (QDockWidget* dock : standing) {
      const auto plan = std::find_if(docks.begin(), docks.end(),
                                     [dock](const DockPlan& p) { return p.dock.data() == dock; });
      if (plan == docks.end() || !plan->place.size) continue;
      const QSize room = TabBarRoom(window, *dock, order);
      sized.append(dock);
      sizes.append(extent(*plan->place.size + room));
      saved += sizes.constLast();
      now += extent(dock->size() + room);
    }
    if (sized.size() < 2 || saved <= 0) continue;
    // Scaled to the room they have now: Qt takes the sum as the area's
    // length, which is the window's to decide.
    for (int& size : sizes) size = static_cast<int>(std::max<qint64>(1, size * now / saved));
    window.resizeDocks(sized, sizes, along);
  }
}

}  // namespace formkeeper::qt
