// SPDX-License-Identifier: MIT
// Shared pieces of the fuzz targets: the property check and the entry points
// of the targets. Each target's body is an ordinary function so that
// the regression test can replay stored inputs through it; the libFuzzer
// entry point is compiled only into the fuzz executables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formkeeper::fuzz {

// name with its ASCII letters in the other case: the same entry for every
// look-up, which ignores case.
inline std::string OtherCase(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

// Reports a property that does not hold. The fuzz executables abort, so that
// libFuzzer keeps the input; the regression test throws instead, so that it
// can name the failing file and go on.
[[noreturn]] void PropertyFailed(const char* condition, const char* file, int line);

int SplitFieldsTarget(const uint8_t* data, size_t size);
int IntegerTarget(const uint8_t* data, size_t size);
int DecodeEntriesTarget(const uint8_t* data, size_t size);
int KeeperLoadTarget(const uint8_t* data, size_t size);
// Needs Qt Core and the binding's readings (fuzz_stored_form.cpp).
int StoredFormTarget(const uint8_t* data, size_t size);

}  // namespace formkeeper::fuzz

#define FUZZ_CHECK(condition)         \
  ((condition) ? static_cast<void>(0) \
               : ::formkeeper::fuzz::PropertyFailed(#condition, __FILE__, __LINE__))

// Defines the libFuzzer entry point of a target, unless the target is built
// into the regression test.
#ifdef FORMKEEPER_FUZZ_NO_ENTRY
#define FORMKEEPER_FUZZ_ENTRY(target)
#else
#define FORMKEEPER_FUZZ_ENTRY(target)                                       \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return ::formkeeper::fuzz::target(data, size);                          \
  }
#endif
