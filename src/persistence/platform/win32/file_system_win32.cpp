// SPDX-License-Identifier: MIT
// Files on Windows: full paths, existence, deletion, reading, and a crash-safe
// save, all through the wide-character calls so that any folder name works.
// A save never truncates the file in place: the new bytes go to a temporary
// file in the same folder that is flushed and moved over the old one, so the
// file always holds a whole old or a whole new content. Instances exclude
// each other by the system's sharing rules: a load opens the file shared for
// reading only, a save holds the old file open without sharing until its new
// content is ready.
#include <windows.h>
// The library's own names, not the system's macros for its ...W calls.
#undef DeleteFile
#undef ReplaceFile

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bounded_read.h"
#include "platform/file_errors.h"
#include "platform/platform.h"
#include "platform/win32/wide_text.h"

namespace formkeeper::platform {

namespace {

using win32::Narrow;
using win32::Widen;

// The system's message for err, in the user's language.
std::string SystemMessage(DWORD err) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string message;
  if (n > 0 && buffer != nullptr) message = Narrow(std::wstring_view(buffer, n));
  if (buffer != nullptr) LocalFree(buffer);
  if (message.empty()) message = "System error " + std::to_string(err);
  return message;
}

[[noreturn]] void ThrowOpen(const std::string& full_path, DWORD err) {
  ThrowOpenError(full_path, SystemMessage(err));
}
[[noreturn]] void ThrowCreate(const std::string& full_path, DWORD err) {
  ThrowCreateError(full_path, SystemMessage(err));
}
[[noreturn]] void ThrowWrite(const std::string& full_path, DWORD err) {
  ThrowWriteError(full_path, SystemMessage(err));
}

// A file handle closed on every path out.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(); }

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(h_);
    h_ = h;
  }
  // Closes now and reports the outcome: ERROR_SUCCESS or the error.
  DWORD Close() {
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) ? ERROR_SUCCESS : GetLastError();
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

// ---------------------------------------------------------------------------
// Files.

// The bytes of a file, in pieces written one after the other.
using Pieces = std::span<const std::string_view>;

// Every byte of bytes to file. Returns ERROR_SUCCESS or the error of the
// failed write.
DWORD WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = static_cast<DWORD>(std::min<size_t>(bytes.size(), size_t{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), n, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;  // no progress: the device takes no more
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

// A name in folder (ending in a separator) for a temporary copy of base:
// ".<base>.XXXXXX". The caller creates it exclusively and retries on a clash.
std::wstring TempName(const std::wstring& folder, const std::wstring& base) {
  static constexpr wchar_t kChars[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  uint64_t x = static_cast<uint64_t>(now.QuadPart) ^
               (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^ (++counter << 20);
  std::wstring name = folder + L"." + base + L".";
  for (int k = 0; k < 6; ++k) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    name += kChars[(x >> 33) % (std::size(kChars) - 1)];
  }
  return name;
}

constexpr int kTempNameTries = 100;

// Attributes of the old file the new one takes over (read-only never gets
// here).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Creates a temporary file in folder holding bytes, flushed to disk and
// closed, and returns its name. Throws FileCreateError when no file can be
// created in folder and FileWriteError when writing fails; then no temporary
// file remains.
std::wstring WriteTempFile(const std::wstring& folder, const std::wstring& base, Pieces bytes,
                           DWORD attributes, const std::string& full_path) {
  for (int i = 0; i < kTempNameTries; ++i) {
    std::wstring name = TempName(folder, base);
    Handle temp(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!temp.valid()) {
      const DWORD err = GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) continue;
      ThrowCreate(full_path, err);
    }
    DWORD err = ERROR_SUCCESS;
    for (const std::string_view piece : bytes) {
      if ((err = WriteAll(temp.get(), piece)) != ERROR_SUCCESS) break;
    }
    // A full disk or an I/O error may show only here.
    if (err == ERROR_SUCCESS && !FlushFileBuffers(temp.get())) err = GetLastError();
    if (const DWORD close_err = temp.Close(); err == ERROR_SUCCESS) err = close_err;
    if (err != ERROR_SUCCESS) {
      DeleteFileW(name.c_str());
      ThrowWrite(full_path, err);
    }
    return name;
  }
  ThrowCreate(full_path, ERROR_FILE_EXISTS);
}

// The time left to wait for another instance's hold on a file: short
// sleeps, from 1 ms growing to 20 ms, until the deadline. A wait of 0 never
// sleeps.
class LockWait {
 public:
  explicit LockWait(int wait_ms) : deadline_(GetTickCount64() + static_cast<ULONGLONG>(wait_ms)) {}
  // Sleeps one step and returns true, or returns false when the time is up.
  bool Sleep() {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline_) return false;
    ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(step_, deadline_ - now)));
    step_ = std::min<DWORD>(step_ * 2, 20);
    return true;
  }

 private:
  ULONGLONG deadline_;
  DWORD step_ = 1;
};

std::string ReadThrough(HANDLE file, uint64_t max_size, const std::string& full_path);

// The path of the file an open handle refers to (the target of a link), or
// empty when the system cannot tell.
std::wstring FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n);
  }
}

}  // namespace

std::string ExpandFileName(const std::string& fn) {
  const std::wstring name = Widen(fn);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return fn;  // no full path for it (an empty name): keep the name as given
    if (n < full.size()) {
      full.resize(n);
      return Narrow(full);
    }
    full.resize(n);  // n counts the terminating NUL
  }
}

bool FileExists(const std::string& fn) {
  const std::wstring name = Widen(fn);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  // A link: what it points to counts.
  Handle file(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return file.valid() && GetFileInformationByHandle(file.get(), &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void DeleteFile(const std::string& fn) {
  // What a save may replace, and only that, may go: the file a link points
  // to (the link stays, as it does when saving), not a read-only file, one
  // another program holds open (no sharing asked for), or anything but a
  // disk file. The outcome is deliberately ignored: a file that is not there
  // or must stay is no error for the caller.
  Handle file(CreateFileW(Widen(fn).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return;
  }
  // The file goes when its handle closes, right after this.
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition);
}

std::string ReadFile(const std::string& fn, uint64_t max_size) { return ReadFile(fn, max_size, 0); }

std::string ReadFile(const std::string& fn, uint64_t max_size, int wait_ms) {
  // Shared for reading only: other readers may open the file meanwhile, a
  // writer (or another instance's save) may not, and one already writing
  // makes this open fail, or wait for it.
  LockWait wait(wait_ms);
  Handle file;
  for (;;) {
    file.Reset(CreateFileW(Widen(fn).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.valid()) break;
    const DWORD err = GetLastError();
    if (err == ERROR_SHARING_VIOLATION && wait.Sleep()) continue;
    ThrowOpen(ExpandFileName(fn), err);  // a folder gives "access denied"
  }
  const std::string full_path = ExpandFileName(fn);
  return ReadThrough(file.get(), max_size, full_path);
}

namespace {

// The rest of an open file's bytes, at most max_size (see ReadBounded).
std::string ReadThrough(HANDLE file, uint64_t max_size, const std::string& full_path) {
  uint64_t expected = 0;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    expected = static_cast<uint64_t>(size.QuadPart);
  }
  return ReadBounded(
      expected, max_size,
      [&](char* buffer, size_t want) -> size_t {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, static_cast<DWORD>(std::min<size_t>(want, size_t{1} << 30)),
                        &got, nullptr)) {
          const DWORD err = GetLastError();
          if (err == ERROR_BROKEN_PIPE) return 0;  // a pipe whose writer is gone: the end
          ThrowOpen(full_path, err);
        }
        return got;
      },
      full_path);
}

}  // namespace

void ReplaceFile(const std::string& fn, Pieces bytes) {
  const std::string full_path = ExpandFileName(fn);
  std::wstring target = Widen(full_path);

  // The existing file, opened for writing but never written through, without
  // sharing: the open fails while another instance reads or saves it, and
  // no other program can open it until the new content is ready. A folder
  // fails here too ("access denied").
  Handle old(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD attributes = 0;
  if (!old.valid()) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) ThrowCreate(full_path, err);  // also a missing folder
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(old.get(), &info)) ThrowCreate(full_path, GetLastError());
    // A read-only file is not replaced, even where the system let it be
    // opened for writing (a privileged user) or would let it be renamed over.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      ThrowCreate(full_path, ERROR_ACCESS_DENIED);
    }
    if (GetFileType(old.get()) != FILE_TYPE_DISK) ThrowCreate(full_path, ERROR_ACCESS_DENIED);
    attributes = info.dwFileAttributes & kKeptAttributes;
    // A link is followed: the file it points to is replaced, the link stays.
    const DWORD link = GetFileAttributesW(target.c_str());
    if (link != INVALID_FILE_ATTRIBUTES && (link & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      if (std::wstring real = FinalPath(old.get()); !real.empty()) target = std::move(real);
    }
  }

  const size_t cut = target.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
  const std::wstring base = cut == std::wstring::npos ? target : target.substr(cut + 1);
  const std::wstring temp = WriteTempFile(folder, base, bytes, attributes, full_path);

  // The old file must be closed for the move to replace it; from here on
  // another program that opens it first makes the move fail, which leaves
  // the old file as it was.
  old.Reset();
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    DeleteFileW(temp.c_str());
    ThrowCreate(full_path, err);
  }
}

void ReplaceFileComposed(const std::string& fn, int wait_ms, uint64_t max_size,
                         const ComposeFn& compose) {
  const std::string full_path = ExpandFileName(fn);
  std::wstring target = Widen(full_path);

  // The existing file, opened for reading and writing without sharing, so
  // that no other instance reads or saves it meanwhile; while another holds
  // it, the open is tried again until the wait is over. A missing file is
  // created new, the same way, so that two savers of a new file take turns.
  LockWait wait(wait_ms);
  Handle old;
  bool created = false;
  for (;;) {
    old.Reset(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (old.valid()) break;
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) {
      old.Reset(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
      if (old.valid()) {
        created = true;
        break;
      }
      err = GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) continue;
    }
    if (err == ERROR_SHARING_VIOLATION && wait.Sleep()) continue;
    ThrowCreate(full_path, err);  // also a missing folder
  }
  // The empty file made for this save goes again unless the save moves its
  // content there.
  const std::wstring created_name = target;
  bool keep_created = false;
  struct Cleanup {
    Handle& old;
    const bool& created;
    const bool& keep;
    const std::wstring& name;
    ~Cleanup() {
      if (!created || keep) return;
      old.Reset();
      DeleteFileW(name.c_str());
    }
  } cleanup{old, created, keep_created, created_name};

  DWORD attributes = 0;
  if (!created) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(old.get(), &info)) ThrowCreate(full_path, GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      ThrowCreate(full_path, ERROR_ACCESS_DENIED);
    }
    if (GetFileType(old.get()) != FILE_TYPE_DISK) ThrowCreate(full_path, ERROR_ACCESS_DENIED);
    attributes = info.dwFileAttributes & kKeptAttributes;
    const DWORD link = GetFileAttributesW(target.c_str());
    if (link != INVALID_FILE_ATTRIBUTES && (link & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      if (std::wstring real = FinalPath(old.get()); !real.empty()) target = std::move(real);
    }
  }
  std::string current;
  if (!created) current = ReadThrough(old.get(), max_size, full_path);
  std::string bytes;
  const ComposeResult result = compose(created ? nullptr : &current, &bytes);
  if (result == ComposeResult::kKeep) return;
  if (result == ComposeResult::kDelete) {
    // DeleteFile's own rules (and its own handle, asking for delete access,
    // which this one has not).
    if (!created) {
      old.Reset();
      DeleteFile(fn);
    }
    return;
  }

  const size_t cut = target.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
  const std::wstring base = cut == std::wstring::npos ? target : target.substr(cut + 1);
  const std::string_view piece = bytes;
  const std::wstring temp = WriteTempFile(folder, base, Pieces(&piece, 1), attributes, full_path);
  // As in ReplaceFile, the file must be closed for the move to replace it.
  old.Reset();
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    DeleteFileW(temp.c_str());
    ThrowCreate(full_path, err);
  }
  keep_created = true;
}

}  // namespace formkeeper::platform
