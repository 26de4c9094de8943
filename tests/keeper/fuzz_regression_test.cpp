// SPDX-License-Identifier: MIT
// Replays every stored input under tests/data/fuzz_crashes/<target>/ through
// its fuzz target's body, so that a fault once found by fuzzing stays fixed.
// A failed property throws here (instead of aborting) and the test names the
// file; sanitizer builds of this test also catch memory errors.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz_check.h"

namespace formkeeper::fuzz {

void PropertyFailed(const char* condition, const char* file, int line) {
  throw std::logic_error(std::string(file) + ":" + std::to_string(line) +
                         ": property failed: " + condition);
}

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class FuzzRegressionTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressionTest, StoredInputsPass) {
  const fs::path folder = fs::path(FORMKEEPER_TEST_DATA_DIR) / "fuzz_crashes" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename() != "README") {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    try {
      GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

const Target kTargets[] = {
    {"fuzz_split_fields", SplitFieldsTarget},     {"fuzz_integer", IntegerTarget},
    {"fuzz_decode_entries", DecodeEntriesTarget}, {"fuzz_keeper_load", KeeperLoadTarget},
#ifdef FORMKEEPER_FUZZ_STORED_FORM
    {"fuzz_stored_form", StoredFormTarget},
#endif
};

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& target) {
                           return std::string(target.param.name);
                         });

}  // namespace
}  // namespace formkeeper::fuzz
