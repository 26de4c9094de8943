// Helpers of the binding's tests: a fresh temporary current folder per
// test, whole-file bytes, and the keeper run over a widget tree with the
// widget kinds, giving the lines it wrote or taking lines to restore.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"
#include "formkeeper/widget_form.h"

// Prints a QString as its text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace formkeeper::qt_test {

inline constexpr char kStateFile[] = "state.txt";

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A state file's bytes as the keeper writes them under a UTF-8 code page.
inline std::string FileBytes(const std::vector<std::string>& lines) {
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The file's inode, 0 when there is no file: a save replaces the file by a
// new one, so a changed inode means one more save.
inline ino_t Inode(const std::filesystem::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// While alive, file access is checked as user and group 65534 (nobody), so
// that permission bits stop even root. A no-op for a process that is not
// root, whose own permissions already count.
class AsNobody {
 public:
  AsNobody() : switched_(geteuid() == 0) {
    if (!switched_) return;
    setfsgid(65534);
    setfsuid(65534);
  }
  ~AsNobody() {
    if (!switched_) return;
    setfsuid(0);
    setfsgid(0);
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

 private:
  bool switched_;
};

// Each test runs in its own empty current folder.
class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "formkeeper-qt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }

  // The lines the keeper writes for root's tree (none when it writes no
  // file).
  static std::vector<std::string> Save(QWidget& root, KeeperReport* report = nullptr,
                                       const KindTable& kinds = WidgetKinds()) {
    std::filesystem::remove(kStateFile);
    WidgetForm form(&root);
    TUserConfig keeper(form, kinds);
    keeper.SetReport(report);
    keeper.SaveToFile2(kStateFile);
    if (!std::filesystem::exists(kStateFile)) return {};
    EntryList entries;
    entries.LoadFromFile(kStateFile);
    return entries.Lines();
  }

  // Restores root's tree from a file of lines in list mode mode; returns
  // what the keeper reported.
  static KeeperReport Load(QWidget& root, const std::vector<std::string>& lines,
                           ListMode mode = ListMode::kKeepItems) {
    WriteBytes(kStateFile, FileBytes(lines));
    WidgetForm form(&root);
    form.SetListMode(mode);
    KeeperReport report;
    TUserConfig keeper(form, WidgetKinds());
    keeper.SetReport(&report);
    keeper.LoadFromFile2(kStateFile);
    return report;
  }

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

}  // namespace formkeeper::qt_test
