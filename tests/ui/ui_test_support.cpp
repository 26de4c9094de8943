// Helpers for the window and layer tests.
#include "ui_test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "formkeeper/entry_list.h"
#include "untouched_state.h"
#include "formkeeper/user_config.h"

namespace formkeeper::test {

void TempFolderTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "formkeeper-ui-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  std::filesystem::current_path(folder_);
}

void TempFolderTest::TearDown() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

BoxRecorder::BoxRecorder()
    : previous_(
          SetMessageBoxHook([this](const MessageBoxRequest& box) { boxes_.push_back(box); })) {}

BoxRecorder::~BoxRecorder() { SetMessageBoxHook(std::move(previous_)); }

void PrintTo(const MessageBoxRequest& box, std::ostream* out) {
  *out << "{icon " << box.icon << ", caption \"" << box.caption.toStdString() << "\", text \""
       << box.text.toStdString() << "\"}";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string KeptState(ComponentOwner& owner) {
  const char* const name = "kept-state.snapshot";
  TUserConfig(owner).SaveToFile2(name);
  std::string bytes = ReadFile(name);
  std::filesystem::remove(name);
  return bytes;
}

std::string UntouchedStateFile() {
  // The byte-order mark belongs to a UTF-8 default code page (the tests'
  // C locale); the entries themselves are ASCII under any code page.
  std::string bytes = DefaultCodePage() == "UTF-8" ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : testing::UntouchedStateLines()) bytes += line + "\r\n";
  return bytes;
}

Unprivileged::Unprivileged() {
  if (geteuid() != 0) return;
  setfsgid(65534);
  setfsuid(65534);
  switched_ = true;
}

Unprivileged::~Unprivileged() {
  if (!switched_) return;
  setfsuid(0);
  setfsgid(0);
}

bool CanCreateFileIn(const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / "probe.tmp";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace formkeeper::test
