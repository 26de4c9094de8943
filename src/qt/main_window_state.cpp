// SPDX-License-Identifier: MIT
// The per-window state of the dock and toolbar kinds: places planned from
// the state file and put into effect together at the window's show (or
// right after the restore, for a shown window), the docks' sizes given
// once the window is laid out, and the places last seen, taken again soon
// after anything in the window moves.
#include "main_window_state.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace formkeeper::qt {
namespace {

const QObject* ObjectOf(const DockPlan& plan) { return plan.dock.data(); }
const QObject* ObjectOf(const ToolBarPlan& plan) { return plan.bar.data(); }

template <class Plan, class Object, class Place>
void SetPlan(std::vector<Plan>& plans, Object& object, const Place& place) {
  for (Plan& plan : plans) {
    if (ObjectOf(plan) == &object) {
      plan.place = place;
      return;
    }
  }
  plans.push_back({&object, place});
}

template <class Plan, class Object>
auto FindPlan(const std::vector<Plan>& plans, const Object& object) -> const
    decltype(Plan::place)* {
  for (const Plan& plan : plans) {
    if (ObjectOf(plan) == &object) return &plan.place;
  }
  return nullptr;
}

template <class Object, class Place>
void SetSeen(std::vector<std::pair<QPointer<const Object>, Place>>& seen, const Object& object,
             const Place& place) {
  for (auto& [known, known_place] : seen) {
    if (known.data() == &object) {
      known_place = place;
      return;
    }
  }
  seen.emplace_back(&object, place);
}

template <class Object, class Place>
std::optional<Place> FindSeen(const std::vector<std::pair<QPointer<const Object>, Place>>& seen,
                              const Object& object) {
  for (const auto& [known, place] : seen) {
    if (known.data() == &object) return place;
  }
  return std::nullopt;
}

constexpr Qt::WindowStates kFillsScreen = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

MainWindowState& MainWindowState::Of(QMainWindow& window) {
  if (auto* state = window.findChild<MainWindowState*>(QString(), Qt::FindDirectChildrenOnly)) {
    return *state;
  }
  return *new MainWindowState(window);
}

MainWindowState* MainWindowState::Near(const QWidget& widget) {
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr;
       parent = parent->parentWidget()) {
    if (auto* state = parent->findChild<MainWindowState*>(QString(), Qt::FindDirectChildrenOnly)) {
      return state;
    }
  }
  return nullptr;
}

MainWindowState::MainWindowState(QMainWindow& window) : QObject(&window) {
  window.installEventFilter(this);
}

QMainWindow* MainWindowState::Window() const { return qobject_cast<QMainWindow*>(parent()); }

void MainWindowState::Plan(QDockWidget& dock, const DockPlace& place) {
  SetPlan(dock_plans_, dock, place);
  arrange_pending_ = true;
  if (place.size) sizes_pending_ = true;
  Capture(dock);
  ArrangeSoon();
}

void MainWindowState::Plan(QToolBar& bar, const ToolBarPlace& place) {
  SetPlan(bar_plans_, bar, place);
  arrange_pending_ = true;
  Capture(bar);
  ArrangeSoon();
}

DockPlace MainWindowState::WithPlan(const QDockWidget& dock, DockPlace live) const {
  const DockPlace* plan = FindPlan(dock_plans_, dock);
  if (plan == nullptr) return live;
  if (arrange_pending_) {
    if (plan->area) live.area = plan->area;
    if (plan->place) live.place = plan->place;
    if (plan->visible) live.visible = plan->visible;
    if (plan->floating) live.floating = plan->floating;
    if (plan->floating_rect) live.floating_rect = plan->floating_rect;
    if (plan->tabbed_with) live.tabbed_with = plan->tabbed_with;
    if (plan->current) live.current = plan->current;
    if (!live.floating.value_or(false)) live.floating_rect.reset();
  }
  if (sizes_pending_ && plan->size) live.size = plan->size;
  return live;
}

ToolBarPlace MainWindowState::WithPlan(const QToolBar& bar, ToolBarPlace live) const {
  const ToolBarPlace* plan = FindPlan(bar_plans_, bar);
  if (plan == nullptr || !arrange_pending_) return live;
  if (plan->area) live.area = plan->area;
  if (plan->line) live.line = plan->line;
  if (plan->place) live.place = plan->place;
  if (plan->visible) live.visible = plan->visible;
  return live;
}

DockPlace MainWindowState::Capture(const QDockWidget& dock) {
  const QMainWindow* window = Window();
  if (window == nullptr) return Remembered(dock).value_or(DockPlace());
  const DockPlace place = WithPlan(dock, CaptureDock(*window, dock));
  SetSeen(docks_seen_, dock, place);
  return place;
}

ToolBarPlace MainWindowState::Capture(const QToolBar& bar) {
  const QMainWindow* window = Window();
  if (window == nullptr) return Remembered(bar).value_or(ToolBarPlace());
  const ToolBarPlace place = WithPlan(bar, CaptureToolBar(*window, bar));
  SetSeen(bars_seen_, bar, place);
  return place;
}

std::optional<DockPlace> MainWindowState::Remembered(const QDockWidget& dock) const {
  return FindSeen(docks_seen_, dock);
}

std::optional<ToolBarPlace> MainWindowState::Remembered(const QToolBar& bar) const {
  return FindSeen(bars_seen_, bar);
}

void MainWindowState::Watch() { RememberAll(); }

void MainWindowState::ArrangeSoon() {
  const QMainWindow* window = Window();
  // A hidden window is arranged as it is shown: floating docks then appear
  // with it, and the docks' sizes count only once it is laid out.
  if (window == nullptr || !window->isVisible() || arrange_posted_) return;
  arrange_posted_ = true;
  // After the current event: by then a restore has read every entry.
  QTimer::singleShot(0, this, [this] {
    arrange_posted_ = false;
    const QMainWindow* now = Window();
    if (now != nullptr && now->isVisible()) Arrange();
  });
}

void MainWindowState::Arrange() {
  if (!arrange_pending_) return;
  arrange_pending_ = false;
  QMainWindow* window = Window();
  if (window == nullptr) return;
  ArrangeMainWindow(*window, dock_plans_, bar_plans_);
  bar_plans_.clear();
  Resize();
  // A window shown maximised may get that size from the platform later
  // (a window manager's answer): its docks are sized again then.
  resize_armed_ = (window->windowState() & kFillsScreen) != 0;
  SizesGivenSoon();
  RememberSoon();
}

void MainWindowState::Resize() {
  if (QMainWindow* window = Window()) ResizeAreas(*window, dock_plans_);
}

void MainWindowState::SizesGivenSoon() {
  // The layout runs next with the new places and the areas' depths (Qt
  // has posted that run already). Then the depths are given once more, as
  // the toolbars moved and the first run may have shared out a window of
  // another width, each area's length is known and is shared among its
  // docks, and they have their sizes after the run that follows.
  QTimer::singleShot(0, this, [this] {
    if (arrange_pending_ || Window() == nullptr) return;
    Resize();
    ResizeAlongAreas(*Window(), dock_plans_);
    QTimer::singleShot(0, this, [this] {
      if (arrange_pending_) return;
      sizes_pending_ = false;
      Settled();
      RememberAll();
    });
  });
}

void MainWindowState::Settled() {
  // The plans are kept while they may be needed once more.
  if (!arrange_pending_ && !resize_armed_) dock_plans_.clear();
}

void MainWindowState::RememberSoon() {
  if (remember_posted_) return;
  remember_posted_ = true;
  QTimer::singleShot(0, this, [this] {
    remember_posted_ = false;
    RememberAll();
  });
}

void MainWindowState::RememberAll() {
  QMainWindow* window = Window();
  if (window == nullptr) return;
  std::erase_if(watched_, [](const QPointer<QObject>& object) { return object.isNull(); });
  std::erase_if(docks_seen_, [](const auto& seen) { return seen.first.isNull(); });
  std::erase_if(bars_seen_, [](const auto& seen) { return seen.first.isNull(); });
  const auto watch = [this](QObject* object) {
    if (std::find(watched_.begin(), watched_.end(), object) != watched_.end()) return;
    object->installEventFilter(this);
    watched_.emplace_back(object);
  };
  for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
    if (dock->objectName().isEmpty() || MainWindowOf(*dock) != window) continue;
    watch(dock);
    Capture(*dock);
  }
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    if (bar->objectName().isEmpty() || MainWindowOf(*bar) != window) continue;
    watch(bar);
    Capture(*bar);
  }
}

bool MainWindowState::eventFilter(QObject* watched, QEvent* event) {
  QMainWindow* window = Window();
  // Once the window's destruction has begun, what was seen last stands.
  if (window == nullptr) return false;
  const QEvent::Type type = event->type();
  if (watched != window) {
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
        type == QEvent::Hide) {
      RememberSoon();
    }
    return false;
  }
  switch (type) {
    case QEvent::Show:
      if (arrange_pending_) Arrange();
      RememberSoon();
      break;
    case QEvent::Resize:
      // Shown maximised, and the platform's size came after the show.
      if (resize_armed_) {
        resize_armed_ = false;
        if ((window->windowState() & kFillsScreen) != 0) {
          Resize();
          SizesGivenSoon();
        } else {
          Settled();
        }
      }
      RememberSoon();
      break;
    case QEvent::WindowStateChange:
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
      // The window left the maximised state, or its user took over.
      if (resize_armed_ &&
          (type != QEvent::WindowStateChange || (window->windowState() & kFillsScreen) == 0)) {
        resize_armed_ = false;
        Settled();
      }
      break;
    case QEvent::LayoutRequest:
    case QEvent::Hide:
    case QEvent::MouseButtonRelease:
    case QEvent::ChildAdded:
      RememberSoon();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace formkeeper::qt
