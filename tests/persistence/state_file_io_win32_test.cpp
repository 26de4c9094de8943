// SPDX-License-Identifier: MIT
// Tests of the state file on disk on Windows: full paths as the system gives
// them, wide file names, the bytes a save writes, the errors of load and save
// with their exact texts (the system's message in the user's language,
// trimmed), and the faults that can be forced here: a read-only file, the
// file held open by another process, a folder in which no file can be
// created. Every failure must leave the previous file byte for byte and no
// temporary file in the folder. Runs under code page 950 and 1252, so the
// messages come in Chinese and in English.
#include <windows.h>
// The library's names, not the system's macros for its ...W calls.
#undef DeleteFile
#undef ReplaceFile

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formkeeper/entry_list.h"
#include "platform/file_errors.h"
#include "platform/platform.h"
#include "platform/win32/wide_text.h"
#include "test_support.h"

namespace formkeeper {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using platform::win32::Narrow;
using platform::win32::Widen;
using test::MessageOf;

EntryList ListOf(const Lines& lines) {
  EntryList list;
  for (const std::string& line : lines) list.Append(line);
  return list;
}

// The system's message for err as the errors end in it.
std::string SystemText(DWORD err) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::string text = n > 0 ? Narrow(std::wstring_view(buffer, n)) : "";
  LocalFree(buffer);
  return platform::TrimSystemMessage(text);
}

std::string OpenError(const std::string& path, DWORD err) {
  return "Cannot open file \"" + path + "\". " + SystemText(err);
}
std::string CreateError(const std::string& path, DWORD err) {
  return "Cannot create file \"" + path + "\". " + SystemText(err);
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

// A fresh folder per test, removed afterwards whatever its attributes.
class StateFileIoTest : public testing::Test {
 protected:
  std::vector<std::string> FolderEntries() const { return folder_.Entries(); }

  test::TempFolder folder_{"state_file_io"};
  const std::string dir_ = folder_.Path().string();
  const std::string path_ = folder_.File("WXYZ.TXT");
  const std::string previous_ = "OLD=1\r\n";
};

// The current folder for the time of a test.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// ---------------------------------------------------------------------------
// Names.

TEST_F(StateFileIoTest, ExpandFileNameGivesTheSystemsFullPath) {
  ASSERT_EQ(dir_[1], ':') << dir_;
  const std::string drive = dir_.substr(0, 2);
  const std::string parent = folder_.Path().parent_path().string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"WXYZ.TXT", dir_ + "\\WXYZ.TXT"}, {".\\WXYZ.TXT", dir_ + "\\WXYZ.TXT"},
      {"a/./b/.", dir_ + "\\a\\b"},  // backslashes, no "." segments
      {"..\\a", parent + "\\a"},     // ".." resolved by the name, as Windows does
      {"\\x\\y", drive + "\\x\\y"},  // rooted: on the current drive
      {"C:/x//y", "C:\\x\\y"},
  };
  CurrentFolder in(folder_.Path());
  for (const auto& [fn, full] : cases) {
    SCOPED_TRACE(fn);
    EXPECT_EQ(platform::ExpandFileName(fn), full);
  }
}

TEST_F(StateFileIoTest, FileExistsOnlyForFiles) {
  test::WriteBytes(path_, previous_);
  ASSERT_TRUE(CreateDirectoryW(Widen(dir_ + "\\folder").c_str(), nullptr));
  EXPECT_TRUE(platform::FileExists(path_));
  EXPECT_FALSE(platform::FileExists(dir_ + "\\folder"));
  EXPECT_FALSE(platform::FileExists(dir_ + "\\missing"));
  EXPECT_FALSE(platform::FileExists(dir_ + "\\missing\\x"));

  platform::DeleteFile(path_);
  EXPECT_FALSE(platform::FileExists(path_));
  platform::DeleteFile(path_);              // missing: no error
  platform::DeleteFile(dir_ + "\\folder");  // not deletable as a file: no error
  EXPECT_TRUE(fs::is_directory(dir_ + "\\folder"));
}

// Every call takes the name as UTF-8 and passes it to the system as UTF-16:
// a folder name outside the ANSI code page (Chinese under 1252, accents
// under 950) works, and appears in the errors as it is.
TEST_F(StateFileIoTest, FolderNamesOutsideTheAnsiCodePageWork) {
  const std::string folder = dir_ + "\\\xE6\x95\xB8\xE9\x87\x8F caf\xC3\xA9";
  ASSERT_TRUE(CreateDirectoryW(Widen(folder).c_str(), nullptr)) << GetLastError();
  const std::string path = folder + "\\WXYZ.TXT";

  ListOf({"A=1"}).SaveToFile(path);
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_NE(Attributes(path), INVALID_FILE_ATTRIBUTES);
  EntryList back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Lines(), Lines{"A=1"});
  {
    CurrentFolder in(fs::path(Widen(folder)));
    EXPECT_EQ(platform::ExpandFileName("WXYZ.TXT"), path);
  }
  EXPECT_EQ(MessageOf<FileOpenError>([&] { EntryList().LoadFromFile(folder + "\\missing"); }),
            OpenError(folder + "\\missing", ERROR_FILE_NOT_FOUND));
  platform::DeleteFile(path);
  EXPECT_FALSE(platform::FileExists(path));
}

// ---------------------------------------------------------------------------
// Saving and loading.

TEST_F(StateFileIoTest, SaveReplacesTheFileAndLeavesNothingElse) {
  test::WriteBytes(path_, previous_);
  const EntryList list = ListOf({"EDIT1=\"Hello, world\"", "LISTBOX1=;-1", "EDIT2=a=b"});
  list.SaveToFile(path_);
  const std::string first = test::ReadBytes(path_);
  EXPECT_EQ(first, EncodeStateText("EDIT1=\"Hello, world\"\r\nLISTBOX1=;-1\r\nEDIT2=a=b\r\n",
                                   DefaultCodePage()));
  list.SaveToFile(path_);
  EXPECT_EQ(test::ReadBytes(path_), first);
  EXPECT_EQ(FolderEntries(), Lines{"WXYZ.TXT"});

  EntryList back = ListOf({"STALE=1"});
  back.LoadFromFile(path_);
  EXPECT_EQ(back.Lines(), list.Lines());
}

// The new file takes over the old one's attributes (hidden, archive), as a
// file saved in place would keep them.
TEST_F(StateFileIoTest, SaveKeepsTheAttributesOfTheFile) {
  test::WriteBytes(path_, previous_);
  const DWORD wanted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(Widen(path_).c_str(), wanted));
  if ((Attributes(path_) & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  }
  ListOf({"NEW=1"}).SaveToFile(path_);
  EXPECT_EQ(Attributes(path_) & wanted, wanted);
  EXPECT_EQ(test::ReadBytes(path_), EncodeStateText("NEW=1\r\n", DefaultCodePage()));
}

TEST_F(StateFileIoTest, RelativeNameUsesCurrentFolderAndFullPathInErrors) {
  std::string message;
  {
    CurrentFolder in(folder_.Path());
    message = MessageOf<FileOpenError>([] { EntryList().LoadFromFile("WXYZ.TXT"); });
    ListOf({"A=1"}).SaveToFile(".\\WXYZ.TXT");
  }
  EXPECT_EQ(message, OpenError(path_, ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(test::ReadBytes(path_), EncodeStateText("A=1\r\n", DefaultCodePage()));
}

TEST_F(StateFileIoTest, LoadErrorsNameTheFileAndKeepTheList) {
  ASSERT_TRUE(CreateDirectoryW(Widen(dir_ + "\\folder").c_str(), nullptr));
  const std::vector<std::pair<std::string, DWORD>> cases = {
      {dir_ + "\\missing", ERROR_FILE_NOT_FOUND},
      {dir_ + "\\folder", ERROR_ACCESS_DENIED},
      {dir_ + "\\missing\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& [fn, err] : cases) {
    SCOPED_TRACE(fn);
    EntryList list = ListOf({"KEEP=1"});
    EXPECT_EQ(MessageOf<FileOpenError>([&] { list.LoadFromFile(fn); }), OpenError(fn, err));
    EXPECT_EQ(list.Lines(), Lines{"KEEP=1"});
  }
}

TEST_F(StateFileIoTest, SaveErrorsNameTheFileAndLeaveNothingBehind) {
  ASSERT_TRUE(CreateDirectoryW(Widen(dir_ + "\\folder").c_str(), nullptr));
  const std::vector<std::pair<std::string, DWORD>> cases = {
      {dir_ + "\\folder", ERROR_ACCESS_DENIED},
      {dir_ + "\\missing\\x", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& [fn, err] : cases) {
    SCOPED_TRACE(fn);
    EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"A=1"}).SaveToFile(fn); }),
              CreateError(fn, err));
  }
  EXPECT_EQ(FolderEntries(), Lines{"folder"});
  EXPECT_TRUE(fs::is_empty(dir_ + "\\folder"));
}

// ---------------------------------------------------------------------------
// Faults.

// A read-only file is not replaced, although the folder would let a new
// file be moved over it (and wine, run as root, would even let it be opened
// for writing).
TEST_F(StateFileIoTest, ReadOnlyFileIsNotReplaced) {
  test::WriteBytes(path_, previous_);
  ASSERT_TRUE(SetFileAttributesW(Widen(path_).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); }),
            CreateError(path_, ERROR_ACCESS_DENIED));
  EXPECT_EQ(test::ReadBytes(path_), previous_);
  EXPECT_NE(Attributes(path_) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(FolderEntries(), Lines{"WXYZ.TXT"});

  EntryList list;
  list.LoadFromFile(path_);  // reading it is fine
  EXPECT_EQ(list.Lines(), Lines{"OLD=1"});
}

// Another process holding a file open, as file_holder.exe (built beside this
// test) does it, until this object goes.
class OtherProcessHolding {
 public:
  OtherProcessHolding(const std::string& path, const wchar_t* mode) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring exe =
        (fs::path(std::wstring(self, n)).parent_path() / L"file_holder.exe").wstring();

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    if (!CreatePipe(&child_in, &input_, &inheritable, 0) ||
        !CreatePipe(&output_, &child_out, &inheritable, 0)) {
      status_ = "no pipe: error " + std::to_string(GetLastError());
      return;
    }
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_out;
    std::wstring command = L"\"" + exe + L"\" \"" + Widen(path) + L"\" " + mode;
    const bool started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_);
    const DWORD err = GetLastError();
    CloseHandle(child_in);
    CloseHandle(child_out);
    if (!started) {
      status_ = "cannot start " + Narrow(exe) + ": error " + std::to_string(err);
      return;
    }
    // Its first line says whether it holds the file.
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(output_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
      if (c != '\r') status_ += c;
    }
  }

  ~OtherProcessHolding() {
    if (input_ != nullptr) CloseHandle(input_);  // its standard input ends: it lets go
    if (output_ != nullptr) CloseHandle(output_);
    if (process_.hProcess != nullptr) {
      WaitForSingleObject(process_.hProcess, 30000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  OtherProcessHolding(const OtherProcessHolding&) = delete;
  OtherProcessHolding& operator=(const OtherProcessHolding&) = delete;

  // "held" once the other process has the file open.
  const std::string& Status() const { return status_; }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  PROCESS_INFORMATION process_{};
  std::string status_;
};

// The system's sharing rules keep instances apart: a save fails while any
// other process has the file open (the load of another instance included),
// and a load fails while another process writes it (a save of another
// instance included). The old file stays as it was; once the other process
// lets go, the save goes through.
TEST_F(StateFileIoTest, FileHeldByAnotherProcess) {
  struct Case {
    const wchar_t* mode;
    const char* what;
    bool load_fails;
  };
  const Case cases[] = {
      {L"read", "another instance loading", false},
      {L"exclusive", "another instance saving", true},
      {L"write-shared", "another program writing, sharing read and write", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(path_, previous_);
    {
      OtherProcessHolding other(path_, c.mode);
      ASSERT_EQ(other.Status(), "held");
      EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); }),
                CreateError(path_, ERROR_SHARING_VIOLATION));
      EntryList list = ListOf({"KEEP=1"});
      if (c.load_fails) {
        EXPECT_EQ(MessageOf<FileOpenError>([&] { list.LoadFromFile(path_); }),
                  OpenError(path_, ERROR_SHARING_VIOLATION));
        EXPECT_EQ(list.Lines(), Lines{"KEEP=1"});
      } else {
        list.LoadFromFile(path_);
        EXPECT_EQ(list.Lines(), Lines{"OLD=1"});
      }
    }
    EXPECT_EQ(test::ReadBytes(path_), previous_);
    EXPECT_EQ(FolderEntries(), Lines{"WXYZ.TXT"});
    ListOf({"NEW=1"}).SaveToFile(path_);
    EXPECT_EQ(test::ReadBytes(path_), EncodeStateText("NEW=1\r\n", DefaultCodePage()));
  }
}

// A save with nothing to write deletes the state file, but only where a save
// could have replaced it: a read-only file and a file another process holds
// open stay, and deleting never fails.
TEST_F(StateFileIoTest, DeletingFollowsTheRulesOfSaving) {
  test::WriteBytes(path_, previous_);
  ASSERT_TRUE(SetFileAttributesW(Widen(path_).c_str(), FILE_ATTRIBUTE_READONLY));
  platform::DeleteFile(path_);
  EXPECT_EQ(test::ReadBytes(path_), previous_) << "read-only";
  ASSERT_TRUE(SetFileAttributesW(Widen(path_).c_str(), FILE_ATTRIBUTE_NORMAL));
  {
    OtherProcessHolding other(path_, L"read");
    ASSERT_EQ(other.Status(), "held");
    platform::DeleteFile(path_);
    EXPECT_EQ(test::ReadBytes(path_), previous_) << "held by another process";
  }
  platform::DeleteFile(path_);
  EXPECT_TRUE(FolderEntries().empty()) << "a file no one holds goes";
  platform::DeleteFile(path_);  // nothing there: no error either
}

// A folder in which no file can be created. Windows has no switch for that
// which holds for every user (its read-only attribute on a folder does not
// stop creating files, and an administrator passes the permissions), and
// wine, run as root, passes Linux permissions and ignores Windows ones. What
// wine does honour is the Linux immutable attribute, which even root cannot
// pass: under wine the test sets it from the Linux side (chattr +i through
// /bin/sh; wine can start Linux programs) and removes it again at once.
// Should a run be killed in between, "chattr -i" frees the folder.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const fs::path& folder) : folder_(folder) {
    // wine's own calls between its file names and Linux ones.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    unix_name_ = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    dos_name_ = reinterpret_cast<DosNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (unix_name_ == nullptr || dos_name_ == nullptr) {
      problem_ = "not under wine: no way to make a folder unwritable for every user";
      return;
    }
    const std::string answer = RunShell("chattr +i");
    if (answer != "ok") {
      problem_ = "chattr +i failed (" + answer +
                 "): needs root and a file system with the "
                 "immutable attribute";
      return;
    }
    staged_ = true;
  }

  ~ImmutableFolder() {
    if (staged_) RunShell("chattr -i");
  }

  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;

  // Why the folder could not be made immutable; empty when it is.
  const std::string& Problem() const { return problem_; }

 private:
  // Runs "<command> <folder>" in the Linux shell and waits for it: wine gives
  // no handle to a Linux process, so the shell writes its answer ("ok" or
  // "failed") to a file beside the folder, which is awaited here.
  std::string RunShell(const std::string& command) {
    const std::string unix_folder = UnixName(folder_);
    const fs::path answer_file =
        folder_.parent_path() / (folder_.filename().wstring() + L".answer");
    const std::string unix_answer = UnixName(answer_file);
    WCHAR* shell = dos_name_("/bin/sh");
    if (shell == nullptr || unix_folder.empty() || unix_answer.empty()) return "no Linux shell";
    const std::wstring exe = shell;
    HeapFree(GetProcessHeap(), 0, shell);
    std::wstring line = L"/bin/sh -c \"" + Widen(command) + L" '" + Widen(unix_folder) +
                        L"' && echo ok > '" + Widen(unix_answer) + L"' || echo failed > '" +
                        Widen(unix_answer) + L"'\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
      return "cannot start /bin/sh: error " + std::to_string(GetLastError());
    }
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    for (int waited = 0; waited < 30000; waited += 20) {
      std::string answer = test::ReadBytes(answer_file);
      if (answer.ends_with('\n')) {
        std::error_code ignored;
        fs::remove(answer_file, ignored);
        answer.pop_back();
        return answer;
      }
      Sleep(20);
    }
    return "no answer from /bin/sh";
  }

  std::string UnixName(const fs::path& path) const {
    char* name = unix_name_(path.wstring().c_str());
    if (name == nullptr) return "";
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
  }

  using UnixNameFn = char*(CDECL*)(LPCWSTR);
  using DosNameFn = WCHAR*(CDECL*)(LPCSTR);

  fs::path folder_;
  UnixNameFn unix_name_ = nullptr;
  DosNameFn dos_name_ = nullptr;
  std::string problem_;
  bool staged_ = false;
};

TEST_F(StateFileIoTest, FolderWhereNoFileCanBeCreated) {
  test::WriteBytes(path_, previous_);
  ImmutableFolder immutable(folder_.Path());
  if (!immutable.Problem().empty()) GTEST_SKIP() << immutable.Problem();
  const std::string fresh = dir_ + "\\FRESH.TXT";
  EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(path_); }),
            CreateError(path_, ERROR_ACCESS_DENIED));
  EXPECT_EQ(MessageOf<FileCreateError>([&] { ListOf({"NEW=1"}).SaveToFile(fresh); }),
            CreateError(fresh, ERROR_ACCESS_DENIED));
  EXPECT_EQ(test::ReadBytes(path_), previous_);
  EXPECT_EQ(FolderEntries(), Lines{"WXYZ.TXT"});
}

}  // namespace
}  // namespace formkeeper
