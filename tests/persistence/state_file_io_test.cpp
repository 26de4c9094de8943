// SPDX-License-Identifier: MIT
// Tests of the state file on disk: file names, the bytes a save writes, the
// errors of load and save with their exact texts, the advisory lock between
// instances, and, when run as root, real faults (read-only folder and file,
// unreadable file, full disk). Every failure must leave the previous file
// byte for byte and no temporary file in the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formkeeper/entry_list.h"
#include "platform/platform.h"
#include "test_support.h"

// What the saves of this program sync with fsync, by the path each
// descriptor names: this definition takes the C library's place for the
// whole program (the library's calls come here too) while a test records.
namespace {
std::vector<std::string>* g_synced = nullptr;
}  // namespace

extern "C" int fsync(int fd) {
  if (g_synced != nullptr) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = readlink(link.c_str(), target, sizeof target);
    g_synced->push_back(size > 0 ? std::string(target, static_cast<size_t>(size)) : "?");
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace formkeeper {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kBom = "\xEF\xBB\xBF";

EntryList ListOf(const Lines& lines) {
  EntryList list;
  for (const std::string& line : lines) list.Append(line);
  return list;
}

using test::MessageOf;

// A fresh folder per test, removed afterwards whatever its modes.
class StateFileIoTest : public testing::Test {
 protected:
  // The names in the folder, so a leftover temporary file shows.
  std::vector<std::string> FolderEntries() const { return folder_.Entries(); }

  test::TempFolder folder_{"state_file_io"};
  const std::string dir_ = folder_.Path().string();
  const std::string path_ = folder_.File("WXYZ.TXT");
};

// ---------------------------------------------------------------------------
// Names.

TEST_F(StateFileIoTest, ExpandFileNameResolvesAgainstCurrentFolder) {
  const std::string cwd = fs::current_path().string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"WXYZ.TXT", cwd + "/WXYZ.TXT"},
      {"./WXYZ.TXT", cwd + "/WXYZ.TXT"},
      {"a/./b/.", cwd + "/a/b"},
      {"../a", cwd + "/../a"},  // ".." is kept: a link may stand before it
      {"/x/./y//z", "/x/y/z"},
      {"/", "/"},
  };
  for (const auto& [fn, full] : cases) {
    SCOPED_TRACE(fn);
    EXPECT_EQ(platform::ExpandFileName(fn), full);
  }
}

TEST_F(StateFileIoTest, FileExistsOnlyForRegularFiles) {
  test::WriteBytes(path_, "A=1\r\n");
  ASSERT_EQ(symlink(path_.c_str(), (dir_ + "/link").c_str()), 0);
  ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
  EXPECT_TRUE(platform::FileExists(path_));
  EXPECT_TRUE(platform::FileExists(dir_ + "/link"));
  EXPECT_FALSE(platform::FileExists(dir_ + "/folder"));
  EXPECT_FALSE(platform::FileExists(dir_ + "/missing"));

  platform::DeleteFile(path_);
  EXPECT_FALSE(platform::FileExists(path_));
  platform::DeleteFile(path_);             // missing: no error
  platform::DeleteFile(dir_ + "/folder");  // not deletable as a file: no error
  EXPECT_TRUE(fs::is_directory(dir_ + "/folder"));
}

// ---------------------------------------------------------------------------
// Saving and loading.

TEST_F(StateFileIoTest, SaveWritesCrLfAfterEveryLineAndMarkOnlyForUtf8) {
  const EntryList list = ListOf({"A=1", "B=\xC3\xA9", "C="});
  list.SaveToFile(path_, "UTF-8");
  EXPECT_EQ(test::ReadBytes(path_), kBom + "A=1\r\nB=\xC3\xA9\r\nC=\r\n");
  list.SaveToFile(path_, "ISO-8859-1");
  EXPECT_EQ(test::ReadBytes(path_), "A=1\r\nB=\xE9\r\nC=\r\n");

  // The tests run under the C locale, whose default code page is UTF-8.
  list.SaveToFile(path_);
  EXPECT_EQ(test::ReadBytes(path_), kBom + "A=1\r\nB=\xC3\xA9\r\nC=\r\n");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"WXYZ.TXT"});
}

TEST_F(StateFileIoTest, SaveTwiceIsByteIdenticalAndLoadsBack) {
  const EntryList list = ListOf({"EDIT1=\"Hello, world\"", "LISTBOX1=;-1", "EDIT2=a=b"});
  list.SaveToFile(path_);
  const std::string first = test::ReadBytes(path_);
  list.SaveToFile(path_);
  EXPECT_EQ(test::ReadBytes(path_), first);

  EntryList back = ListOf({"STALE=1"});
  back.LoadFromFile(path_);
  EXPECT_EQ(back.Lines(), list.Lines());
  EXPECT_EQ(back.Value("edit2"), "a=b");
}

// A file another tool wrote in UTF-16 reads correctly; the next save
// rewrites it in the default code page.
TEST_F(StateFileIoTest, ForeignUtf16FileIsRewrittenInDefaultCodePage) {
  test::WriteBytes(path_, std::string("\xFF\xFE"
                                      "A\0=\0\xE9\0\n\0",
                                      10));
  EntryList list;
  list.LoadFromFile(path_);
  EXPECT_EQ(list.Lines(), Lines{"A=\xC3\xA9"});
  list.SaveToFile(path_);
  EXPECT_EQ(test::ReadBytes(path_), kBom + "A=\xC3\xA9\r\n");
}

TEST_F(StateFileIoTest, RelativeNameUsesCurrentFolderAndFullPathInErrors) {
  const fs::path saved = fs::current_path();
  fs::current_path(dir_);
  const std::string message =
      MessageOf<FileOpenError>([] { EntryList().LoadFromFile("WXYZ.TXT"); });
  ListOf({"A=1"}).SaveToFile("./WXYZ.TXT");
  fs::current_path(saved);

  EXPECT_EQ(message, "Cannot open file \"" + path_ + "\". No such file or directory");
  EXPECT_EQ(test::ReadBytes(path_), kBom + "A=1\r\n");
}

TEST_F(StateFileIoTest, LoadErrorsNameTheFileAndKeepTheList) {
  ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir_ + "/missing", "Cannot open file \"" + dir_ + "/missing\". No such file or directory"},
      {dir_ + "/folder", "Cannot open file \"" + dir_ + "/folder\". Is a directory"},
      {dir_ + "/missing/x",
       "Cannot open file \"" + dir_ + "/missing/x\". No such file or directory"},
  };
  for (const auto& [fn, text] : cases) {
    SCOPED_TRACE(fn);
    EntryList list = ListOf({"KEEP=1"});
    EXPECT_EQ(MessageOf<FileOpenError>([&] { list.LoadFromFile(fn); }), text);
    EXPECT_EQ(list.Lines(), Lines{"KEEP=1"});
  }
}

TEST_F(StateFileIoTest, SaveErrorsNameTheFileAndLeaveNothingBehind) {
  ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir_ + "/folder", "Cannot create file \"" + dir_ + "/folder\". Is a directory"},
      {dir_ + "/missing/x",
       "Cannot create file \"" + dir_ + "/missing/x\". No such file or directory"},
  };
  for (const auto& [fn, text] : cases) {
    SCOPED_TRACE(fn);
    EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"A=1"}).SaveToFile(fn); }), text);
  }
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir_ + "/folder"));
}

// A save that returned survives a power cut: the rename is made durable by
// syncing the folder it happened in, also the folder a link leads to.
TEST_F(StateFileIoTest, SaveSyncsTheFolderOfTheFileItReplaced) {
  const std::string elsewhere = dir_ + "/real";
  fs::create_directory(elsewhere);
  fs::create_symlink(elsewhere + "/state.txt", dir_ + "/link.txt");
  for (const auto& [name, folder] : std::vector<std::pair<std::string, std::string>>{
           {path_, dir_}, {path_, dir_}, {dir_ + "/link.txt", elsewhere}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> synced;
    g_synced = &synced;
    ListOf({"A=1"}).SaveToFile(name);
    g_synced = nullptr;
    EXPECT_EQ(synced, Lines{folder});
  }
}

TEST_F(StateFileIoTest, SaveKeepsPermissionBitsOfExistingFile) {
  for (mode_t mode : {0600, 0640, 0604}) {
    SCOPED_TRACE(mode);
    test::WriteBytes(path_, "OLD=1\r\n");
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
    ListOf({"NEW=1"}).SaveToFile(path_);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(test::ReadBytes(path_), kBom + "NEW=1\r\n");
  }
}

TEST_F(StateFileIoTest, NewFileGetsModeFromUmask) {
  const mode_t saved = umask(027);
  ListOf({"A=1"}).SaveToFile(path_);
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Saving through a link replaces the file it points to and keeps the link.
TEST_F(StateFileIoTest, SaveThroughLinkReplacesTarget) {
  ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0700), 0);
  const std::string target = dir_ + "/real/state.txt";
  test::WriteBytes(target, "OLD=1\r\n");
  ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
  ListOf({"NEW=1"}).SaveToFile(path_);
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(test::ReadBytes(target), kBom + "NEW=1\r\n");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"WXYZ.TXT", "real"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "/real"), fs::directory_iterator()), 1);
}

// Another instance holding the file (saving: exclusive; loading: shared)
// makes a save fail without touching the file.
TEST_F(StateFileIoTest, SaveFailsWhileAnotherInstanceHoldsTheLock) {
  const std::string previous = "OLD=1\r\n";
  for (int lock : {LOCK_EX, LOCK_SH}) {
    SCOPED_TRACE(lock == LOCK_EX ? "LOCK_EX" : "LOCK_SH");
    test::WriteBytes(path_, previous);
    const int other = open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // its own open file description
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, lock | LOCK_NB), 0);
    EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); }),
              "Cannot create file \"" + path_ + "\". Resource temporarily unavailable");
    close(other);
    EXPECT_EQ(test::ReadBytes(path_), previous);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"WXYZ.TXT"});
  }
  ListOf({"NEW=1"}).SaveToFile(path_);  // the lock went with its holder
  EXPECT_EQ(test::ReadBytes(path_), kBom + "NEW=1\r\n");
}

// A load does not wait for a saver: a rename-based save always leaves a whole
// file to read.
TEST_F(StateFileIoTest, LoadReadsWhileAnotherInstanceSaves) {
  test::WriteBytes(path_, "A=1\r\n");
  const int other = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  EntryList list;
  list.LoadFromFile(path_);
  close(other);
  EXPECT_EQ(list.Lines(), Lines{"A=1"});
}

// ---------------------------------------------------------------------------
// Size. A load reads at most kMaxStateFileSize bytes, whatever the file
// claims; the memory it takes is measured in a child process, so that what
// other tests left in this one does not count.

// What running fn in a child process gave: its text, and how far the
// child's peak resident memory rose above what it had when it started.
struct ChildRun {
  std::string text;
  long peak_growth = -1;  // bytes
};

ChildRun RunInChild(const std::function<std::string()>& fn) {
  int out[2];
  if (pipe(out) != 0) return {"pipe failed", -1};
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    std::string text;
    try {
      text = fn();
    } catch (const std::exception& e) {
      text = std::string("exception: ") + e.what();
    }
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const std::string report = std::to_string((after.ru_maxrss - before.ru_maxrss) * 1024) + "\n" + text;
    const char* p = report.data();
    for (size_t left = report.size(); left > 0;) {
      const ssize_t w = write(out[1], p, left);
      if (w <= 0) break;
      p += w;
      left -= static_cast<size_t>(w);
    }
    _exit(0);
  }
  close(out[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t r; (r = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    report.append(buffer, static_cast<size_t>(r));
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  const size_t newline = report.find('\n');
  if (child < 0 || !WIFEXITED(status) || newline == std::string::npos) {
    return {"the child failed", -1};
  }
  return {report.substr(newline + 1), std::stol(report.substr(0, newline))};
}

// What a load of fn gives: its error's text, or the number of lines.
std::string LoadOutcome(const std::string& fn) {
  EntryList list;
  try {
    list.LoadFromFile(fn);
  } catch (const FileOpenError& e) {
    return e.what();
  }
  return std::to_string(list.Count()) + " lines";
}

// A file of size bytes: the lines of content, then nothing (a sparse hole
// reads as NULs, which end the text).
void MakeFile(const std::string& path, std::string_view content, uint64_t size) {
  test::WriteBytes(path, content);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << std::strerror(errno);
}

TEST_F(StateFileIoTest, LoadKeepsItsMemoryBoundedWhateverTheFileSize) {
  const uint64_t limit = kMaxStateFileSize;
  const std::string too_large = "Cannot open file \"" + path_ + "\". File too large";
  struct Case {
    const char* what;
    uint64_t size;
    std::string outcome;
    long max_growth;  // bytes of peak memory the load may add
  };
  // Nothing of a file that is too large is read; a file just below the
  // limit is held once (never twice: one copy more would be twice the limit).
  const long once = static_cast<long>(limit + limit / 2);
  const Case cases[] = {
      {"4 GiB", uint64_t{4} << 30, too_large, 8 << 20},
      {"one byte beyond the limit", limit + 1, too_large, 8 << 20},
      {"exactly the limit", limit, "1 lines", once},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFile(path_, "A=1\r\n", c.size);
    const ChildRun run = RunInChild([&] { return LoadOutcome(path_); });
    EXPECT_EQ(run.text, c.outcome);
    EXPECT_GE(run.peak_growth, 0);
    EXPECT_LT(run.peak_growth, c.max_growth);
  }
}

// A device claims no size and never ends: the read stops at the limit.
TEST_F(StateFileIoTest, LoadOfAnEndlessFileStopsAtTheLimit) {
  ASSERT_EQ(symlink("/dev/zero", path_.c_str()), 0);
  const ChildRun run = RunInChild([&] { return LoadOutcome(path_); });
  EXPECT_EQ(run.text, "Cannot open file \"" + path_ + "\". File too large");
  EXPECT_LT(run.peak_growth, static_cast<long>(kMaxStateFileSize + kMaxStateFileSize / 2));
}

// Real lines up to the limit load, held once; one byte more is too large.
TEST_F(StateFileIoTest, AFileOfLinesUpToTheLimitLoads) {
  const std::string line = "EDIT=" + std::string(193, 'x') + "\r\n";  // 200 bytes
  std::string content;
  content.reserve(kMaxStateFileSize);
  while (content.size() + line.size() <= kMaxStateFileSize) content += line;
  content.append(kMaxStateFileSize - content.size() - 2, 'y');
  content += "\r\n";
  ASSERT_EQ(content.size(), kMaxStateFileSize);
  const size_t lines = content.size() / line.size() + 1;
  test::WriteBytes(path_, content);
  content = std::string();

  const ChildRun run = RunInChild([&] { return LoadOutcome(path_); });
  EXPECT_EQ(run.text, std::to_string(lines) + " lines");
  EXPECT_LT(run.peak_growth, static_cast<long>(kMaxStateFileSize + kMaxStateFileSize / 2));

  ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(kMaxStateFileSize + 1)), 0);
  EXPECT_EQ(LoadOutcome(path_), "Cannot open file \"" + path_ + "\". File too large");
}

// ---------------------------------------------------------------------------
// Faults that only root can stage here: root ignores permission bits, so the
// calls run with the file-system identity of "nobody".

using test::kNobody;

class StateFileFaultTest : public StateFileIoTest {
 protected:
  void SetUp() override {
    if (!test::CanActAsNobody()) GTEST_SKIP() << "needs root to stage the fault";
    StateFileIoTest::SetUp();
  }
  const std::string previous_ = kBom + "OLD=1\r\n";
};

TEST_F(StateFileFaultTest, ReadOnlyFolderRefusesNewFile) {
  ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
  std::string message;
  {
    test::Unprivileged nobody;
    message = MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); });
  }
  EXPECT_EQ(message, "Cannot create file \"" + path_ + "\". Permission denied");
  EXPECT_TRUE(FolderEntries().empty());
}

// An existing file that the saver may not replace: the save fails with the
// create error and leaves the file and the folder exactly as they were.
TEST_F(StateFileFaultTest, ExistingFileThatCannotBeReplacedIsKept) {
  struct Case {
    const char* what;
    mode_t folder_mode;
    mode_t file_mode;
    bool nobody_owns_file;
  };
  const Case cases[] = {
      // The file itself is writable, but no new file can be placed beside it.
      {"read-only folder, writable file", 0555, 0644, true},
      // The folder is writable, so a rename could replace the file: a
      // read-only file must still not be replaced.
      {"writable folder, read-only file", 0777, 0444, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    test::WriteBytes(path_, previous_);
    ASSERT_EQ(
        chown(path_.c_str(), c.nobody_owns_file ? kNobody : 0, c.nobody_owns_file ? kNobody : 0),
        0);
    ASSERT_EQ(chmod(path_.c_str(), c.file_mode), 0);
    ASSERT_EQ(chmod(dir_.c_str(), c.folder_mode), 0);
    std::string message;
    {
      test::Unprivileged nobody;
      message = MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); });
    }
    EXPECT_EQ(message, "Cannot create file \"" + path_ + "\". Permission denied");
    EXPECT_EQ(test::ReadBytes(path_), previous_);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"WXYZ.TXT"});
  }
}

TEST_F(StateFileFaultTest, UnreadableFileFailsToLoad) {
  test::WriteBytes(path_, previous_);
  ASSERT_EQ(chmod(path_.c_str(), 0000), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  EntryList list = ListOf({"KEEP=1"});
  std::string message;
  {
    test::Unprivileged nobody;
    message = MessageOf<FileOpenError>([&] { list.LoadFromFile(path_); });
  }
  EXPECT_EQ(message, "Cannot open file \"" + path_ + "\". Permission denied");
  EXPECT_EQ(list.Lines(), Lines{"KEEP=1"});
}

// Links in a shared folder: the state file's name is a link to a private
// file (mode 600) in a folder of the saver's. The link is followed only where
// Linux's fs.protected_symlinks rule would follow it, which these machines
// leave off: unless its folder is sticky and world-writable, or the link
// belongs to the user saving or to the folder's owner. Otherwise load and
// save fail with the kernel's refusal and the private file stays byte for
// byte; a followed link has its target replaced and stays a link.
TEST_F(StateFileFaultTest, LinksAreFollowedOnlyWhereTheKernelsRuleWould) {
  struct Case {
    const char* what;
    mode_t shared_mode;  // the link's folder
    uid_t shared_owner;
    uid_t link_owner;
    bool as_nobody;  // the user loading and saving: nobody, else root
    bool followed;
  };
  const Case cases[] = {
      {"planted by another user in a sticky world-writable folder", 01777, 0, kNobody, false,
       false},
      {"the user's own link there", 01777, 0, kNobody, true, true},
      {"the folder owner's link there", 01777, kNobody, kNobody, false, true},
      {"another user's link in a world-writable folder that is not sticky", 0777, 0, kNobody,
       false, true},
      {"another user's link in a sticky folder only its owner writes", 01755, 0, kNobody, false,
       true},
  };
  const std::string secret = "PRIVATE=1\r\n";
  int n = 0;
  for (const Case& c : cases) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (dangling ? ", pointing at no file" : ""));
      const std::string base = dir_ + "/" + std::to_string(n++);
      const std::string shared = base + "/shared";
      const std::string mine = base + "/mine";
      const std::string link = shared + "/WXYZ.TXT";
      const std::string target = mine + "/private.txt";
      const uid_t user = c.as_nobody ? kNobody : 0;
      ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
      ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
      ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
      ASSERT_EQ(chown(mine.c_str(), user, user), 0);
      if (!dangling) {
        test::WriteBytes(target, secret);
        ASSERT_EQ(chown(target.c_str(), user, user), 0);
        ASSERT_EQ(chmod(target.c_str(), 0600), 0);
      }
      ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
      ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
      ASSERT_EQ(chown(shared.c_str(), c.shared_owner, c.shared_owner), 0);
      ASSERT_EQ(chmod(shared.c_str(), c.shared_mode), 0);

      bool exists = false;
      std::string loaded;
      std::string saved;
      {
        std::unique_ptr<test::Unprivileged> nobody;
        if (c.as_nobody) nobody = std::make_unique<test::Unprivileged>();
        exists = platform::FileExists(link);
        EntryList list;
        loaded = MessageOf<FileOpenError>([&] { list.LoadFromFile(link); });
        if (loaded == "no exception") loaded = list.Count() == 1 ? list[0] : "wrong lines";
        saved = MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(link); });
      }

      EXPECT_TRUE(fs::is_symlink(link));
      std::vector<std::string> in_shared;
      for (const auto& entry : fs::directory_iterator(shared)) {
        in_shared.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(in_shared, std::vector<std::string>{"WXYZ.TXT"});
      if (c.followed) {
        EXPECT_EQ(exists, !dangling) << "a followed link is there when its target is";
        EXPECT_EQ(loaded, dangling ? "Cannot open file \"" + link + "\". No such file or directory"
                                   : "PRIVATE=1");
        EXPECT_EQ(saved, "no exception");
        EXPECT_EQ(test::ReadBytes(target), kBom + "NEW=1\r\n");
      } else {
        EXPECT_TRUE(exists) << "a refused link is there, so that the load says why";
        EXPECT_EQ(loaded, "Cannot open file \"" + link + "\". Permission denied");
        EXPECT_EQ(saved, "Cannot create file \"" + link + "\". Permission denied");
        if (dangling) {
          EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        } else {
          EXPECT_EQ(test::ReadBytes(target), secret);
        }
      }
      if (!dangling || c.followed) {
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user);
        if (!dangling) {
          EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
      }
      std::vector<std::string> in_mine;
      for (const auto& entry : fs::directory_iterator(mine)) {
        in_mine.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(in_mine, (dangling && !c.followed) ? std::vector<std::string>{}
                                                    : std::vector<std::string>{"private.txt"});
    }
  }
}

// Every link on the way is judged: the user's own link leading to a link
// planted by someone else is refused at the planted one.
TEST_F(StateFileFaultTest, APlantedLinkFurtherAlongIsRefusedToo) {
  const std::string shared = dir_ + "/shared";
  const std::string planted = shared + "/planted";
  const std::string target = dir_ + "/private.txt";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  test::WriteBytes(target, previous_);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(symlink("shared/planted", path_.c_str()), 0);  // relative, the user's own

  EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); }),
            "Cannot create file \"" + path_ + "\". Permission denied");
  EXPECT_EQ(MessageOf<FileOpenError>([&] { EntryList().LoadFromFile(path_); }),
            "Cannot open file \"" + path_ + "\". Permission denied");
  EXPECT_EQ(test::ReadBytes(target), previous_);
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"WXYZ.TXT", "private.txt", "shared"}));
}

// A save with nothing to write deletes the state file, but only where a save
// could have replaced it: the file a permitted link points to goes and the
// link stays; a file the user may not write, one another instance is saving
// or loading, anything but a regular file, and what a planted link points to
// all stay. Deleting never fails: what stays is no error.
TEST_F(StateFileFaultTest, DeletingFollowsTheRulesOfSaving) {
  const std::string target = dir_ + "/real/state.txt";
  const std::string shared = dir_ + "/shared";
  struct Case {
    const char* what;
    std::function<void()> stage;  // path_ holds previous_ already
    std::string name;             // the name deleted (default path_)
    bool as_nobody;
    std::string gone;  // the file that goes, "" when all stays
  };
  int held = -1;
  const Case cases[] = {
      {"a file the user may write",
       [&] { ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0); }, "", true, path_},
      {"a read-only file",
       [&] {
         ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
         ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
       },
       "", true, ""},
      {"a file another instance loads",
       [&] {
         held = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
         ASSERT_EQ(flock(held, LOCK_SH | LOCK_NB), 0);
       },
       "", false, ""},
      {"a FIFO",
       [&] {
         ASSERT_EQ(unlink(path_.c_str()), 0);
         ASSERT_EQ(mkfifo(path_.c_str(), 0666), 0);
       },
       "", false, ""},
      {"a link to the user's file",
       [&] {
         test::WriteBytes(target, previous_);
         ASSERT_EQ(symlink(target.c_str(), (dir_ + "/link").c_str()), 0);
       },
       dir_ + "/link", false, target},
      {"a link planted in a shared folder",
       [&] {
         test::WriteBytes(target, previous_);
         ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
         ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
         ASSERT_EQ(symlink(target.c_str(), (shared + "/WXYZ.TXT").c_str()), 0);
         ASSERT_EQ(lchown((shared + "/WXYZ.TXT").c_str(), kNobody, kNobody), 0);
       },
       shared + "/WXYZ.TXT", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ + "/real");
    fs::remove_all(shared);
    fs::remove(dir_ + "/link");
    fs::remove(path_);
    ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0777), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    test::WriteBytes(path_, previous_);
    ASSERT_NO_FATAL_FAILURE(c.stage());
    const std::string name = c.name.empty() ? path_ : c.name;
    const bool was_link = fs::is_symlink(name);
    {
      std::unique_ptr<test::Unprivileged> nobody;
      if (c.as_nobody) nobody = std::make_unique<test::Unprivileged>();
      platform::DeleteFile(name);
    }
    if (held >= 0) close(held);
    held = -1;
    if (c.gone.empty()) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(path_)));
      EXPECT_EQ(fs::is_fifo(path_) ? previous_ : test::ReadBytes(path_), previous_);
      if (!c.name.empty()) {
        EXPECT_EQ(test::ReadBytes(target), previous_);
      }
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.gone)));
      if (c.gone != path_) {
        EXPECT_EQ(test::ReadBytes(path_), previous_);
      }
    }
    EXPECT_EQ(fs::is_symlink(name), was_link) << "a link stays a link";
  }
}

// A 64 KiB file system of its own, in a mount namespace private to this
// test process.
TEST_F(StateFileFaultTest, FullDiskKeepsPreviousFile) {
  if (unshare(CLONE_NEWNS) != 0) {
    if (errno == EPERM) GTEST_SKIP() << "no mount namespace allowed";
    FAIL() << "unshare: " << std::strerror(errno);
  }
  ASSERT_EQ(mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  ASSERT_EQ(mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);

  ListOf({"OLD=1"}).SaveToFile(path_);
  ASSERT_EQ(test::ReadBytes(path_), previous_);

  EntryList big;
  for (int i = 0; i < 2000; ++i)
    big.Append("EDIT" + std::to_string(i) + "=" + std::string(60, 'x'));
  EXPECT_EQ(MessageOf<FileWriteError>([&] { big.SaveToFile(path_); }),
            "Cannot write file \"" + path_ + "\". No space left on device");
  EXPECT_EQ(test::ReadBytes(path_), previous_);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"WXYZ.TXT"});

  ListOf({"NEW=1"}).SaveToFile(path_);  // the space was given back
  EXPECT_EQ(test::ReadBytes(path_), kBom + "NEW=1\r\n");
  umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace formkeeper
