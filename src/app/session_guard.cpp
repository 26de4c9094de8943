// SPDX-License-Identifier: MIT
// Session end: the commit-data request and the termination signals, turned
// into a close of the window from inside the event loop.
#include "session_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace formkeeper {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// The write end for the handler; -1 when no guard exists.
volatile sig_atomic_t g_write_fd = -1;
struct sigaction g_previous[std::size(kSignals)];

extern "C" void OnTerminationSignal(int) {
  // Only async-signal-safe work here: one byte to wake the event loop.
  const int saved_errno = errno;
  const char byte = 1;
  const ssize_t written = write(g_write_fd, &byte, 1);
  (void)written;  // a full pipe already holds a wake-up
  errno = saved_errno;
}

std::system_error SystemError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

}  // namespace

SessionGuard::SessionGuard(window::FormWindow& window, ExitFunction exit)
    : window_(&window), exit_(std::move(exit)) {
  if (g_write_fd != -1) throw std::logic_error("Only one session guard may exist at a time");
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
    throw SystemError("socketpair");
  }
  g_write_fd = fds_[0];

  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
      const std::system_error error = SystemError("sigaction");
      for (size_t j = 0; j < i; ++j) sigaction(kSignals[j], &g_previous[j], nullptr);
      g_write_fd = -1;
      close(fds_[0]);
      close(fds_[1]);
      throw error;
    }
  }

  notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SessionGuard::SignalArrived);
  connect(
      qGuiApp, &QGuiApplication::commitDataRequest, this,
      [this](QSessionManager& manager) {
        if (!CommitData()) manager.cancel();
      },
      Qt::DirectConnection);
}

SessionGuard::~SessionGuard() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_write_fd = -1;
  delete notifier_;
  close(fds_[0]);
  close(fds_[1]);
}

bool SessionGuard::CommitData() {
  if (window_.isNull() || !window_->isVisible()) return true;
  // Qt reports a close that is still being handled as done; it is not.
  if (window_->Closing()) return false;
  return window_->close();
}

void SessionGuard::Terminate() {
  if (terminating_) return;  // a second signal while the error box is open
  terminating_ = true;
  if (!window_.isNull() && window_->Closing()) {
    // The user's close is showing its error box: that close decides.
    connect(
        window_.data(), &window::FormWindow::closeHandled, this,
        [this](bool closed) {
          terminating_ = false;
          if (exit_) exit_(closed ? 0 : 1);
        },
        Qt::SingleShotConnection);
    return;
  }
  const bool closed = CommitData();
  terminating_ = false;
  if (exit_) exit_(closed ? 0 : 1);
}

void SessionGuard::ExitEventLoop(int code) { QCoreApplication::exit(code); }

void SessionGuard::SignalArrived() {
  char buffer[64];
  while (read(fds_[1], buffer, sizeof buffer) > 0) {
  }
  Terminate();
}

}  // namespace formkeeper
