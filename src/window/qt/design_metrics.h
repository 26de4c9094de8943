// SPDX-License-Identifier: MIT
// Design metrics: the window was designed at 96 dots per inch with a font
// whose text height was window::kDesignTextHeight pixels. Every position and
// size goes through Scaled(), which multiplies by the measured text height
// of the font chosen here over that height, so the layout keeps its
// proportions with any font or screen.
#pragma once

#include <QFont>
#include <QRect>

namespace formkeeper::window {

// The window's font at point_size points: the nearest sans-serif (the
// designed font does not exist here). Needs a QGuiApplication.
QFont DesignFont(int point_size = 8);

// The measured text height of DesignFont() over kDesignTextHeight; measured
// once per process. Needs a QGuiApplication.
double DesignScale();

// A design value (position or size) in pixels on this system, rounded.
int Scaled(int design_value);

// A design rectangle (left, top, width, height) in pixels on this system.
QRect ScaledRect(int left, int top, int width, int height);

}  // namespace formkeeper::window
