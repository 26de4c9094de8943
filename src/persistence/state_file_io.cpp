// The state file on disk: file names, the code page and its conversions
// (glibc iconv), loading, and a crash-safe save. A save never truncates the
// file in place: the new bytes go to a temporary file in the same folder that
// is flushed and renamed over the old one, so the file always holds a whole
// old or a whole new content. An advisory flock keeps two instances from
// replacing the file under each other.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>

#include "state_file.h"

namespace formkeeper {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// ---------------------------------------------------------------------------
// Errors.

// The system's message for err, without the trailing blanks, line breaks and
// full stops some messages carry, so it reads well after our own full stop.
std::string SystemMessage(int err) {
  char buf[256];
  // The GNU strerror_r returns the message, not necessarily in buf.
  std::string msg = strerror_r(err, buf, sizeof buf);
  while (!msg.empty() && (msg.back() == ' ' || msg.back() == '\t' || msg.back() == '\r' ||
                          msg.back() == '\n' || msg.back() == '.')) {
    msg.pop_back();
  }
  return msg;
}

std::string Message(const char* what, const std::string& full_path, int err) {
  return std::string(what) + " \"" + full_path + "\". " + SystemMessage(err);
}

[[noreturn]] void ThrowOpen(const std::string& full_path, int err) {
  throw FileOpenError(Message("Cannot open file", full_path, err));
}
[[noreturn]] void ThrowCreate(const std::string& full_path, int err) {
  throw FileCreateError(Message("Cannot create file", full_path, err));
}
[[noreturn]] void ThrowWrite(const std::string& full_path, int err) {
  throw FileWriteError(Message("Cannot write file", full_path, err));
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

// ---------------------------------------------------------------------------
// Code pages.

}  // namespace

// "UTF-8", "utf8", "UTF_8" all name UTF-8.
bool IsUtf8CodePage(const std::string& code_page) {
  std::string name;
  for (char c : code_page) {
    if (c == '-' || c == '_') continue;
    name.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name == "UTF8";
}

namespace {

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Whether the whole input converts, without keeping the output: memory
  // stays bounded however large the input.
  bool Accepts(std::string_view in) {
    char buf[16384];
    char* in_ptr = const_cast<char*>(in.data());
    size_t in_left = in.size();
    while (in_left > 0) {
      char* out_ptr = buf;
      size_t out_left = sizeof buf;
      if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1)) break;
      if (errno != E2BIG) return false;
    }
    return true;
  }

  // Converts in into *out. At an input sequence the converter rejects
  // (invalid, incomplete at the end, or not representable) replacement is
  // written and skip(rest) bytes of the rest of the input are passed over.
  void Run(std::string_view in, std::string_view replacement,
           const std::function<size_t(std::string_view)>& skip, std::string* out) {
    out->assign(in.size() + in.size() / 2 + 16, '\0');
    size_t used = 0;
    // iconv's interface is not const-correct; it never writes the input.
    char* in_ptr = const_cast<char*>(in.data());
    size_t in_left = in.size();
    while (in_left > 0) {
      char* out_ptr = out->data() + used;
      size_t out_left = out->size() - used;
      const size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int err = errno;
      used = static_cast<size_t>(out_ptr - out->data());
      if (rc != static_cast<size_t>(-1)) break;
      if (err == E2BIG) {
        out->resize(out->size() * 2 + 16);
        continue;
      }
      // EILSEQ, EINVAL (incomplete at the end) or anything unexpected.
      out->resize(used);
      out->append(replacement);
      used = out->size();
      out->resize(used + in_left + 16);
      const size_t n = std::min(std::max<size_t>(skip({in_ptr, in_left}), 1), in_left);
      in_ptr += n;
      in_left -= n;
    }
    // Let a stateful code page return to its initial state.
    for (;;) {
      char* out_ptr = out->data() + used;
      size_t out_left = out->size() - used;
      const size_t rc = iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
      used = static_cast<size_t>(out_ptr - out->data());
      if (rc == static_cast<size_t>(-1) && errno == E2BIG) {
        out->resize(out->size() * 2 + 16);
        continue;
      }
      break;
    }
    out->resize(used);
  }

 private:
  iconv_t cd_;
};

size_t SkipOne(std::string_view) { return 1; }
size_t SkipUtf16Unit(std::string_view) { return 2; }
size_t SkipUtf32Unit(std::string_view) { return 4; }

// The length of the UTF-8 character starting the text, by its lead byte; 1 for
// a byte that cannot lead one, so a bad byte costs one "?".
size_t SkipUtf8Char(std::string_view rest) {
  const auto b = static_cast<unsigned char>(rest[0]);
  size_t len = 1;
  if (b >= 0xC2 && b <= 0xDF) len = 2;
  if (b >= 0xE0 && b <= 0xEF) len = 3;
  if (b >= 0xF0 && b <= 0xF4) len = 4;
  for (size_t k = 1; k < len; ++k) {
    if (k >= rest.size() || (static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80) return k;
  }
  return len;
}

// Whether bytes are valid UTF-8. glibc's UTF-8 decoder lets code points
// above U+10FFFF through, its UTF-32 encoder does not; the detour catches
// those along with bad, overlong, surrogate and cut-off sequences.
bool IsValidUtf8(std::string_view bytes) {
  // Most state files are plain ASCII, which is valid UTF-8: pass over that
  // prefix eight bytes at a time, and let iconv judge only what follows.
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return true;
  Converter conv("UTF-32LE", "UTF-8");
  return conv.ok() && conv.Accepts(bytes.substr(i));
}

// UTF-8 that may hold bad sequences, each bad byte becoming U+FFFD. Valid
// input needs no copy: the result is then bytes itself.
std::string_view RepairUtf8(std::string_view bytes, std::string* storage) {
  if (IsValidUtf8(bytes)) return bytes;
  Converter to_wide("UTF-32LE", "UTF-8");
  Converter to_utf8("UTF-8", "UTF-32LE");
  if (!to_wide.ok() || !to_utf8.ok()) return bytes;
  std::string wide;
  to_wide.Run(bytes, std::string_view("\xFD\xFF\0\0", 4), SkipOne, &wide);
  to_utf8.Run(wide, kReplacementChar, SkipUtf32Unit, storage);
  return *storage;
}

// Decodes leniently, replacing what cannot be read by U+FFFD; unit is the
// size of the smallest piece to pass over (2 for UTF-16).
std::string_view DecodeLenient(std::string_view bytes, const std::string& from, size_t unit,
                               std::string* storage) {
  if (IsUtf8CodePage(from)) return RepairUtf8(bytes, storage);
  Converter conv("UTF-8", from);
  // An unknown code page: read the bytes as UTF-8 rather than lose them.
  if (!conv.ok()) return RepairUtf8(bytes, storage);
  conv.Run(bytes, kReplacementChar, unit == 2 ? SkipUtf16Unit : SkipOne, storage);
  return *storage;
}

// ---------------------------------------------------------------------------
// Files.

// Every byte of bytes to fd; partial writes and interrupted calls continue.
// Returns 0 or the errno of the failed write.
// The bytes of a file, in pieces written one after the other.
using Pieces = std::span<const std::string_view>;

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

}  // namespace

// ---------------------------------------------------------------------------
// Files and code pages.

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
  struct stat st {};
  return stat(fn.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteStateFile(const std::string& fn) {
  // The outcome is deliberately ignored: a missing or undeletable file is no
  // error for the caller.
  unlink(fn.c_str());
}

const std::string& DefaultCodePage() {
  static const std::string code_page = [] {
    // The user's locale as the environment names it, without touching the
    // program's global locale.
    const locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return std::string("UTF-8");  // bad LANG
    std::string name = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    // Plain C/POSIX reports ASCII, which would turn every other character a
    // user typed into "?".
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") {
      return std::string("UTF-8");
    }
    return name;
  }();
  return code_page;
}

std::string_view DecodeStateTextView(std::string_view bytes, const std::string& code_page,
                                     std::string* storage) {
  if (bytes.substr(0, 3) == kUtf8Bom) {
    bytes.remove_prefix(3);
    // Strict: one bad sequence and the whole text is dropped.
    return IsValidUtf8(bytes) ? bytes : std::string_view();
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    bytes.remove_prefix(2);
    return DecodeLenient(bytes.substr(0, bytes.size() & ~size_t{1}), "UTF-16LE", 2, storage);
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    bytes.remove_prefix(2);
    return DecodeLenient(bytes.substr(0, bytes.size() & ~size_t{1}), "UTF-16BE", 2, storage);
  }
  return DecodeLenient(bytes, code_page, 1, storage);
}

std::string DecodeStateText(std::string_view bytes, const std::string& code_page) {
  std::string storage;
  const std::string_view text = DecodeStateTextView(bytes, code_page, &storage);
  if (text.data() == storage.data()) return storage;
  return std::string(text);
}

std::string EncodeStateText(std::string_view text, const std::string& code_page) {
  std::string bytes;
  if (!IsUtf8CodePage(code_page)) {
    Converter conv(code_page + "//TRANSLIT", "UTF-8");
    if (conv.ok()) {
      conv.Run(text, "?", SkipUtf8Char, &bytes);
      return bytes;
    }
    // An unknown code page: write UTF-8 with its mark, which any reader
    // decodes whatever its own code page.
  }
  // In memory the text is UTF-8 already.
  bytes.reserve(kUtf8Bom.size() + text.size());
  bytes.append(kUtf8Bom);
  bytes.append(text);
  return bytes;
}

// ---------------------------------------------------------------------------
// The entry list on disk.

void EntryList::LoadFromFile(const std::string& fn, const std::string& code_page) {
  // O_NONBLOCK: a FIFO without a writer must not hang the caller.
  Fd fd(open(fn.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) ThrowOpen(ExpandFileName(fn), errno);
  // A saver replaces the file by a rename, so even without the shared lock
  // (another instance is saving) this descriptor reads one whole version.
  flock(fd.get(), LOCK_SH | LOCK_NB);

  // Read straight into the buffer the entry list keeps: no copy on the way.
  std::string bytes;
  struct stat st {};
  size_t chunk = 65536;
  if (fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    chunk = static_cast<size_t>(st.st_size) + 1;  // + 1 sees the end at once
  }
  size_t used = 0;
  for (;;) {
    if (bytes.size() - used < chunk) bytes.resize(used + chunk);
    const ssize_t r = read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowOpen(ExpandFileName(fn), errno);  // a folder, an I/O error
    }
    if (r == 0) break;
    used += static_cast<size_t>(r);
  }
  bytes.resize(used);
  fd.Reset();  // releases the lock before the decoding work
  LoadFromOwnedBytes(std::move(bytes), code_page);
}

void EntryList::SaveToFile(const std::string& fn, const std::string& code_page) const {
  const std::string full_path = ExpandFileName(fn);
  // UTF-8 text kept as it is written goes out without a copy.
  std::string converted;
  std::string_view pieces[2];
  if (canonical_ && IsUtf8CodePage(code_page)) {
    pieces[0] = kUtf8Bom;
    pieces[1] = text_;
  } else {
    converted = ToBytes(code_page);
    pieces[0] = converted;
  }
  const Pieces bytes(pieces);

  // A link is followed: the file it points to is replaced, the link stays.
  std::string target = full_path;
  struct stat link_st {};
  if (lstat(full_path.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    if (char* real = realpath(full_path.c_str(), nullptr)) {
      target = real;
      free(real);
    }
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  // The existing file, opened for writing but never written through: the
  // open proves it may be replaced (a read-only file fails here, and is not
  // bypassed by the rename), and its descriptor carries the exclusive lock
  // until the new file is in place.
  Fd old;
  struct stat old_st {};
  bool existed = false;
  for (int attempt = 0;; ++attempt) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int open_err = errno;
    old.Reset(fd);
    if (!old.valid()) {
      if (open_err == ENOENT) break;  // a new file
      ThrowCreate(full_path, open_err);
    }
    if (flock(old.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ThrowCreate(full_path, EWOULDBLOCK);  // another instance is saving or loading
    }
    // Other flock errors (a file system without locks) leave us unlocked but
    // still safe: the rename keeps the file whole.
    if (fstat(old.get(), &old_st) != 0) ThrowCreate(full_path, errno);
    if (!S_ISREG(old_st.st_mode)) ThrowCreate(full_path, EINVAL);  // a device, a FIFO
    struct stat now {};
    if (stat(target.c_str(), &now) == 0 && now.st_dev == old_st.st_dev &&
        now.st_ino == old_st.st_ino) {
      existed = true;
      break;
    }
    // Replaced between our open and our lock by another saver: once more.
    if (attempt >= 1) ThrowCreate(full_path, EWOULDBLOCK);
  }

  const std::string temp = WriteTempFile(dir, base, bytes, existed ? &old_st : nullptr, full_path);
  if (rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(temp.c_str());
    ThrowCreate(full_path, err);
  }
  // No fsync of the folder: the content is on disk before the rename, so a
  // power cut leaves either the old or the new file whole, never a torn one.
  // old closes here, which releases the lock on the replaced file.
}

}  // namespace formkeeper
