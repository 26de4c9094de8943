// SPDX-License-Identifier: MIT
// Helpers for the window tests.
#include "ui_test_support.h"

#include "formkeeper/user_config.h"

namespace formkeeper {

// The fields go out as narrow UTF-8 text, so a failed comparison shows the box readably.
void window::PrintTo(const MessageBoxRequest& box, std::ostream* out) {
  *out << "{icon " << box.icon << ", caption \"" << box.caption.toStdString() << "\", text \""
       << box.text.toStdString() << "\"}";
}

namespace test {

// boxes_ is declared before previous_, so it already exists when the hook capturing this goes in.
BoxRecorder::BoxRecorder()
    : previous_(window::SetMessageBoxHook(
          [this](const MessageBoxRequest& box) { boxes_.push_back(box); })) {}

BoxRecorder::~BoxRecorder() { window::SetMessageBoxHook(std::move(previous_)); }

std::string KeptState(ComponentOwner& owner, const KindTable& kinds) {
  const char* const name = "kept-state.snapshot";
  // The save goes through a real file, which is removed once its bytes are read.
  TUserConfig(owner, kinds).SaveToFile2(name);
  std::string bytes = ReadBytes(name);
  std::filesystem::remove(name);
  return bytes;
}

}  // namespace test
}  // namespace formkeeper
