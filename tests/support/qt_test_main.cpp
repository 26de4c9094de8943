// SPDX-License-Identifier: MIT
// The main of the Qt test binaries: the one QApplication every test shares,
// on the offscreen platform unless the environment names another, with a
// private runtime folder so Qt has nothing to warn about.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  // gtest_discover_tests runs the binary without the tests' environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  std::string runtime_dir = "/tmp/formkeeper-qt-test-XXXXXX";
  const bool have_runtime_dir = mkdtemp(runtime_dir.data()) != nullptr;  // mode 0700
  if (have_runtime_dir) setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);

  int result = 0;
  {
    // argc and argv outlive the application, as Qt requires.
    QApplication application(argc, argv);
    // Tests close many windows in one process; none of them ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (have_runtime_dir) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime_dir, ignored);
  }
  return result;
}
