// SPDX-License-Identifier: MIT
// What the tests share: a temporary folder (also as the current folder of a
// test), whole-file bytes, file access as an unprivileged user, and the state
// file of the main window closed untouched, held once in
// tests/data/untouched_state.txt.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace formkeeper::test {

namespace fs = std::filesystem;

// A new empty folder under the system's temporary folder, removed with all it
// holds (whatever its permissions or read-only attributes) when this object
// goes.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "formkeeper-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path with links resolved, as the library spells full paths.
  const fs::path& Path() const { return path_; }
  // The path of name inside the folder, as a string.
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  // The names in the folder, sorted (to see that nothing was left behind).
  std::vector<std::string> Entries() const;

 private:
  fs::path path_;
};

// A test that runs in a new empty temporary folder as its current folder; the
// previous current folder comes back afterwards.
class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const fs::path& Folder() const { return folder_->Path(); }

 private:
  fs::path previous_;
  std::unique_ptr<TempFolder> folder_;
};

// The bytes of a file ("" when it cannot be read), and a file made to hold
// bytes (throws std::runtime_error when it cannot be written).
std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, std::string_view bytes);

// Bytes in hexadecimal ("41 E9 "), for messages about encoded text.
std::string Hex(std::string_view bytes);

// Runs fn and returns the message of the exception E it must throw, or a
// text saying what happened instead.
template <typename E, typename Fn>
std::string MessageOf(Fn fn) {
  try {
    fn();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("wrong exception: ") + e.what();
  }
  return "no exception";
}

// The bytes the keeper writes for lines under the default code page: every
// line followed by CR LF, encoded in that code page, after the byte-order
// mark when it is UTF-8.
std::string StateFileBytes(const std::vector<std::string>& lines);

// The entries of the main window closed untouched, in creation order, and
// the bytes of its state file under the default code page (with the mark
// under a UTF-8 one; the entries are ASCII, so under any other code page the
// bytes are those of tests/data/untouched_state.txt).
const std::vector<std::string>& UntouchedStateLines();
std::string UntouchedStateFile();

// The path of a file in tests/data.
fs::path DataFile(std::string_view name);

// While alive, file access on this thread is checked as user and group 65534
// (nobody), so permission bits stop even root. Only where the system allows
// (Linux, as root; elsewhere it does nothing): see CanActAsNobody().
class Unprivileged {
 public:
  Unprivileged();
  ~Unprivileged();
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

 private:
  bool switched_ = false;
};

// Whether Unprivileged really switches the identity here (faults that need it
// are skipped elsewhere).
bool CanActAsNobody();

// Whether a file can be created in folder now (to skip a test whose fault
// cannot be staged on this machine).
bool CanCreateFileIn(const fs::path& folder);

// The user and group id of nobody.
inline constexpr unsigned kNobody = 65534;

}  // namespace formkeeper::test
