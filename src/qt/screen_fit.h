// SPDX-License-Identifier: MIT
// Where a restored window goes: its saved rectangle moved and, if need be,
// shrunk so that it lies fully within the available area of a screen that
// exists now. A pure function of rectangles, so the screens can be any.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

namespace formkeeper::qt {

// The rectangle for a window saved at saved (its client area; frame is the
// width of its frame on each side, added around it) on screens whose
// available areas are areas: the area containing saved's centre, else the
// one saved overlaps most, else primary. The frame rectangle is shrunk to
// the area's size where it is larger and moved into it. No areas: saved.
QRect FitOntoScreens(const QRect& saved, const QList<QRect>& areas, const QRect& primary,
                     const QMargins& frame = QMargins());

}  // namespace formkeeper::qt
