// SPDX-License-Identifier: MIT
// What the binding's tests add to the shared test support: the keeper run
// over a widget tree with the widget kinds, giving the lines it wrote or
// taking lines to restore, and a file's inode to count saves by.
#pragma once

#include <sys/stat.h>

#include <QString>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "formkeeper/entry_list.h"
#include "formkeeper/user_config.h"
#include "formkeeper/widget_form.h"
#include "test_support.h"

// Prints a QString as its text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace formkeeper::qt_test {

using test::ReadBytes;
using test::StateFileBytes;
using test::WriteBytes;

inline constexpr char kStateFile[] = "state.txt";

// The file's inode, 0 when there is no file: a save replaces the file by a
// new one, so a changed inode means one more save.
inline ino_t Inode(const std::filesystem::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Each test runs in its own empty current folder.
class BindingTest : public test::InTempFolder {
 protected:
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
                           ListMode mode = ListMode::kKeepItems,
                           const KindTable& kinds = WidgetKinds()) {
    WriteBytes(kStateFile, StateFileBytes(lines));
    WidgetForm form(&root);
    form.SetListMode(mode);
    KeeperReport report;
    TUserConfig keeper(form, kinds);
    keeper.SetReport(&report);
    keeper.LoadFromFile2(kStateFile);
    return report;
  }
};

}  // namespace formkeeper::qt_test
