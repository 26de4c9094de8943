// Design metrics: the window's layout was designed at 96 dots per inch with a
// font whose text height was 13 pixels. Every position and size goes through
// Scaled(), which multiplies by the measured text height of the font chosen
// here over 13, so the layout keeps its proportions with any font or screen.
#pragma once

#include <QFont>
#include <QRect>

namespace formkeeper {

// The text height, in pixels, at which the layout was designed.
inline constexpr int kDesignTextHeight = 13;

// The form font: the nearest sans-serif at 8 points (the designed font does
// not exist here). Needs a QGuiApplication.
QFont DesignFont();

// DesignFont() at point_size points (for controls with a font of their own).
QFont DesignFont(int point_size);

// The measured text height of DesignFont() over kDesignTextHeight; measured
// once per process. Needs a QGuiApplication.
double DesignScale();

// A design value (position or size) in pixels on this system, rounded.
int Scaled(int design_value);

// A design rectangle (left, top, width, height) in pixels on this system.
QRect ScaledRect(int left, int top, int width, int height);

}  // namespace formkeeper
