// SPDX-License-Identifier: MIT
// The fuzz executables' reaction to a failed property: print it and abort,
// which libFuzzer records as a crash together with the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz_check.h"

namespace formkeeper::fuzz {

void PropertyFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace formkeeper::fuzz
