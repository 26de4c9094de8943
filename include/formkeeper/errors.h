// The errors of the state file. Each carries the full message shown to the
// user in what(); the texts are fixed ("Cannot open file "<full path>".
// <system message>" and the like), so callers show them as they are.
#pragma once

#include <stdexcept>

#include "formkeeper/persistence_export.h"

namespace formkeeper {

// The base of every error the state file raises.
class FORMKEEPER_PERSISTENCE_EXPORT StateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Cannot open file "<full path>". <system message>": the file exists but
// cannot be read.
class FORMKEEPER_PERSISTENCE_EXPORT FileOpenError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

// "Cannot create file "<full path>". <system message>": the file cannot be
// created or replaced (read-only folder or file, another instance holds it).
class FORMKEEPER_PERSISTENCE_EXPORT FileCreateError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

// "Cannot write file "<full path>". <system message>": writing failed part-way
// (a full disk, an I/O error). The previous file is left as it was.
class FORMKEEPER_PERSISTENCE_EXPORT FileWriteError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

}  // namespace formkeeper
