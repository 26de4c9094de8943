// SPDX-License-Identifier: MIT
// Tests of what the state file's code pages do on POSIX, where iconv converts
// them and the locale names the default: bytes a code page leaves undefined,
// iconv's transliteration for characters a code page lacks, and the default
// code page taken from the environment.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "formkeeper/code_page.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using test::Hex;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const std::string kEAcute = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";

TEST(StateFileCodecPosixTest, UndefinedByteOfCodePageReadsAsReplacement) {
  EXPECT_EQ(DecodeStateText("A=\x81", "CP1252"), "A=" + kReplacement);
}

// iconv's closest equivalent may take several characters ("EUR").
TEST(StateFileCodecPosixTest, MissingCharacterIsTransliterated) {
  EXPECT_EQ(Hex(EncodeStateText("A=" + kEuro, "ASCII")), Hex("A=EUR"));
}

// A letter without its accent needs a UTF-8 LC_CTYPE (under plain C iconv
// knows no closer equivalent than "?").
TEST(StateFileCodecPosixTest, EncodeDropsAccentsUnderUtf8Locale) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  const std::string bytes = EncodeStateText("A=" + kEAcute + "t" + kEAcute, "ASCII");
  std::setlocale(LC_CTYPE, saved.c_str());
  EXPECT_EQ(bytes, "A=ete");
}

// The default code page comes from the environment, once per process; each
// case runs in a fresh copy of this program.
TEST(StateFileCodecPosixTest, DefaultCodePageFollowsLocaleEnvironment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"C", "UTF-8"},  // plain C reports ASCII, which would lose characters
      {"POSIX", "UTF-8"},
      {"C.UTF-8", "UTF-8"},
      {"xx_NOWHERE.bogus", "UTF-8"},  // no such locale
  };
  for (const auto& [lc_all, expected] : cases) {
    SCOPED_TRACE(lc_all);
    EXPECT_EXIT(
        {
          setenv("LC_ALL", lc_all, 1);
          std::exit(DefaultCodePage() == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace formkeeper
