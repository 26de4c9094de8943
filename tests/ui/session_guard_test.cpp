// SPDX-License-Identifier: MIT
// The session guard: a termination signal or the session manager's commit
// request saves the window's state as a close does, and a failed save is
// reported without keeping the program from ending on a signal.
#include "session_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QTest>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "main_form.h"
#include "ui_test_support.h"

namespace formkeeper {
namespace {

using test::BoxRecorder;
using window::MessageBoxHook;
using window::MessageBoxRequest;
using window::SetMessageBoxHook;
using window::TfrmMain;

class SessionGuardTest : public test::InTempFolder {
 protected:
  void SetUp() override {
    // The base class goes first: creating the window looks for WXYZ.TXT, so the temporary folder
    // must be ready. The guard's callback below only records the exit code, which keeps the test
    // program running.
    test::InTempFolder::SetUp();
    window_ = std::make_unique<TfrmMain>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    guard_ = std::make_unique<SessionGuard>(*window_, [this](int code) { exit_code_ = code; });
  }

  void TearDown() override {
    // The guard was given the window by reference, so it goes first; the window goes before its
    // folder is torn down.
    guard_.reset();
    window_.reset();
    test::InTempFolder::TearDown();
  }

  // Raises signal_number and lets the event loop handle it.
  void RaiseAndWait(int signal_number) {
    // The save is not expected to be done when raise() returns. The wait runs the event loop until
    // the callback has set a code, for five seconds at most.
    ASSERT_EQ(raise(signal_number), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return exit_code_.has_value(); }, 5000));
  }

  BoxRecorder boxes_;
  std::unique_ptr<TfrmMain> window_;
  std::unique_ptr<SessionGuard> guard_;
  std::optional<int> exit_code_;
};

class TerminationSignalTest : public SessionGuardTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignalTest, SavesAsACloseDoesAndEndsTheLoop) {
  window_->Edit1->setText("before the signal");
  RaiseAndWait(GetParam());
  EXPECT_EQ(exit_code_, 0);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->Keeper(), nullptr);
  const std::string saved = test::ReadBytes("WXYZ.TXT");
  EXPECT_NE(saved.find("EDIT1=\"before the signal\"\r\n"), std::string::npos) << saved;
  EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                           // Another signal added to the values needs its own name here, or it
                           // would be called SIGHUP as well.
                           return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST_F(SessionGuardTest, ASignalEndsTheLoopEvenWhenTheSaveFails) {
  ASSERT_EQ(chmod(".", 0555), 0);
  {
    test::Unprivileged nobody;
    if (test::CanCreateFileIn(Folder())) {
      chmod(".", 0755);
      GTEST_SKIP() << "cannot make a folder unwritable here";
    }
    // The wait belongs inside the block, since the save runs in the event loop and must meet the
    // missing write permission.
    RaiseAndWait(SIGTERM);
  }
  chmod(".", 0755);
  EXPECT_EQ(exit_code_, 1);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(boxes_.Boxes()[0].text.startsWith("Cannot create file"));
  EXPECT_FALSE(std::filesystem::exists("WXYZ.TXT"));
}

TEST_F(SessionGuardTest, ASignalDuringAFailedCloseEndsTheLoopOnceThatCloseIsDone) {
  int attempts = 0;
  window_->OnClose = [&] {
    ++attempts;
    throw std::runtime_error("Disk on fire");
  };
  // The hook plays the modal error box: the signal arrives while it is open.
  std::vector<MessageBoxRequest> shown;
  bool exited_while_box_open = false;
  // This hook takes the place of the one set before, which must be put back before the locals
  // captured here by reference go away.
  const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& box) {
    shown.push_back(box);
    raise(SIGTERM);
    // Events run for 100 ms with the box still open, so a guard that did not wait for the close
    // would end the loop here and be noticed.
    QTest::qWait(100);
    exited_while_box_open = exit_code_.has_value();
  });
  const bool closed = window_->close();
  SetMessageBoxHook(previous);

  EXPECT_FALSE(closed);
  EXPECT_FALSE(exited_while_box_open);
  // The failed close decides the exit code, 1, and the single attempt shows that the signal did
  // not start a second save.
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(SessionGuardTest, CommitRequestClosesTheWindowOrReportsTheRefusal) {
  window_->OnClose = [] { throw std::runtime_error("Refused"); };
  EXPECT_FALSE(guard_->CommitData());
  EXPECT_TRUE(window_->isVisible());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);

  // Puts the window's own close step back in place of the throwing one, so the same guard can now
  // commit.
  window_->OnClose = [this] { window_->FormClose(); };
  EXPECT_TRUE(guard_->CommitData());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(test::ReadBytes("WXYZ.TXT"), test::UntouchedStateFile());
  EXPECT_TRUE(guard_->CommitData());  // closed already: nothing more to do
  EXPECT_FALSE(exit_code_.has_value());
}

TEST_F(SessionGuardTest, OnlyOneGuardAtATimeAndTheOldHandlersComeBack) {
  EXPECT_THROW(SessionGuard(*window_, [](int) {}), std::logic_error);
  guard_.reset();
  struct sigaction current = {};
  // With a null new action, sigaction changes nothing and only reports the handler in force.
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
  // The constructor would throw here, and fail the test, if the first guard still counted.
  SessionGuard again(*window_, [](int) {});
}

}  // namespace
}  // namespace formkeeper
