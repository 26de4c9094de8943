// SPDX-License-Identifier: MIT
// The session guard: the window's state is saved, exactly as a close saves
// it, when the session ends while the window is open. When the session
// manager asks the program to commit its data the window is closed, and the
// shutdown is cancelled when that close is refused (the save failed and the
// error box said why). On SIGTERM or SIGHUP the signal handler only writes a
// byte to a socket pair; back in the event loop the window is closed (saving
// as a close does, the error box on failure) and the event loop is left even
// when the save failed, since the session is going away regardless. A
// signal that arrives while a close is already being handled (its error box
// is open) waits for that close and ends the loop with its outcome.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "form_window.h"

class QSocketNotifier;

namespace formkeeper {

class SessionGuard : public QObject {
  Q_OBJECT

 public:
  // How the guard leaves the event loop: called with 0 when the window
  // closed, 1 when its close was refused.
  using ExitFunction = std::function<void(int)>;

  // Guards window. Needs a QGuiApplication. Only one guard may exist at a
  // time, since signal dispositions belong to the process: a second throws
  // std::logic_error. Throws std::system_error when the socket pair or the
  // signal handlers cannot be set up.
  explicit SessionGuard(window::FormWindow& window,
                        ExitFunction exit = &SessionGuard::ExitEventLoop);
  // Restores the signal handlers that were in place before.
  ~SessionGuard() override;

  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

  // The commit request: closes the window as the user would. Returns whether
  // it is closed now (true when it was not open; false while another close
  // is being handled).
  bool CommitData();

  // What a termination signal does once back in the event loop: CommitData,
  // then the exit function; while another close is being handled, the exit
  // function once that close is done.
  void Terminate();

  // The default exit function: QCoreApplication::exit (not quit, which asks
  // every window again and gives up when one refuses).
  static void ExitEventLoop(int code);

 private:
  void SignalArrived();

  QPointer<window::FormWindow> window_;
  ExitFunction exit_;
  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  bool terminating_ = false;
};

}  // namespace formkeeper
