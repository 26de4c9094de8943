// SPDX-License-Identifier: MIT
// The process the start-up benchmark times. "form" builds the program's main
// window exactly as the program does (keeper, state file read and applied);
// "bare" builds the same widgets with plain Qt and no file work. Either way
// it prints the CLOCK_MONOTONIC time of the window's first paint, closes the
// window (the form saves its state file then) and prints how long the close
// took, so the parent can compare both modes.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "application.h"
#include "bare_window.h"
#include "main_form.h"
#include "window_kinds.h"
#include "window_texts.h"

namespace {

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Reports the first paint of the window, then closes it on the next turn of
// the event loop and times the close.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) { window->installEventFilter(this); }
  long long close_ns = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      std::printf("shown_ns=%lld\n", MonotonicNs());
      std::fflush(stdout);
      QTimer::singleShot(0, this, [this] {
        // For reference, one save of the same state on its own (the close
        // below saves again).
        if (auto* form = qobject_cast<formkeeper::window::TfrmMain*>(window_)) {
          const long long save_start = MonotonicNs();
          formkeeper::TUserConfig(form->Form(), formkeeper::window::WindowKinds())
              .SaveToFile2(formkeeper::window::kStateFileName);
          std::printf("save_ns=%lld\n", MonotonicNs() - save_start);
        }
        const long long start = MonotonicNs();
        window_->close();
        close_ns = MonotonicNs() - start;
      });
    }
    return false;
  }

 private:
  QWidget* window_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
  formkeeper::window::Application application(argc, argv);
  std::unique_ptr<QWidget> window;
  if (bare) {
    window = MakeBareWindow();
  } else {
    window = std::make_unique<formkeeper::window::TfrmMain>();
  }
  FirstPaint probe(window.get());
  window->show();
  const int rc = application.exec();
  std::printf("close_ns=%lld\n", probe.close_ns);
  return rc;
}
