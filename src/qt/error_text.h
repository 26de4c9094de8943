// SPDX-License-Identifier: MIT
// What errorString() says for a failure of FormState or StoredForm: the
// state file's own message, or the words for any other exception, so that
// both classes report one failure the same way.
#pragma once

#include <QString>
#include <exception>
#include <new>

namespace formkeeper::qt {

inline QString ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Not enough memory");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

}  // namespace formkeeper::qt
