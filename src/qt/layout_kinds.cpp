// SPDX-License-Identifier: MIT
// Kinds of a window's layout: the pane sizes of a splitter, the columns of
// a table or tree view's header (widths, visual order, sort), and the
// geometry of the form's root window, which on restore always lands fully
// on a screen that exists now.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "kinds.h"
#include "screen_fit.h"

namespace formkeeper::qt {
namespace {

class SplitterKind final : public WidgetKind<QSplitter> {
 public:
  std::string_view KindName() const override { return "splitter"; }

 protected:
  KindResult CaptureWidget(const QSplitter& splitter, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    const QList<int> sizes = splitter.sizes();
    // A splitter never laid out has only zero sizes: nothing worth keeping.
    if (std::all_of(sizes.begin(), sizes.end(), [](int size) { return size == 0; })) {
      return KindResult::Written();
    }
    fields.Append(JoinIntegers(std::vector<int>(sizes.begin(), sizes.end())));
    return KindResult::Written();
  }

  KindResult ApplyWidget(QSplitter& splitter, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    const std::optional<std::vector<int>> sizes = ReadIntegerList(*field);
    if (!sizes) return KindResult::Rejected(Quoted(*field) + " is not a list of sizes");
    if (static_cast<int>(sizes->size()) != splitter.count()) {
      return KindResult::Rejected("the splitter has " + std::to_string(splitter.count()) +
                                  " panes, the entry " + std::to_string(sizes->size()));
    }
    // Sizes past what a splitter can add up (its int) would leave panes
    // outside it, or be dropped by it.
    int64_t sum = 0;
    for (const int size : *sizes) sum += size;
    if (std::any_of(sizes->begin(), sizes->end(), [](int size) { return size < 0; }) ||
        sum == 0 || sum > std::numeric_limits<int>::max()) {
      return KindResult::Rejected(Quoted(*field) + " are not sizes of panes");
    }
    const QList<int> wanted(sizes->begin(), sizes->end());
    if (wanted != splitter.sizes()) splitter.setSizes(wanted);
    return KindResult::Restored();
  }
};

// The header of a QTableView (its horizontal one) or a QTreeView.
class HeaderKind final : public WidgetKind<QAbstractItemView> {
 public:
  std::string_view KindName() const override { return "table header"; }

 protected:
  bool Accepts(const QAbstractItemView& view, const WidgetComponent& /*component*/) const override {
    return qobject_cast<const QTableView*>(&view) != nullptr ||
           qobject_cast<const QTreeView*>(&view) != nullptr;
  }

  KindResult CaptureWidget(const QAbstractItemView& view, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    const QHeaderView& header = HeaderOf(view);
    const int count = header.count();
    if (count == 0) return KindResult::Written();  // no columns yet: nothing to keep
    std::vector<int> widths(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      widths[static_cast<size_t>(i)] = header.isSectionHidden(i) ? 0 : header.sectionSize(i);
      order[static_cast<size_t>(i)] = header.logicalIndex(i);
    }
    fields.Append(JoinIntegers(widths));
    fields.Append(JoinIntegers(order));
    fields.Append(
        std::to_string(header.isSortIndicatorShown() ? header.sortIndicatorSection() : -1));
    fields.Append(header.sortIndicatorOrder() == Qt::DescendingOrder ? "1" : "0");
    return KindResult::Written();
  }

  KindResult ApplyWidget(QAbstractItemView& view, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    QHeaderView& header = HeaderOf(view);
    const int count = header.count();
    // Everything is checked before the header is touched.
    std::vector<int> widths;
    std::vector<int> order;
    std::optional<int> sort_column;
    std::optional<bool> descending;
    if (const auto field = TrimmedField(fields, 0)) {
      const auto values = ReadIntegerList(*field);
      if (!values || !Fits(*values, count)) return Mismatch("widths", *field, count);
      // The header ignores a width past its maximum section size.
      const int widest = header.maximumSectionSize();
      if (std::any_of(values->begin(), values->end(),
                      [widest](int width) { return width < 0 || width > widest; })) {
        return KindResult::Rejected(Quoted(*field) + " are not column widths (0 to " +
                                    std::to_string(widest) + ")");
      }
      widths = *values;
    }
    if (const auto field = TrimmedField(fields, 1)) {
      const auto values = ReadIntegerList(*field);
      if (!values || !Fits(*values, count)) return Mismatch("order", *field, count);
      std::vector<int> sorted = *values;
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < count; ++i) {
        if (sorted[static_cast<size_t>(i)] != i) {
          return KindResult::Rejected(Quoted(*field) + " is not an order of the " +
                                      std::to_string(count) + " columns");
        }
      }
      order = *values;
    }
    if (const auto field = TrimmedField(fields, 2)) {
      sort_column = ReadInteger(*field);
      if (!sort_column || *sort_column < -1 || *sort_column >= count) {
        return KindResult::Rejected("sort column " + Quoted(*field) + " is not one of the " +
                                    std::to_string(count) + " columns");
      }
    }
    if (const auto field = TrimmedField(fields, 3)) {
      descending = ReadFlag(*field);
      if (!descending)
        return KindResult::Rejected("sort order " + Quoted(*field) + " is not 0 or 1");
    }

    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
      const int from = header.visualIndex(order[static_cast<size_t>(visual)]);
      if (from != visual) header.moveSection(from, visual);
    }
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
      // 0: the column was hidden when saved (its user hid it); the header
      // keeps the width it had for when it is shown again.
      const int width = widths[static_cast<size_t>(i)];
      if (width == 0) {
        if (!header.isSectionHidden(i)) header.hideSection(i);
        continue;
      }
      if (header.isSectionHidden(i)) header.showSection(i);
      if (width != header.sectionSize(i)) header.resizeSection(i, width);
    }
    if (sort_column && (*sort_column >= 0 || header.isSortIndicatorShown())) {
      const bool down = descending.value_or(header.sortIndicatorOrder() == Qt::DescendingOrder);
      // A sort column was saved only while the indicator showed. A view with
      // sorting enabled sorts on the indicator's change.
      if (*sort_column >= 0) header.setSortIndicatorShown(true);
      header.setSortIndicator(*sort_column, down ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    return KindResult::Restored();
  }

 private:
  static QHeaderView& HeaderOf(const QAbstractItemView& view) {
    if (const auto* table = qobject_cast<const QTableView*>(&view)) {
      return *table->horizontalHeader();
    }
    return *qobject_cast<const QTreeView*>(&view)->header();
  }
  static bool Fits(const std::vector<int>& values, int count) {
    return static_cast<int>(values.size()) == count;
  }
  static KindResult Mismatch(const char* what, std::string_view field, int count) {
    return KindResult::Rejected(std::string("the column ") + what + " " + Quoted(field) +
                                " do not fit the view's " + std::to_string(count) + " columns");
  }
};

// Coordinates beyond this are not a window's, whatever the screens.
constexpr int kFarthest = 1 << 20;

// The form's root window: its normal rectangle (client area) and whether it
// is maximised.
class WindowKind final : public WidgetKind<QWidget> {
 public:
  std::string_view KindName() const override { return "window"; }

 protected:
  bool Accepts(const QWidget& widget, const WidgetComponent& component) const override {
    return component.IsRoot() && widget.isWindow();
  }

  KindResult CaptureWidget(const QWidget& window, const WidgetComponent& /*component*/,
                           FieldList& fields) const override {
    QRect rect = window.geometry();
    if (window.isMaximized() || window.isFullScreen()) {
      if (!window.normalGeometry().isEmpty()) rect = window.normalGeometry();
    }
    fields.Append(JoinIntegers({rect.x(), rect.y(), rect.width(), rect.height()}));
    fields.Append(window.isMaximized() ? "1" : "0");
    return KindResult::Written();
  }

  KindResult ApplyWidget(QWidget& window, const WidgetComponent& /*component*/,
                         const FieldList& fields) const override {
    const std::optional<std::string_view> field = TrimmedField(fields, 0);
    if (!field) return KindResult::Restored();
    const std::optional<std::vector<int>> values = ReadIntegerList(*field);
    if (!values || values->size() != 4 || !Plausible(*values)) {
      return KindResult::Rejected(Quoted(*field) + " is not a window rectangle (x,y,width,height)");
    }
    std::optional<bool> maximised;
    if (const auto flag_field = TrimmedField(fields, 1)) {
      maximised = ReadFlag(*flag_field);
      if (!maximised) return KindResult::Rejected(Quoted(*flag_field) + " is not 1 or 0");
    }
    const QRect saved((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
    const QRect fitted = Fit(window, saved);

    SetNormalRectangle(window, fitted, maximised.value_or(window.isMaximized()));
    if (fitted != saved) {
      return {ControlOutcome::kRestored, "moved into the screen's available area"};
    }
    return KindResult::Restored();
  }

 private:
  static bool Plausible(const std::vector<int>& v) {
    return std::abs(v[0]) <= kFarthest && std::abs(v[1]) <= kFarthest && v[2] > 0 &&
           v[2] <= kFarthest && v[3] > 0 && v[3] <= kFarthest;
  }

  // Qt keeps a maximised window's normal rectangle out of reach: a
  // rectangle set while maximised is lost on the way back to normal. So the
  // window leaves the maximised state, takes the rectangle as a normal
  // window and is maximised again if it is to be.
  static void SetNormalRectangle(QWidget& window, const QRect& normal, bool maximised) {
    if (window.isMaximized()) {
      window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
      // A shown window learns its restored rectangle and state from the
      // platform's answer; taken later, that answer would overwrite the
      // rectangle set below and make the maximised size the normal one.
      if (window.isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (window.geometry() != normal) window.setGeometry(normal);
      // A hidden window's rectangle reaches its native window only on
      // show, when that is maximised again and would keep its old one.
      if (!window.isVisible() && window.windowHandle() != nullptr) {
        window.windowHandle()->setGeometry(normal);
      }
    } else if (window.geometry() != normal) {
      window.setGeometry(normal);
    }
    if (maximised) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  }

  static QRect Fit(const QWidget& window, const QRect& saved) {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
      areas.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return saved;
    // The frame is known once the window is shown; before, it counts as none.
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return FitOntoScreens(saved, areas, primary->availableGeometry(), frame);
  }
};

}  // namespace

std::shared_ptr<const KindAdapter> MakeSplitterKind() { return std::make_shared<SplitterKind>(); }
std::shared_ptr<const KindAdapter> MakeHeaderKind() { return std::make_shared<HeaderKind>(); }
std::shared_ptr<const KindAdapter> MakeWindowKind() { return std::make_shared<WindowKind>(); }

}  // namespace formkeeper::qt
