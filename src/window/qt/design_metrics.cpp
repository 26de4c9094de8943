// SPDX-License-Identifier: MIT
// Measures the window's font once and scales design values by it.
#include "design_metrics.h"

#include <QFontMetrics>
#include <cmath>

#include "main_window_design.h"

namespace formkeeper::window {

QFont DesignFont(int point_size) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(point_size);
  return font;
}

double DesignScale() {
  // Measured once: the layout must use one factor throughout, even if fonts
  // are installed while the program runs.
  static const double scale = [] {
    const int height = QFontMetrics(DesignFont()).height();
    return height > 0 ? static_cast<double>(height) / kDesignTextHeight : 1.0;
  }();
  return scale;
}

int Scaled(int design_value) { return static_cast<int>(std::lround(design_value * DesignScale())); }

QRect ScaledRect(int left, int top, int width, int height) {
  return QRect(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

}  // namespace formkeeper::window
