// SPDX-License-Identifier: MIT
// A top-level window whose creation and close handlers run through the
// dispatch point, and whose close is abandoned when its close handler fails:
// a state file that cannot be saved keeps the window open. The session guard
// watches its closes (Closing, closeHandled).
#pragma once

#include <QWidget>
#include <functional>

class QCloseEvent;

namespace formkeeper::window {

class FormWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FormWindow(QWidget* parent = nullptr);
  ~FormWindow() override;

  // The creation handler: run once by DoCreate(). The close handler: run
  // when the window is asked to close; the close goes ahead only when it
  // finishes normally.
  std::function<void()> OnCreate;
  std::function<void()> OnClose;

  // Whether a close is being handled right now (its handler runs, or shows a
  // box from inside the close).
  bool Closing() const { return closing_; }

 signals:
  // A close was handled; closed tells whether the window closed.
  void closeHandled(bool closed);

 protected:
  // Runs OnCreate through the dispatch point. A derived window calls it at
  // the end of its constructor, once all its widgets exist.
  void DoCreate();

  // Ignores the event, runs OnClose through the dispatch point and accepts
  // only when it returned normally.
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closing_ = false;
};

}  // namespace formkeeper::window
