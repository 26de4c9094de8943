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
#include "formkeeper/user_config.h"

namespace formkeeper::test {

BoxRecorder::BoxRecorder()
    : previous_(
          SetMessageBoxHook([this](const MessageBoxRequest& box) { boxes_.push_back(box); })) {}

BoxRecorder::~BoxRecorder() { SetMessageBoxHook(std::move(previous_)); }

void PrintTo(const MessageBoxRequest& box, std::ostream* out) {
  *out << "{icon " << box.icon << ", caption \"" << box.caption.toStdString() << "\", text \""
       << box.text.toStdString() << "\"}";
}

std::string KeptState(ComponentOwner& owner) {
  const char* const name = "kept-state.snapshot";
  TUserConfig(owner).SaveToFile2(name);
  std::string bytes = ReadBytes(name);
  std::filesystem::remove(name);
  return bytes;
}

}  // namespace formkeeper::test
