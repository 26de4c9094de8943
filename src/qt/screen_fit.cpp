// SPDX-License-Identifier: MIT
// Fitting a saved window rectangle onto the screens of today.
#include "screen_fit.h"

#include <algorithm>

namespace formkeeper::qt {

// Picks one screen area for the window with its frame, then shrinks and moves it inside. The frame
// is added first and taken off last, so the result is a client rectangle like saved.
QRect FitOntoScreens(const QRect& saved, const QList<QRect>& areas, const QRect& primary,
                     const QMargins& frame) {
  if (areas.isEmpty() || primary.isEmpty()) return saved;
  const QRect outer = saved.marginsAdded(frame);
  QRect area;
  for (const QRect& candidate : areas) {
    if (candidate.contains(outer.center())) {
      area = candidate;
      break;
    }
  }
  if (area.isNull()) {
    qint64 best = 0;
    for (const QRect& candidate : areas) {
      const QRect common = candidate.intersected(outer);
      const qint64 overlap = common.isEmpty() ? 0 : qint64{common.width()} * common.height();
      if (overlap > best) {
        best = overlap;
        area = candidate;
      }
    }
  }
  if (area.isNull()) area = primary;
  const int width = std::min(outer.width(), area.width());
  const int height = std::min(outer.height(), area.height());
  // The width is already cut to the area's, so the bounds stay in the order std::clamp requires.
  // Area 0 to 1920, width 800, x 1500: x becomes 1120.
  const int x = std::clamp(outer.x(), area.x(), area.x() + area.width() - width);
  const int y = std::clamp(outer.y(), area.y(), area.y() + area.height() - height);
  return QRect(x, y, width, height).marginsRemoved(frame);
}

}  // namespace formkeeper::qt
