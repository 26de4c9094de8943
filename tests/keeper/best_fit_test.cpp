// SPDX-License-Identifier: MIT
// A character the state file's code page lacks is written as the system's
// closest equivalent: a fullwidth comma becomes ",", an ideographic space a
// blank. The field rules must see that written character, or a value lands
// unquoted and reads back as another structure (one item as two, an edit's
// text cut at its first blank). Each case is written and read back through
// the keeper in the code page of the locale the test runs under (Linux:
// ISO-8859-1 as well as UTF-8; Windows: 950 and 1252), and must come back as
// the fitted value, trimmed as every field is, with the structure it had.
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formkeeper/code_page.h"
#include "formkeeper/fields.h"
#include "formkeeper/user_config.h"
#include "memory_form.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using testing::MemoryComboBox;
using testing::MemoryEdit;
using testing::MemoryForm;
using testing::MemoryListBox;
using testing::MemoryRadioGroup;

constexpr char kFileName[] = "WXYZ.TXT";

struct FitCase {
  const char* what;
  std::string value;
};

const FitCase kFitCases[] = {
    // Characters best fit turns into the field rules' own.
    {"FullwidthComma", "x\xEF\xBC\x8Cy"},                // x，y
    {"FullwidthSemicolon", "p\xEF\xBC\x9Bq"},            // p；q
    {"FullwidthQuotationMark", "a\xEF\xBC\x82" "b"},     // a＂b
    {"IdeographicSpace", "m\xE3\x80\x80n"},              // m　n
    {"EmSpace", "m\xE2\x80\x83n"},                       // m em-space n
    {"NoBreakSpace", "m\xC2\xA0n"},                      // m no-break-space n
    // Where they stand matters too: at the ends, alone, repeated.
    {"SpaceAtTheEnds", "\xE3\x80\x80" "end" "\xE3\x80\x80"},
    {"OnlySeparators", "\xEF\xBC\x8C\xEF\xBC\x9B\xEF\xBC\x82"},
    {"MixedWithRealOnes", "a, \xEF\xBC\x8C;\"b\xEF\xBC\x82"},
    // Characters the code page has, or fits into letters.
    {"Accented", "K\xC3\xB6ln"},                          // Köln
    {"Euro", "5 \xE2\x82\xAC"},                           // 5 €
    {"Chinese", "\xE6\x95\xB8\xE9\x87\x8F"},              // 數量
};

class BestFitTest : public test::InTempFolder, public ::testing::WithParamInterface<FitCase> {
 protected:
  static void SetUpTestSuite() {
    // As a program does: the locale's character set is the code page, and
    // the system's fitting follows it.
    std::setlocale(LC_ALL, "");
  }

  // The value as the file gives it back: fitted to the code page.
  static std::string Fitted(const std::string& value) {
    return FitToCodePage(value, DefaultCodePage());
  }
};

TEST_P(BestFitTest, WrittenValuesReadBackFittedWithTheirStructure) {
  const std::string& value = GetParam().value;
  MemoryForm saved;
  saved.Add<MemoryEdit>("Edit1", value);
  saved.Add<MemoryListBox>("ListBox1", std::vector<std::string>{value, "z"}).SetItemIndex(1);
  saved.Add<MemoryComboBox>("ComboBox1", "", std::vector<std::string>{"z", value}).SetItemIndex(1);
  saved.Add<MemoryRadioGroup>("RadioGroup1", std::vector<std::string>{value, value, "z"})
      .SetItemIndex(2);
  TUserConfig(saved).SaveToFile2(kFileName);

  MemoryForm loaded;
  auto& edit = loaded.Add<MemoryEdit>("Edit1");
  auto& list = loaded.Add<MemoryListBox>("ListBox1");
  auto& combo = loaded.Add<MemoryComboBox>("ComboBox1", "");
  auto& radio = loaded.Add<MemoryRadioGroup>("RadioGroup1");
  TUserConfig(loaded).LoadFromFile2(kFileName);

  // An edit's text is one field, trimmed as every field is; items keep
  // their blanks inside the list's quotes.
  const std::string fitted = Fitted(value);
  EXPECT_EQ(edit.Text(), TrimField(fitted));
  EXPECT_EQ(list.Items(), (std::vector<std::string>{fitted, "z"}));
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"z", fitted}));
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(radio.Items(), (std::vector<std::string>{fitted, fitted, "z"}));
  EXPECT_EQ(radio.ItemIndex(), 2);

  // Saving what was read and reading it again changes nothing more: the
  // fitted text is the code page's own.
  TUserConfig(loaded).SaveToFile2(kFileName);
  MemoryForm again;
  auto& edit2 = again.Add<MemoryEdit>("Edit1");
  auto& list2 = again.Add<MemoryListBox>("ListBox1");
  TUserConfig(again).LoadFromFile2(kFileName);
  EXPECT_EQ(edit2.Text(), edit.Text());
  EXPECT_EQ(list2.Items(), list.Items());
}

INSTANTIATE_TEST_SUITE_P(Characters, BestFitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& fit) {
                           return std::string(fit.param.what);
                         });

// The cases above fit something only where the code page lacks the
// characters; this says which code page the run had and that fitting really
// happened in a Western one, so that a missing locale cannot pass unnoticed.
TEST(BestFitCodePageTest, TheLocalesCodePageFitsFullwidthPunctuation) {
  std::setlocale(LC_ALL, "");
  const std::string& code_page = DefaultCodePage();
  const char* requested = std::getenv("LC_ALL");
  if (requested != nullptr && std::string(requested).find("ISO-8859-1") != std::string::npos) {
    EXPECT_EQ(code_page, "ISO-8859-1") << "is the locale " << requested << " installed?";
  }
  if (code_page == "ISO-8859-1" || code_page == "CP1252") {
    EXPECT_EQ(FitToCodePage("x\xEF\xBC\x8Cy", code_page), "x,y");
    EXPECT_EQ(FitToCodePage("p\xEF\xBC\x9Bq", code_page), "p;q");
    EXPECT_EQ(FitToCodePage("m\xE3\x80\x80n", code_page), "m n");
  }
  // Text the code page holds, and UTF-8, are never changed.
  EXPECT_EQ(FitToCodePage("plain; text", code_page), "plain; text");
  EXPECT_EQ(FitToCodePage("x\xEF\xBC\x8Cy", "UTF-8"), "x\xEF\xBC\x8Cy");
}

}  // namespace
}  // namespace formkeeper
