// SPDX-License-Identifier: MIT
// Notice of a state file replaced by another process. One process-wide
// QFileSystemWatcher watches the folders of every watched file (and each
// file itself, re-armed after every change, since a save replaces the file
// by a rename), because the system grants a user only a few watchers; each
// FileWatch then compares its file's identity (its inode, size and
// modification time) with the one it last acknowledged, so that the form's
// own saves, acknowledged right after they return, go unnoticed, and
// changes to other files of the folder are ignored.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace formkeeper::qt {

// What tells one version of a file from another.
struct FileIdentity {
  bool exists = false;
  uint64_t id = 0;  // the inode (POSIX) or the birth time (elsewhere)
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentifyFile(const QString& path);

class FileWatch {
 public:
  // changed is called, from the event loop, when the file no longer is the
  // one last acknowledged: created, replaced, written or deleted.
  explicit FileWatch(std::function<void()> changed);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches path (absolute) from now on, taking the file as it is now as
  // acknowledged. Calling it again with the same path only acknowledges.
  void Watch(const QString& path);
  // The file as it is now is the form's own (it just saved or read it).
  void Acknowledge();
  bool Watching() const { return !path_.isEmpty(); }
  const QString& Path() const { return path_; }

  // For the shared watcher: looks at the file again, calling changed when
  // it is no longer the one acknowledged.
  void Check();

 private:
  std::function<void()> changed_;
  QString path_;
  FileIdentity known_;
};

}  // namespace formkeeper::qt
