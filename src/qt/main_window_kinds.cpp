// SPDX-License-Identifier: MIT
// The kinds of a main window's docks and toolbars: each keeps its place in
// the window as an entry a person can read and change (which area, where in
// it, shown or closed, floating where, tabbed with which dock). An entry is
// checked against the live dock or toolbar when it is read, and its place
// is put into effect together with those of its siblings (see
// main_window_state.h), since an area's arrangement follows from all of
// them.
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "kinds.h"
#include "main_window_layout.h"
#include "main_window_state.h"

namespace formkeeper::qt {
namespace {

// Coordinates and sizes beyond this are not a window's, whatever the screens.
constexpr int kFarthest = 1 << 20;

// Writes the form that ReadFlagField takes back: 1 for on, 0 for off.
std::string Flag(bool on) { return on ? "1" : "0"; }

// The field at p, trimmed; nothing when the entry has no such field or it is
// empty (what it stands for stays as it is).
std::optional<std::string_view> Given(const FieldList& fields, int p) {
  std::optional<std::string_view> field = TrimmedField(fields, p);
  // A missing field and a blank one come out the same here. DockKind reads its tab field with
  // TrimmedField instead, because there a blank has a meaning of its own.
  if (field && field->empty()) return std::nullopt;
  return field;
}

// Reads the flag at p into *flag; a reason when it is neither 1 nor 0.
std::optional<std::string> ReadFlagField(const FieldList& fields, int p,
                                         std::optional<bool>* flag) {
  // An empty return means no complaint, not that a flag was read: without the field, *flag stays
  // unset and the caller's place leaves that setting open.
  const auto field = Given(fields, p);
  if (!field) return std::nullopt;
  *flag = ReadFlag(*field);
  if (!*flag) return Quoted(*field) + " is not 1 or 0";
  return std::nullopt;
}

// Reads the whole number at p into *number, with the same convention as ReadFlagField: a reason on
// failure, nothing on success or when the field is not given. lowest is itself allowed, and there
// is no upper limit beyond what ReadInteger accepts. what completes the sentence "... is not".
std::optional<std::string> ReadWholeNumber(const FieldList& fields, int p, const char* what,
                                           int lowest, std::optional<int>* number) {
  const auto field = Given(fields, p);
  if (!field) return std::nullopt;
  *number = ReadInteger(*field);
  if (!*number || **number < lowest) return Quoted(*field) + " is not " + what;
  return std::nullopt;
}

// Shared by the dock and toolbar rejections; it has to list the same names that DockAreaNamed and
// ToolBarAreaNamed know.
std::string AreaList() { return "(left, right, top or bottom)"; }

// ---------------------------------------------------------------------------
// Docks: area;place;visible;floating;x,y,width,height;width,height;tabbed
// with;current

class DockKind final : public WidgetKind<QDockWidget> {
 public:
  std::string_view KindName() const override { return "dock"; }

 protected:
  // Writes either no fields or all eight. ApplyWidget finds them by position, so their order here
  // and the indexes there must change together.
  KindResult CaptureWidget(const QDockWidget& dock, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    std::optional<DockPlace> place;
    if (QMainWindow* window = MainWindowOf(dock)) {
      place = MainWindowState::Of(*window).Capture(dock);
    } else if (MainWindowState* state = MainWindowState::Near(dock)) {
      // Its window is being destroyed: where the dock was last seen.
      place = state->Remembered(dock);
    }
    // A dock in no main window's layout has no place to keep.
    if (!place || !place->area) return KindResult::Written();
    fields.Append(AreaName(*place->area));
    fields.Append(std::to_string(place->place.value_or(0)));
    fields.Append(Flag(place->visible.value_or(true)));
    fields.Append(Flag(place->floating.value_or(false)));
    const std::optional<QRect>& rect = place->floating_rect;
    // Without a rectangle an empty field is still written, so that the fields after it keep their
    // index; Given later reads it as not given. A dock second on the left, 200 by 300 and not
    // tabbed, gives left;1;1;0;;200,300;;1.
    fields.Append(rect ? JoinIntegers({rect->x(), rect->y(), rect->width(), rect->height()})
                       : std::string());
    const std::optional<QSize>& size = place->size;
    // CaptureDock leaves the size out when the window was never laid out or no dock of the tab
    // group is docked and shown.
    fields.Append(size ? JoinIntegers({size->width(), size->height()}) : std::string());
    // The first named dock of a tab group writes an empty name and the others write its name: of
    // A, B and C tabbed together, A writes nothing, B and C write A.
    fields.Append(ToUtf8(place->tabbed_with.value_or(QString())));
    fields.Append(Flag(place->current.value_or(true)));
    return KindResult::Written();
  }

  // Gathers the fields in a local DockPlace and hands it to Plan only at the end, so a rejected
  // entry changes nothing and plans nothing. Members left unset make ArrangeDocks keep what the
  // dock has now.
  KindResult ApplyWidget(QDockWidget& dock, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    QMainWindow* window = MainWindowOf(dock);
    if (window == nullptr) return KindResult::Rejected("the dock is in no main window");
    DockPlace place;
    if (const auto field = Given(fields, 0)) {
      place.area = DockAreaNamed(*field);
      if (!place.area)
        return KindResult::Rejected(Quoted(*field) + " is not a dock area " + AreaList());
      if (!dock.isAreaAllowed(*place.area)) {
        return KindResult::Rejected(std::string("the dock may not go to the ") +
                                    AreaName(*place.area) + " area");
      }
    }
    // The place is a sort key, not an index, so it may be negative: -1 goes ahead of a sibling at
    // 0 without renumbering the others. Of several bad fields in this chain, the first is the one
    // reported.
    std::optional<std::string> bad =
        ReadWholeNumber(fields, 1, "a place (a whole number)", -kFarthest, &place.place);
    if (!bad) bad = ReadFlagField(fields, 2, &place.visible);
    if (!bad) bad = ReadFlagField(fields, 3, &place.floating);
    if (bad) return KindResult::Rejected(*bad);
    if (const auto field = Given(fields, 4)) {
      const auto values = ReadIntegerList(*field);
      // The count is tested first, since the other tests index the list. x and y may be negative,
      // as on a screen left of or above the primary one: -1200,40,300,200 passes, while
      // 10,10,0,200 fails on its width.
      const auto fits = [](const std::vector<int>& v) {
        return v.size() == 4 && std::abs(v[0]) <= kFarthest && std::abs(v[1]) <= kFarthest &&
               v[2] > 0 && v[2] <= kFarthest && v[3] > 0 && v[3] <= kFarthest;
      };
      if (!values || !fits(*values)) {
        return KindResult::Rejected(Quoted(*field) +
                                    " is not a window rectangle (x,y,width,height)");
      }
      place.floating_rect = QRect((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
    }
    if (const auto field = Given(fields, 5)) {
      const auto values = ReadIntegerList(*field);
      if (!values || values->size() != 2 || (*values)[0] <= 0 || (*values)[0] > kFarthest ||
          (*values)[1] <= 0 || (*values)[1] > kFarthest) {
        return KindResult::Rejected(Quoted(*field) + " is not a size (width,height)");
      }
      place.size = QSize((*values)[0], (*values)[1]);
    }
    // Present but empty: not tabbed.
    if (const auto field = TrimmedField(fields, 6)) place.tabbed_with = ToQString(*field);
    if (const auto reason = ReadFlagField(fields, 7, &place.current)) {
      return KindResult::Rejected(*reason);
    }
    // Checked once the flag is known. A dock that floats already passes even without the feature,
    // as nothing about it would have to change.
    if (place.floating.value_or(false) && !dock.isFloating() &&
        !dock.features().testFlag(QDockWidget::DockWidgetFloatable)) {
      return KindResult::Rejected("the dock cannot float");
    }

    KindResult result = KindResult::Restored();
    if (place.tabbed_with && !place.tabbed_with->isEmpty()) {
      const QDockWidget* with = DockNamed(*window, *place.tabbed_with);
      // A dock naming itself counts as naming none. The name is made empty rather than unset,
      // because for an unset one ArrangeDocks would keep the dock with its present tab group.
      if (with == &dock) {
        place.tabbed_with = QString();
      } else if (with == nullptr) {
        // An absent partner does not reject the entry: the rest of the place still applies and the
        // reason goes along as a note. The unknown name may stay in place, since ArrangeDocks
        // looks it up again, finds no dock and makes no link from it.
        result.reason = "tabbed with " + Quoted(*TrimmedField(fields, 6)) +
                        ", which is not in the window: placed on its own";
      }
    }
    MainWindowState::Of(*window).Plan(dock, place);
    return result;
  }
};

// ---------------------------------------------------------------------------
// Toolbars: area;line;place;visible

class ToolBarKind final : public WidgetKind<QToolBar> {
 public:
  std::string_view KindName() const override { return "toolbar"; }

 protected:
  // As with docks, the order of these four fields is the order of the indexes in ApplyWidget.
  KindResult CaptureWidget(const QToolBar& bar, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    std::optional<ToolBarPlace> place;
    if (QMainWindow* window = MainWindowOf(bar)) {
      place = MainWindowState::Of(*window).Capture(bar);
    } else if (MainWindowState* state = MainWindowState::Near(bar)) {
      place = state->Remembered(bar);
    }
    if (!place || !place->area) return KindResult::Written();
    fields.Append(AreaName(*place->area));
    fields.Append(std::to_string(place->line.value_or(0)));
    fields.Append(std::to_string(place->place.value_or(0)));
    fields.Append(Flag(place->visible.value_or(true)));
    return KindResult::Written();
  }

  KindResult ApplyWidget(QToolBar& bar, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    QMainWindow* window = MainWindowOf(bar);
    if (window == nullptr) return KindResult::Rejected("the toolbar is in no main window");
    ToolBarPlace place;
    if (const auto field = Given(fields, 0)) {
      place.area = ToolBarAreaNamed(*field);
      if (!place.area) {
        return KindResult::Rejected(Quoted(*field) + " is not a toolbar area " + AreaList());
      }
      if (!bar.isAreaAllowed(*place.area)) {
        return KindResult::Rejected(std::string("the toolbar may not go to the ") +
                                    AreaName(*place.area) + " area");
      }
    }
    std::optional<std::string> bad =
        ReadWholeNumber(fields, 1, "a line (0 or more)", 0, &place.line);
    if (!bad) {
      bad = ReadWholeNumber(fields, 2, "a place (a whole number)", -kFarthest, &place.place);
    }
    if (!bad) bad = ReadFlagField(fields, 3, &place.visible);
    if (bad) return KindResult::Rejected(*bad);
    // On the same line and place, a planned toolbar goes before one without a plan, so an entry
    // can claim a place that is taken.
    MainWindowState::Of(*window).Plan(bar, place);
    return KindResult::Restored();
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeDockKind() { return std::make_shared<DockKind>(); }
std::shared_ptr<const KindAdapter> MakeToolBarKind() { return std::make_shared<ToolBarKind>(); }

// Starts watching the main windows at or below root that have a named dock or toolbar of their
// own; the others get no Watch call.
void WatchMainWindows(QWidget& root) {
  const auto watch = [](QMainWindow& window) {
    // findChildren also returns the docks and toolbars of a main window nested in this one, so the
    // nearest main window is compared. Otherwise the outer window would be watched on account of
    // the inner one's docks.
    const auto named = [&window](const auto* widget) {
      return !widget->objectName().isEmpty() && MainWindowOf(*widget) == &window;
    };
    const QList<QDockWidget*> docks = window.findChildren<QDockWidget*>();
    const QList<QToolBar*> bars = window.findChildren<QToolBar*>();
    if (std::any_of(docks.begin(), docks.end(), named) ||
        std::any_of(bars.begin(), bars.end(), named)) {
      MainWindowState::Of(window).Watch();
    }
  };
  // findChildren lists descendants only, so root itself is tried separately.
  if (auto* window = qobject_cast<QMainWindow*>(&root)) watch(*window);
  for (QMainWindow* window : root.findChildren<QMainWindow*>()) watch(*window);
}

}  // namespace formkeeper::qt
