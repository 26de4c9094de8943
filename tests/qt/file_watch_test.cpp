// SPDX-License-Identifier: MIT
// The notice of a state file changed by someone else: which changes are
// noticed (a replacing rename, a write in place, a deletion, a creation),
// which are not (the form's own, acknowledged; other files of the folder),
// and that the watch keeps working after each rename.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>
#include <string>

#include "file_watch.h"
#include "test_support.h"

namespace formkeeper::qt_test {
namespace {

namespace fs = std::filesystem;

class FileWatchTest : public test::InTempFolder {
 protected:
  // Runs the event loop for up to ms milliseconds, or until calls reaches
  // at least `until`.
  void Wait(int ms, int until) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && calls < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
  }
  // What another process's save does: a new file renamed over the old one.
  static void ReplaceByRename(const fs::path& path, std::string_view bytes) {
    const fs::path temp = path.string() + ".tmp";
    test::WriteBytes(temp, bytes);
    fs::rename(temp, path);
  }

  // The state file in the test's folder, which is current from SetUp on.
  static QString StatePath() {
    return QString::fromStdString((fs::current_path() / "state.txt").string());
  }

  int calls = 0;
  qt::FileWatch watch{[this] { ++calls; }};
};

TEST_F(FileWatchTest, NoticesEachChangeBySomeoneElseWithinASecond) {
  test::WriteBytes("state.txt", "A=1\r\n");
  watch.Watch(StatePath());
  ReplaceByRename("state.txt", "A=2\r\n");
  Wait(1000, 1);
  EXPECT_EQ(calls, 1) << "a replacing rename";
  ReplaceByRename("state.txt", "A=3\r\n");
  Wait(1000, 2);
  EXPECT_EQ(calls, 2) << "again, after the rename";
  test::WriteBytes("state.txt", "A=four\r\n");
  Wait(1000, 3);
  EXPECT_EQ(calls, 3) << "written in place";
  fs::remove("state.txt");
  Wait(1000, 4);
  EXPECT_EQ(calls, 4) << "deleted";
  test::WriteBytes("state.txt", "A=5\r\n");
  Wait(1000, 5);
  EXPECT_EQ(calls, 5) << "made again";
}

TEST_F(FileWatchTest, IgnoresTheFormsOwnSavesAndOtherFiles) {
  test::WriteBytes("state.txt", "A=1\r\n");
  watch.Watch(StatePath());
  // The form's own save, acknowledged as soon as it returns.
  ReplaceByRename("state.txt", "A=2\r\n");
  watch.Acknowledge();
  ReplaceByRename("other.txt", "B=1\r\n");
  test::WriteBytes("third.txt", "C=1\r\n");
  Wait(400, 1);
  EXPECT_EQ(calls, 0);
}

TEST_F(FileWatchTest, WatchesAFileWhoseFolderComesLater) {
  const QString later = QString::fromStdString((fs::current_path() / "sub" / "s.txt").string());
  watch.Watch(later);
  fs::create_directory("sub");
  test::WriteBytes("sub/s.txt", "A=1\r\n");
  watch.Watch(later);  // the form's own first save made both
  ReplaceByRename("sub/s.txt", "A=2\r\n");
  Wait(1000, 1);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace formkeeper::qt_test
