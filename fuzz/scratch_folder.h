// SPDX-License-Identifier: MIT
// A private folder for the files a fuzz target writes, made once per process
// and removed at exit; on Linux a tmpfs (/dev/shm) keeps the writes cheap.
// Shared by the targets that go through real files.
#pragma once

#ifdef __linux__
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace formkeeper::fuzz {

class ScratchFolder {
 public:
  // A new folder named after prefix.
  explicit ScratchFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path();
#ifdef __linux__
    if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
#endif
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) std::abort();
      const fs::path candidate = base / (prefix + "." + std::to_string(random()));
      if (fs::create_directory(candidate)) path_ = candidate;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace formkeeper::fuzz
