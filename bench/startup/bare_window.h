// SPDX-License-Identifier: MIT
// The baseline of the start-up benchmark: a plain Qt window holding the same
// widgets as the main window (same tree, positions and texts), built without
// the window's builder, its thin widgets and the keeper, and without any
// file work.
#pragma once

#include <memory>

class QWidget;

std::unique_ptr<QWidget> MakeBareWindow();
