// SPDX-License-Identifier: MIT
// The shared folder watcher behind FileWatch (file_watch.h). A change in a
// folder is looked at after a short pause, so that the temporary file and
// the rename of one save are seen as one change, well within a second.
#include "file_watch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace formkeeper::qt {

FileIdentity IdentifyFile(const QString& path) {
  FileIdentity identity;
#ifdef Q_OS_UNIX
  struct stat st {};
  const QByteArray name = QFile::encodeName(path);
  if (stat(name.constData(), &st) != 0) return identity;
  identity.exists = true;
  identity.id = static_cast<uint64_t>(st.st_ino);
  identity.size = static_cast<int64_t>(st.st_size);
  identity.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                         static_cast<int64_t>(st.st_mtim.tv_nsec);
#else
  const QFileInfo info(path);
  if (!info.exists()) return identity;
  identity.exists = true;
  identity.id = static_cast<uint64_t>(info.birthTime().toMSecsSinceEpoch());
  identity.size = info.size();
  identity.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
  return identity;
}

namespace {

// The one watcher of the process, made on first use and kept until the
// application goes (it is a child of the application object).
class SharedWatcher {
 public:
  static SharedWatcher* Get() {
    static QPointer<QFileSystemWatcher> watcher;
    static SharedWatcher* shared = nullptr;
    if (QCoreApplication::instance() == nullptr) return nullptr;
    if (watcher.isNull()) {
      delete shared;
      shared = new SharedWatcher;
      watcher = new QFileSystemWatcher(QCoreApplication::instance());
      shared->watcher_ = watcher;
      QObject::connect(watcher, &QFileSystemWatcher::directoryChanged,
                       [](const QString& folder) { shared->Changed(folder); });
      QObject::connect(watcher, &QFileSystemWatcher::fileChanged, [](const QString& file) {
        shared->Changed(QFileInfo(file).absolutePath());
      });
    }
    return shared;
  }

  void Add(FileWatch* watch, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    watches_[folder].push_back(watch);
    Arm(folder);
  }

  // After a save that may have made the folder or the file.
  void Rearm(const QString& path) { Arm(QFileInfo(path).absolutePath()); }

  void Remove(FileWatch* watch, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    auto it = watches_.find(folder);
    if (it == watches_.end()) return;
    std::erase(*it, watch);
    if (it->empty()) {
      watches_.erase(it);
      if (!watcher_.isNull()) {
        watcher_->removePath(folder);
        pending_.removeAll(folder);
      }
    }
  }

 private:
  // Watches folder and each watched file in it that exists now (a file's
  // own watch sees it written in place; after a rename it watches the old,
  // gone file, so it is put on again).
  void Arm(const QString& folder) {
    if (watcher_.isNull()) return;
    if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) {
      watcher_->addPath(folder);
    }
    const QStringList watched = watcher_->files();
    for (FileWatch* watch : watches_.value(folder)) {
      const QString& file = watch->Path();
      if (watched.contains(file)) watcher_->removePath(file);
      if (QFileInfo::exists(file)) watcher_->addPath(file);
    }
  }

  void Changed(const QString& folder) {
    if (pending_.contains(folder)) return;
    pending_.push_back(folder);
    QTimer::singleShot(50, watcher_.data(), [this, folder] {
      pending_.removeAll(folder);
      Arm(folder);
      // A copy: a watch's owner may stop watching from its slot.
      const std::vector<FileWatch*> watches = watches_.value(folder);
      for (FileWatch* watch : watches) {
        const auto& now = watches_.value(folder);
        if (std::find(now.begin(), now.end(), watch) != now.end()) watch->Check();
      }
    });
  }

  QPointer<QFileSystemWatcher> watcher_;
  QHash<QString, std::vector<FileWatch*>> watches_;
  QStringList pending_;
};

}  // namespace

FileWatch::FileWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

FileWatch::~FileWatch() {
  if (path_.isEmpty()) return;
  if (SharedWatcher* shared = SharedWatcher::Get()) shared->Remove(this, path_);
}

void FileWatch::Watch(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  SharedWatcher* shared = SharedWatcher::Get();
  if (shared == nullptr) return;  // no application: nothing to watch with
  if (absolute != path_) {
    if (!path_.isEmpty()) shared->Remove(this, path_);
    path_ = absolute;
    shared->Add(this, path_);
  } else {
    shared->Rearm(path_);
  }
  Acknowledge();
}

void FileWatch::Acknowledge() {
  if (!path_.isEmpty()) known_ = IdentifyFile(path_);
}

void FileWatch::Check() {
  const FileIdentity now = IdentifyFile(path_);
  if (now == known_) return;
  known_ = now;
  if (changed_) changed_();
}

}  // namespace formkeeper::qt
