// SPDX-License-Identifier: MIT
/// @file
/// The errors of the state file. Each carries the full message shown to the
/// user in what(); the texts are fixed (`Cannot open file "<full path>".
/// <system message>` and the like), so callers show them as they are.
#pragma once

#include <stdexcept>

#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// The base of every error the state file raises.
class FORMKEEPER_PERSISTENCE_EXPORT StateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The file exists but cannot be read. The message:
/// `Cannot open file "<full path>". <system message>`.
class FORMKEEPER_PERSISTENCE_EXPORT FileOpenError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

/// The file cannot be created or replaced (read-only folder or file, another
/// instance holds it). The message:
/// `Cannot create file "<full path>". <system message>`.
class FORMKEEPER_PERSISTENCE_EXPORT FileCreateError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

/// Writing failed part-way (a full disk, an I/O error). The previous file is
/// left as it was. The message:
/// `Cannot write file "<full path>". <system message>`.
class FORMKEEPER_PERSISTENCE_EXPORT FileWriteError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

}  // namespace formkeeper
