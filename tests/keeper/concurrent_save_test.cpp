// SPDX-License-Identifier: MIT
// Two instances of one form saving the same state file at the same moment,
// as two forked processes released together through a pipe: under the
// library's policy neither loses the other's change, and of two changes to
// the same control the later save wins and says so. Also the wait for
// another instance's lock, and the failure once that wait is over. POSIX
// only (fork, flock).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"
#include "memory_form.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using testing::MemoryEdit;
using testing::MemoryForm;

constexpr char kFile[] = "state.txt";
constexpr int kRuns = 50;

// What one child process did: 'c' saved with a conflict, 's' saved without,
// 'f' failed.
struct Child {
  pid_t pid = -1;
  int result_fd = -1;
};

// Forks a child that restores the form (edits A and B) from kFile, sets
// edit to text, reports ready on ready_fd, waits for the go byte on go_fd,
// saves, and writes its outcome to its result pipe.
Child StartInstance(const char* edit, const char* text, int ready_fd, int go_fd) {
  int result[2];
  if (pipe(result) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(result[0]);
    char outcome = 'f';
    try {
      MemoryForm form;
      form.Add<MemoryEdit>("A", "a0");
      form.Add<MemoryEdit>("B", "b0");
      TUserConfig keeper(form);
      keeper.SetPolicy(KeeperPolicy::Library());
      KeeperReport report;
      keeper.SetReport(&report);
      keeper.LoadFromFile2(kFile);
      form.Get<MemoryEdit>(edit).SetText(text);
      char byte = 'r';
      if (write(ready_fd, &byte, 1) != 1 || read(go_fd, &byte, 1) != 1) _exit(2);
      keeper.SaveToFile2(kFile);
      outcome = 's';
      for (const ControlReport& control : report.controls) {
        if (control.outcome == ControlOutcome::kConflict) outcome = 'c';
      }
    } catch (...) {
      outcome = 'f';
    }
    if (write(result[1], &outcome, 1) != 1) _exit(3);
    _exit(0);
  }
  close(result[1]);
  return {pid, result[0]};
}

// Runs two instances changing the given edits at the same moment and
// returns their outcomes.
std::string RaceTwo(const char* edit1, const char* text1, const char* edit2, const char* text2) {
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) return "pipe failed";
  const Child one = StartInstance(edit1, text1, ready[1], go[0]);
  const Child two = StartInstance(edit2, text2, ready[1], go[0]);
  char byte;
  std::string outcomes;
  if (read(ready[0], &byte, 1) == 1 && read(ready[0], &byte, 1) == 1) {
    const char both[2] = {'g', 'g'};
    if (write(go[1], both, 2) != 2) outcomes = "release failed";
  }
  for (const Child& child : {one, two}) {
    char outcome = '?';
    if (read(child.result_fd, &outcome, 1) != 1) outcome = '?';
    outcomes += outcome;
    close(child.result_fd);
    int status = 0;
    waitpid(child.pid, &status, 0);
  }
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  return outcomes;
}

std::string FileValue(const char* name) {
  EntryList entries;
  entries.LoadFromBytes(test::ReadBytes(kFile), "UTF-8");
  return std::string(entries.Value(name));
}

using ConcurrentSaveTest = test::InTempFolder;

TEST_F(ConcurrentSaveTest, ChangesToDifferentControlsAreBothKept) {
  int kept = 0;
  for (int run = 0; run < kRuns; ++run) {
    test::WriteBytes(kFile,
                     "\xEF\xBB\xBF"
                     "A=a1\r\nB=b1\r\n");
    const std::string outcomes = RaceTwo("A", "one", "B", "two");
    EXPECT_EQ(outcomes, "ss") << "run " << run;
    if (FileValue("A") == "one" && FileValue("B") == "two") ++kept;
  }
  EXPECT_EQ(kept, kRuns);
}

TEST_F(ConcurrentSaveTest, OfTwoChangesToOneControlTheLaterSaveWinsAndReportsTheConflict) {
  int right = 0;
  for (int run = 0; run < kRuns; ++run) {
    test::WriteBytes(kFile,
                     "\xEF\xBB\xBF"
                     "A=a1\r\nB=b1\r\n");
    const std::string outcomes = RaceTwo("A", "one", "A", "two");
    // The later save found the other's value: it reports the conflict and
    // its value is the one in the file.
    const bool one_later = outcomes == "cs" && FileValue("A") == "one";
    const bool two_later = outcomes == "sc" && FileValue("A") == "two";
    if ((one_later || two_later) && FileValue("B") == "b1")
      ++right;
    else
      ADD_FAILURE() << "run " << run << ": " << outcomes << ", A=" << FileValue("A");
  }
  EXPECT_EQ(right, kRuns);
}

// Holds the exclusive lock another instance's save would hold on kFile.
class HeldLock {
 public:
  HeldLock() : fd_(open(kFile, O_RDONLY | O_CLOEXEC)) { flock(fd_, LOCK_EX); }
  ~HeldLock() { Release(); }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(ConcurrentSaveTest, ASaveWaitsForAnotherInstancesLock) {
  test::WriteBytes(kFile,
                   "\xEF\xBB\xBF"
                   "A=a1\r\n");
  MemoryForm form;
  form.Add<MemoryEdit>("A", "mine");
  TUserConfig keeper(form);
  keeper.SetPolicy(KeeperPolicy::Library());
  HeldLock lock;
  std::thread release([&lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lock.Release();
  });
  EXPECT_NO_THROW(keeper.SaveToFile2(kFile));
  release.join();
  EXPECT_EQ(FileValue("A"), "mine");
}

TEST_F(ConcurrentSaveTest, ALockHeldPastTheWaitFailsWithTheUsualError) {
  test::WriteBytes(kFile,
                   "\xEF\xBB\xBF"
                   "A=a1\r\n");
  MemoryForm form;
  form.Add<MemoryEdit>("A", "mine");
  TUserConfig classic(form);
  KeeperPolicy policy = KeeperPolicy::Library();
  policy.lock_wait_ms = 200;
  TUserConfig waiting(form);
  waiting.SetPolicy(policy);
  HeldLock lock;
  const std::string usual = test::MessageOf<FileCreateError>([&] { classic.SaveToFile2(kFile); });
  EXPECT_NE(usual, "no exception");
  EXPECT_EQ(test::MessageOf<FileCreateError>([&] { waiting.SaveToFile2(kFile); }), usual);
  EXPECT_EQ(FileValue("A"), "a1");
}

}  // namespace
}  // namespace formkeeper
