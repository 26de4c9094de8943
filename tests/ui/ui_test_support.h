// SPDX-License-Identifier: MIT
// Helpers for the window tests, beside the shared ones of test_support.h: a
// recorder for the message boxes and a snapshot of a form's kept state.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "application.h"
#include "formkeeper/component_view.h"
#include "formkeeper/control_kinds.h"
#include "test_support.h"

// Prints a QString as its text in failure messages (found by argument-
// dependent lookup, hence in QString's namespace).
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace formkeeper::window {

// Prints a box in failure messages (found by argument-dependent lookup).
void PrintTo(const MessageBoxRequest& box, std::ostream* out);

}  // namespace formkeeper::window

namespace formkeeper::test {

using window::MessageBoxRequest;

// Records every message box instead of showing it, for its lifetime.
class BoxRecorder {
 public:
  BoxRecorder();
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  const std::vector<MessageBoxRequest>& Boxes() const { return boxes_; }
  void Clear() { boxes_.clear(); }

 private:
  std::vector<MessageBoxRequest> boxes_;
  window::MessageBoxHook previous_;
};

// The bytes the keeper with kinds would write for owner now (a snapshot of
// every kept control's state), taken through a file in the current folder.
std::string KeptState(ComponentOwner& owner, const KindTable& kinds);

}  // namespace formkeeper::test
