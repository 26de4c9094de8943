// SPDX-License-Identifier: MIT
// Files on POSIX: full paths, existence, deletion, reading, and a crash-safe
// save. A save never truncates the file in place: the new bytes go to a
// temporary file in the same folder that is flushed and renamed over the old
// one, so the file always holds a whole old or a whole new content. An
// advisory flock keeps two instances from replacing the file under each
// other. Symbolic links named by the state file are followed only where the
// kernel's protection of shared folders would follow them (see
// MayFollowLink), whether or not that protection is switched on.
#include <fcntl.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/fsuid.h>
#endif
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/bounded_read.h"
#include "platform/file_errors.h"
#include "platform/platform.h"

namespace formkeeper::platform {

namespace {

// The system's message for err.
std::string SystemMessage(int err) {
  char buf[256];
  // The GNU strerror_r returns the message, not necessarily in buf.
  return strerror_r(err, buf, sizeof buf);
}

[[noreturn]] void ThrowOpen(const std::string& full_path, int err) {
  ThrowOpenError(full_path, SystemMessage(err));
}
[[noreturn]] void ThrowCreate(const std::string& full_path, int err) {
  ThrowCreateError(full_path, SystemMessage(err));
}
[[noreturn]] void ThrowWrite(const std::string& full_path, int err) {
  ThrowWriteError(full_path, SystemMessage(err));
}

// A file descriptor closed on every path out.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  // Closes now and reports the outcome (a late write error may surface here).
  // Returns 0 or the errno of close.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close fails; never retry it.
    return close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

// The time left to wait for another instance's lock: short sleeps, from
// 1 ms growing to 20 ms, until the deadline. A wait of 0 never sleeps.
class LockWait {
 public:
  explicit LockWait(int wait_ms)
      : deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms)) {}
  // Sleeps one step and returns true, or returns false when the time is up.
  bool Sleep() {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline_) return false;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(step_, deadline_ - now));
    step_ = std::min(step_ * 2, std::chrono::milliseconds(20));
    return true;
  }

 private:
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds step_{1};
};

// ---------------------------------------------------------------------------
// Links.
//
// Someone else may plant a symbolic link under the state file's name in a
// folder everyone may write (sticky and world-writable, like /tmp), pointing
// at a file of the user running the program. Following it would let a save
// replace, and a load read, a file the user never meant. Linux refuses such
// links for every open when fs.protected_symlinks is 1; the save, however,
// needs the link's target as a name (it renames a new file over it), so it
// resolves links itself and must apply the same rule itself, also where the
// protection is off.
//
// How races are kept out: each link is opened itself (O_PATH | O_NOFOLLOW)
// and its owner and its target are read through that one descriptor, so the
// link that is judged is the link that is followed, even if the name is
// swapped in between. The folder's mode and owner are looked up by name, but
// only its owner (or root) can change them. The last name reached is then
// opened with O_NOFOLLOW: should a link have appeared there since it was
// looked at, the open fails with ELOOP and the links are followed anew, so a
// link is never followed unchecked. A name the rule lets us follow can only
// be swapped by someone the rule trusts anyway: in a sticky folder only a
// link's owner or the folder's owner may replace it, and any other folder is
// trusted as a whole. The rename of a save never follows a link at the
// target's name, so at worst a link planted there after the check is itself
// replaced, and nothing outside the folder changes.

// The user whose rights the system checks for file access: the file-system
// user id on Linux (a privileged program may set it apart), else the
// effective user id.
uid_t FileSystemUser() {
#ifdef __linux__
  // An invalid id changes nothing; the call returns the current one.
  return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
#else
  return geteuid();
#endif
}

// The folder part of an absolute path: "/" for "/x".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's rule for fs.protected_symlinks: a link may be followed unless
// its folder is sticky and world-writable, it is not owned by the user
// following it, and not owned by the folder's owner either.
bool MayFollowLink(const std::string& link, uid_t link_owner) {
  if (link_owner == FileSystemUser()) return true;
  struct stat folder {};
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return folder.st_uid == link_owner;
}

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;

// Follows the links at the end of the absolute path full_path as far as
// MayFollowLink allows, and sets *path to the name reached, which is not a
// link (or does not exist). Returns 0, or EACCES for a link that may not be
// followed, ELOOP for too many links, or another errno of the system.
int FollowPermittedLinks(const std::string& full_path, std::string* path) {
  std::string current = full_path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    Fd link(open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!link.valid() || fstat(link.get(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // Not a link (or nothing, or an error the open will report again).
      *path = current;
      return 0;
    }
    if (!MayFollowLink(current, st.st_uid)) return EACCES;
    // The target, read from the very link that was judged. Some file
    // systems give a link no size; a link's target never changes.
    std::string target(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : PATH_MAX, '\0');
    const ssize_t n = readlinkat(link.get(), "", target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= target.size()) return ENAMETOOLONG;
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return ENOENT;
    current = ExpandFileName(target[0] == '/' ? target : FolderOf(current) + "/" + target);
  }
  return ELOOP;
}

// Opens the file full_path names with flags, following links as
// FollowPermittedLinks does; *path is set to the name opened (or that would
// have been). Returns the descriptor, or -1 with the reason in *err.
int OpenFollowingPermittedLinks(const std::string& full_path, int flags, std::string* path,
                                int* err) {
  // Mostly the name is no link: opened as it is with O_NOFOLLOW, it is then
  // the very file the look below would reach, and that look (an open, a
  // stat and a close) is saved. At a link this open fails with ELOOP, and
  // the link is judged and followed below like any other.
  const int direct = open(full_path.c_str(), flags | O_NOFOLLOW);
  if (direct >= 0 || errno != ELOOP) {
    if (direct < 0) *err = errno;
    *path = full_path;
    return direct;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (const int e = FollowPermittedLinks(full_path, path)) {
      *err = e;
      return -1;
    }
    const int fd = open(path->c_str(), flags | O_NOFOLLOW);
    if (fd >= 0) return fd;
    *err = errno;
    // ELOOP: a link appeared at the name since it was looked at (or a folder
    // on the way loops): look again.
    if (*err != ELOOP) return -1;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Files.

// The bytes of a file, in pieces written one after the other.
using Pieces = std::span<const std::string_view>;

// Every byte of bytes to fd; partial writes and interrupted calls continue.
// Returns 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t w = write(fd, bytes.data(), std::min<size_t>(bytes.size(), size_t{1} << 30));
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return ENOSPC;  // no progress: the device takes no more
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return 0;
}

// A hidden name in dir for a temporary copy of base: ".<base>.XXXXXX".
std::string TempName(const std::string& dir, const std::string& base) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet (early boot): time and pid are enough, the caller
    // retries on a clash.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 20) ^
                 (static_cast<uint64_t>(getpid()) << 40);
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(x);
      x = x * 6364136223846793005u + 1442695040888963407u;
      x ^= x >> 29;
    }
  }
  std::string name = dir == "/" ? std::string("/.") : dir + "/.";
  name += base;
  name += '.';
  for (unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
  return name;
}

constexpr int kTempNameTries = 100;

// Writes the bytes to fd, gives it the old file's owner and permission bits
// (when there is an old file) and flushes it to disk. Throws on failure.
void FillAndSync(int fd, Pieces bytes, const struct stat* old, const std::string& full_path) {
  for (const std::string_view piece : bytes) {
    if (const int err = WriteAll(fd, piece)) ThrowWrite(full_path, err);
  }
  if (old != nullptr) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && (st.st_uid != old->st_uid || st.st_gid != old->st_gid)) {
      // Best effort: only a privileged saver may give the file away, and a
      // file owned by the saver is no less usable.
      if (fchown(fd, old->st_uid, old->st_gid) != 0) errno = 0;
    }
    // After fchown, which clears set-id bits.
    if (fchmod(fd, old->st_mode & 07777) != 0) ThrowCreate(full_path, errno);
  }
  // A full disk or an I/O error may show only here. EINVAL: the file system
  // cannot sync at all, which is no failure of ours.
  if (fdatasync(fd) != 0 && errno != EINVAL) ThrowWrite(full_path, errno);
}

// Creates a temporary file in dir holding bytes, flushed to disk and closed,
// and returns its name. Throws FileCreateError when no file can be created in
// dir and FileWriteError when writing fails; then no temporary file remains.
std::string WriteTempFile(const std::string& dir, const std::string& base, Pieces bytes,
                          const struct stat* old, const std::string& full_path) {
  // Preferred: an unnamed file, which cannot be left behind by a crash
  // before it is complete; it gets a name only once it is on disk.
  {
    Fd tmp(open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (tmp.valid()) {
      FillAndSync(tmp.get(), bytes, old, full_path);
      const std::string proc = "/proc/self/fd/" + std::to_string(tmp.get());
      for (int i = 0; i < kTempNameTries; ++i) {
        std::string name = TempName(dir, base);
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          if (const int err = tmp.Close()) {
            unlink(name.c_str());
            ThrowWrite(full_path, err);
          }
          return name;
        }
        if (errno != EEXIST) break;
      }
      // It could not be named (no /proc, say): fall back to a named file;
      // this one vanishes when closed.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      ThrowCreate(full_path, errno);
    }
  }

  for (int i = 0; i < kTempNameTries; ++i) {
    std::string name = TempName(dir, base);
    Fd tmp(open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!tmp.valid()) {
      if (errno == EEXIST) continue;
      ThrowCreate(full_path, errno);
    }
    try {
      FillAndSync(tmp.get(), bytes, old, full_path);
      if (const int err = tmp.Close()) ThrowWrite(full_path, err);
    } catch (...) {
      unlink(name.c_str());
      throw;
    }
    return name;
  }
  ThrowCreate(full_path, EEXIST);
}

// Opens the existing file full_path names, to replace or delete it: links
// are followed as FollowPermittedLinks does and *target is set to the name
// reached. The file is opened for writing but never written through: the
// open proves it may be replaced (a read-only file fails here, and is not
// bypassed by a rename), and *file carries the exclusive lock, which keeps
// other instances out until it closes. Returns 0 with *file and *st set;
// ENOENT when there is no file (*target is where a new one goes); EWOULDBLOCK
// while another instance saves or loads it; EINVAL for a device or FIFO;
// else the errno of the open.
int OpenToReplace(const std::string& full_path, Fd* file, struct stat* st, std::string* target) {
  for (int attempt = 0;; ++attempt) {
    int open_err = 0;
    file->Reset(OpenFollowingPermittedLinks(full_path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                            target, &open_err));
    if (!file->valid()) return open_err;
    if (flock(file->get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return EWOULDBLOCK;
    // Other flock errors (a file system without locks) leave us unlocked but
    // still safe: a rename keeps the file whole.
    if (fstat(file->get(), st) != 0) return errno;
    if (!S_ISREG(st->st_mode)) return EINVAL;
    // Still the file at that name (lstat: a link put there since is not it).
    struct stat now {};
    if (lstat(target->c_str(), &now) == 0 && now.st_dev == st->st_dev && now.st_ino == st->st_ino) {
      return 0;
    }
    // Replaced between our open and our lock by another saver: once more.
    if (attempt >= 1) return EWOULDBLOCK;
  }
}

}  // namespace

std::string ExpandFileName(const std::string& fn) {
  std::string path;
  if (!fn.empty() && fn[0] == '/') {
    path = fn;
  } else if (char* cwd = getcwd(nullptr, 0)) {
    path = cwd;
    free(cwd);
    path += '/';
    path += fn;
  } else {
    path = fn;  // no current folder (it was removed): keep the name as given
  }

  // Drop "." segments and repeated slashes; ".." stays, since a link in the
  // path could make removing it lexically point elsewhere.
  std::string out;
  const bool absolute = !path.empty() && path[0] == '/';
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view segment(path.data() + pos, end - pos);
    if (!segment.empty() && segment != ".") {
      if (!out.empty() || absolute) out += '/';
      out += segment;
    }
    pos = end + 1;
  }
  if (out.empty()) out = absolute ? "/" : ".";
  return out;
}

bool FileExists(const std::string& fn) {
  std::string path;
  const int err = FollowPermittedLinks(ExpandFileName(fn), &path);
  // A link that may not be followed is there, whatever it points to (even
  // nothing): the read reports the refusal instead of the load skipping it.
  if (err == EACCES) return true;
  struct stat st {};
  return err == 0 && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteFile(const std::string& fn) {
  // What a save may replace, and only that, may go: the file a permitted
  // link points to (the link stays, as it does when saving), not a file the
  // user may not write, one another instance is saving or loading, or
  // anything but a regular file. The outcome is deliberately ignored: a file
  // that is not there or must stay is no error for the caller.
  std::string target;
  Fd file;
  struct stat st {};
  if (OpenToReplace(ExpandFileName(fn), &file, &st, &target) == 0) unlink(target.c_str());
}

std::string ReadFile(const std::string& fn, uint64_t max_size) { return ReadFile(fn, max_size, 0); }

std::string ReadFile(const std::string& fn, uint64_t max_size, int wait_ms) {
  const std::string full_path = ExpandFileName(fn);
  // O_NONBLOCK: a FIFO without a writer must not hang the caller.
  std::string path;
  int err = 0;
  Fd fd(OpenFollowingPermittedLinks(full_path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, &path,
                                    &err));
  if (!fd.valid()) ThrowOpen(full_path, err);
  // A saver replaces the file by a rename, so even without the shared lock
  // (another instance is saving) this descriptor reads one whole version.
  // Waiting for it gives the version that saver writes: once its lock is
  // gone, the name holds a new file, opened again.
  LockWait wait(wait_ms);
  while (flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK && wait.Sleep()) {
    std::string again;
    int again_err = 0;
    Fd next(OpenFollowingPermittedLinks(full_path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                        &again, &again_err));
    if (next.valid()) fd.Reset(dup(next.get()));
    if (!fd.valid()) ThrowOpen(full_path, errno);
  }

  struct stat st {};
  uint64_t expected = 0;
  if (fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = static_cast<uint64_t>(st.st_size);
  }
  return ReadBounded(
      expected, max_size,
      [&](char* buffer, size_t size) {
        for (;;) {
          const ssize_t r = read(fd.get(), buffer, size);
          if (r >= 0) return static_cast<size_t>(r);
          if (errno != EINTR) ThrowOpen(full_path, errno);  // a folder, an I/O error
        }
      },
      full_path);
}

namespace {

// Flushes a folder's entries to disk after a rename into it. A file system
// that cannot sync a folder (EINVAL) keeps the rename as durable as it can;
// any other failure (an I/O error) is the save's: the new file is in place,
// but nothing says it would survive a power cut.
void SyncFolder(const std::string& dir, const std::string& full_path) {
  Fd folder(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) {
    // A folder that can be written but not read (mode 0300) cannot be
    // opened to sync; the rename stands as the file system keeps it.
    if (errno == EACCES) return;
    ThrowWrite(full_path, errno);
  }
  if (fsync(folder.get()) != 0 && errno != EINVAL) ThrowWrite(full_path, errno);
}

}  // namespace

void ReplaceFile(const std::string& fn, Pieces bytes) {
  const std::string full_path = ExpandFileName(fn);
  // A link is followed where the rule of MayFollowLink allows: the file it
  // points to is replaced, the link stays. target is the name replaced.
  std::string target;
  Fd old;
  struct stat old_st {};
  const int open_err = OpenToReplace(full_path, &old, &old_st, &target);
  if (open_err != 0 && open_err != ENOENT) ThrowCreate(full_path, open_err);
  const bool existed = open_err == 0;

  const std::string dir = FolderOf(target);
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string temp = WriteTempFile(dir, base, bytes, existed ? &old_st : nullptr, full_path);
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    ThrowCreate(full_path, err);
  }
  // The content was on disk before the rename, so a power cut can never
  // leave a torn file; syncing the folder makes the rename itself durable,
  // so that a save that returned survives a power cut as the new file.
  SyncFolder(dir, full_path);
  // old closes here, which releases the lock on the replaced file.
}

namespace {

// Opens fn for a composing save: the existing file for reading and writing,
// exclusively locked, or, when there is none, a new empty file created
// exclusively and locked (*created set). Waits for another instance's lock
// as wait says, re-opening each time, since that instance renames a new
// file over the name. Returns 0 with *file, *st and *target set, or an errno
// as OpenToReplace does.
int OpenToCompose(const std::string& full_path, LockWait& wait, Fd* file, struct stat* st,
                  std::string* target, bool* created) {
  for (;;) {
    *created = false;
    int open_err = 0;
    file->Reset(OpenFollowingPermittedLinks(full_path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                            target, &open_err));
    if (!file->valid()) {
      if (open_err != ENOENT) return open_err;
      // target is where the new file goes (links followed). O_EXCL: of two
      // savers of a new file only one creates it; the other finds it.
      file->Reset(open(target->c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
      if (!file->valid()) {
        if (errno == EEXIST) continue;
        return errno;
      }
      *created = true;
    }
    if (flock(file->get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      if (!wait.Sleep()) return EWOULDBLOCK;
      continue;
    }
    if (fstat(file->get(), st) != 0) return errno;
    if (!S_ISREG(st->st_mode)) return EINVAL;
    struct stat now {};
    if (lstat(target->c_str(), &now) == 0 && now.st_dev == st->st_dev && now.st_ino == st->st_ino) {
      return 0;
    }
    // Replaced (or removed) between our open and our lock by another saver:
    // open the name again.
    if (!wait.Sleep()) return EWOULDBLOCK;
  }
}

}  // namespace

void ReplaceFileComposed(const std::string& fn, int wait_ms, uint64_t max_size,
                         const ComposeFn& compose) {
  const std::string full_path = ExpandFileName(fn);
  std::string target;
  Fd file;
  struct stat st {};
  bool created = false;
  LockWait wait(wait_ms);
  if (const int err = OpenToCompose(full_path, wait, &file, &st, &target, &created)) {
    ThrowCreate(full_path, err);
  }
  // The empty file made for this save goes again unless the save puts its
  // content there; still locked, so nobody else relies on it yet.
  bool keep_created = false;
  struct Cleanup {
    const bool& created;
    const bool& keep;
    const std::string& target;
    ~Cleanup() {
      if (created && !keep) unlink(target.c_str());
    }
  } cleanup{created, keep_created, target};

  std::string current;
  if (!created) {
    current = ReadBounded(
        static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)), max_size,
        [&](char* buffer, size_t size) {
          for (;;) {
            const ssize_t r = read(file.get(), buffer, size);
            if (r >= 0) return static_cast<size_t>(r);
            if (errno != EINTR) ThrowOpen(full_path, errno);
          }
        },
        full_path);
  }
  std::string bytes;
  const ComposeResult result = compose(created ? nullptr : &current, &bytes);
  if (result == ComposeResult::kKeep) return;
  if (result == ComposeResult::kDelete) {
    if (!created) unlink(target.c_str());
    return;
  }
  const std::string dir = FolderOf(target);
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string_view piece = bytes;
  const std::string temp = WriteTempFile(dir, base, Pieces(&piece, 1), &st, full_path);
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    ThrowCreate(full_path, err);
  }
  keep_created = true;
  SyncFolder(dir, full_path);
  // file closes here, which releases the lock on the replaced file.
}

}  // namespace formkeeper::platform
