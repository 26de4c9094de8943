// SPDX-License-Identifier: MIT
// The shared test helpers: temporary folders, bytes, the unprivileged file
// identity and the untouched state file.
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef __linux__
#include <sys/fsuid.h>
#include <unistd.h>
#endif

#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"

namespace formkeeper::test {

TempFolder::TempFolder(std::string_view prefix) {
  const fs::path base = fs::canonical(fs::temp_directory_path());
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A name already taken only costs an attempt and a new random number. Any other failure, such
    // as a missing permission, makes create_directory throw at once and is not retried.
    const fs::path candidate = base / (std::string(prefix) + "-" + std::to_string(random()));
    // create_directory is false (no error) when the name is taken.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have made the folder, a folder in it (POSIX) or a file in it
  // (Windows, where a read-only file cannot be deleted) read-only.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Setting permissions follows symbolic links, so a link is skipped to keep its target, which
    // may lie outside the folder, unchanged.
    if (!it->is_symlink(ignored)) {
      // The iterator yields a folder before it descends into it, so the rights added here are in
      // place when increment() opens that folder.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  // The iterator does not visit the top folder itself, and deleting its entries needs write
  // permission on it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void InTempFolder::SetUp() {
  previous_ = fs::current_path();
  folder_ = std::make_unique<TempFolder>();
  fs::current_path(folder_->Path());
}

void InTempFolder::TearDown() {
  // The process leaves the folder before it is deleted: Windows refuses to remove a current
  // folder, and elsewhere the next test would start in one that no longer exists.
  fs::current_path(previous_);
  folder_.reset();
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the check after it also catches a write that fails only
  // then, as on a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Hex(std::string_view bytes) {
  std::string out;
  // As unsigned char, a byte from 0x80 up cannot turn into a negative table index: 0xE9 gives 14
  // and 9, hence "E9 ".
  for (const unsigned char c : bytes) {
    out += "0123456789ABCDEF"[c >> 4];
    out += "0123456789ABCDEF"[c & 15];
    out += ' ';
  }
  return out;
}

std::string StateFileBytes(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // The lines are joined before the single encoding call, so a byte-order mark can only stand
  // before the whole text, not before each line.
  return EncodeStateText(text, DefaultCodePage());
}

fs::path DataFile(std::string_view name) { return fs::path(FORMKEEPER_TEST_DATA_DIR) / name; }

const std::vector<std::string>& UntouchedStateLines() {
  // The file is read on the first call only; later calls return the same lines.
  static const std::vector<std::string> lines =
      SplitLines(ReadBytes(DataFile("untouched_state.txt")));
  return lines;
}

std::string UntouchedStateFile() { return StateFileBytes(UntouchedStateLines()); }

bool CanCreateFileIn(const fs::path& folder) {
  const fs::path probe = folder / "probe.tmp";
  {
    // The inner block closes the stream before the removal below, since Windows does not delete a
    // file that is still open. A file already named probe.tmp would be emptied and removed.
    std::ofstream out(probe, std::ios::binary);
    if (!out) return false;
  }
  std::error_code ignored;
  fs::remove(probe, ignored);
  return true;
}

#ifdef __linux__
bool CanActAsNobody() { return geteuid() == 0; }

Unprivileged::Unprivileged() {
  if (!CanActAsNobody()) return;
  setfsgid(kNobody);
  // Moving the file user id away from 0 also drops root's power to override permission bits. The
  // effective user id stays 0, which is what lets the destructor switch back.
  setfsuid(kNobody);
  switched_ = true;
}

Unprivileged::~Unprivileged() {
  // An object that never switched must leave the thread's identity alone.
  if (!switched_) return;
  setfsuid(0);
  setfsgid(0);
}
#else
bool CanActAsNobody() { return false; }
Unprivileged::Unprivileged() = default;
Unprivileged::~Unprivileged() = default;
#endif

}  // namespace formkeeper::test
