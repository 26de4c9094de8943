// Helpers for the window and layer tests: a fresh temporary current folder
// per test, a recorder for the message boxes, whole-file reads and writes,
// a snapshot of a form's kept state, and a way to lose root's privileges
// for file access.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "application.h"
#include "formkeeper/component_view.h"

// Prints a QString as its text in failure messages (found by argument-
// dependent lookup, hence in QString's namespace).
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace formkeeper::test {

// Runs each test in a new empty folder as the current folder; the previous
// folder is current again afterwards and the new one is removed.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

// Records every message box instead of showing it, for its lifetime.
class BoxRecorder {
 public:
  BoxRecorder();
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  const std::vector<MessageBoxRequest>& Boxes() const { return boxes_; }
  void Clear() { boxes_.clear(); }

 private:
  std::vector<MessageBoxRequest> boxes_;
  MessageBoxHook previous_;
};

// Prints a box in failure messages.
void PrintTo(const MessageBoxRequest& box, std::ostream* out);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The bytes the keeper would write for owner now (a snapshot of every kept
// control's state), taken through a file in the current folder.
std::string KeptState(ComponentOwner& owner);

// The state file of the main window closed untouched.
std::string UntouchedStateFile();

// While alive, file access is checked as user and group 65534 (nobody), so
// permission bits stop even root. A no-op for a process that is not root,
// whose own permissions already count.
class Unprivileged {
 public:
  Unprivileged();
  ~Unprivileged();
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

 private:
  bool switched_ = false;
};

// Whether a file can be created in folder now (to skip a test whose fault
// cannot be staged on this machine).
bool CanCreateFileIn(const std::filesystem::path& folder);

}  // namespace formkeeper::test
