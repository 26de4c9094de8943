// SPDX-License-Identifier: MIT
// The window's creation and close events through the dispatch point.
#include "form_window.h"

#include <QCloseEvent>

#include "application.h"

namespace formkeeper::window {

FormWindow::FormWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

FormWindow::~FormWindow() = default;

void FormWindow::DoCreate() {
  if (OnCreate) Application::Dispatch(OnCreate);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  closing_ = true;
  const bool closed = !OnClose || Application::Dispatch(OnClose);  // never throws
  closing_ = false;
  if (closed) event->accept();
  emit closeHandled(closed);
}

}  // namespace formkeeper::window
