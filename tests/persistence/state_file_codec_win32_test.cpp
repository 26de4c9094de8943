// SPDX-License-Identifier: MIT
// Tests of what the state file's code pages do on Windows, where the system
// converts them and the ANSI code page is the default. The test runs once
// under code page 950 (zh_TW.UTF-8) and once under 1252 (en_US.UTF-8): the
// default code page, a file without a mark read in it, and the system's best
// fit for characters a code page lacks (wine's tables are Windows' best-fit
// tables; the expected bytes are what the system writes).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using Lines = std::vector<std::string>;
using test::Hex;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The ANSI code page wine gives the locale the test was started under, 0 for
// a locale outside this table.
UINT LocaleCodePage() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string locale = value;
    if (locale.starts_with("zh_TW")) return 950;
    if (locale.starts_with("en_US")) return 1252;
    return 0;
  }
  return 0;
}

TEST(StateFileCodecWin32Test, DefaultCodePageIsTheAnsiCodePage) {
  EXPECT_EQ(DefaultCodePage(), "CP" + std::to_string(GetACP()));
  if (const UINT expected = LocaleCodePage(); expected != 0) {
    EXPECT_EQ(GetACP(), expected) << "is the locale installed? (scripts/setup.sh)";
  }
}

struct CodePageCase {
  const char* code_page;
  std::string text;   // UTF-8
  std::string bytes;  // in the code page
};

// Windows names a code page by its number too; the symbolic numbers (0 to 3:
// the ANSI, OEM, Macintosh and thread code pages of the moment) name none.
TEST(StateFileCodecWin32Test, CodePageNumbers) {
  for (const char* name : {"1252", "CP1252", "28591"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Hex(EncodeStateText("\xC3\xA9", name)), Hex("\xE9"));
  }
  EXPECT_EQ(Hex(EncodeStateText("\xE6\x95\xB8", "950")), Hex("\xBC\xC6"));
  for (const char* name : {"0", "CP0", "CP1", "CP2", "CP3", "CP12345678", "-1252"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Hex(EncodeStateText("\xC3\xA9", name)), Hex("\xEF\xBB\xBF\xC3\xA9"));
  }
}

// What the system writes for characters a code page lacks: the closest
// equivalent (one character) where its best-fit table has one, else "?".
TEST(StateFileCodecWin32Test, MissingCharactersAreWrittenWithTheSystemsBestFit) {
  const std::vector<CodePageCase> cases = {
      {"CP1252", "\xC4\x81", "a"},            // a with macron
      {"CP1252", "\xC5\x81", "L"},            // L with stroke
      {"CP1252", "\xEF\xBC\xA1", "A"},        // fullwidth A
      {"CP1252", "\xCE\xA3", "S"},            // Greek Sigma
      {"CP1252", "\xE2\x80\x9C", "\x93"},     // a left quotation mark the code page has
      {"CP1252", "\xE4\xB8\xAD", "?"},        // a Chinese character: nothing close
      {"CP1252", "\xF0\x9F\x98\x80", "??"},   // beyond 16 bits: one "?" per UTF-16 unit
      {"CP950", "\xC3\xA9", "e"},             // e acute
      {"CP950", "\xC3\x9F", "s"},             // sharp s
      {"CP950", "\xC3\xB6", "o"},             // o with diaeresis
      {"CP950", "\xC4\x81", "?"},             // a with macron: nothing in this table
      {"CP950", "\xE2\x82\xAC", "\xA3\xE1"},  // the euro sign Big5 has
      {"CP950", "\xE6\x95\xB8\xE9\x87\x8F", "\xBC\xC6\xB6\x71"},
      {"ASCII", "\xC3\xA9", "e"},
      {"ASCII", "\xE2\x80\x9C", "\""},
      {"ASCII", "\xE2\x82\xAC", "?"},  // one character at most: no "EUR"
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(std::string(c.code_page) + ": " + Hex(c.text));
    EXPECT_EQ(Hex(EncodeStateText(c.text, c.code_page)), Hex(c.bytes));
  }
}

// Bytes the system decodes differently from iconv, and sequences it cannot
// decode at all, which become U+FFFD one byte at a time.
TEST(StateFileCodecWin32Test, BytesOutsideTheCodePageAsTheSystemReadsThem) {
  const std::vector<CodePageCase> cases = {
      {"CP1252", "A=\xC2\x81", "A=\x81"},  // an unassigned byte: Windows gives the C1 control
      {"CP950", kReplacement, "\xBC"},     // a lead byte at the end
      {"CP950", kReplacement + "\r\nA=1", "\xBC\r\nA=1"},  // the break after it survives
      {"CP950", kReplacement + "\xC2\x80", "\xFF\x80"},
  };
  for (const CodePageCase& c : cases) {
    SCOPED_TRACE(std::string(c.code_page) + ": " + Hex(c.bytes));
    EXPECT_EQ(Hex(DecodeStateText(c.bytes, c.code_page)), Hex(c.text));
  }
}

// The system converts at most 16 MiB at a time; a longer text is cut only
// between characters (after a line break; 16 MiB falls inside a character
// of these lines).
TEST(StateFileCodecWin32Test, LongTextIsDecodedWholeInPieces) {
  std::string big5_line = "AB=";
  std::string utf8_line = "AB=";
  for (int k = 0; k < 9; ++k) {
    big5_line += k % 2 == 0 ? "\xBC\xC6" : "\xB6\x71";
    utf8_line += k % 2 == 0 ? "\xE6\x95\xB8" : "\xE9\x87\x8F";
  }
  big5_line += "\r\n";
  utf8_line += "\r\n";
  const size_t cut = (size_t{16} << 20) % big5_line.size();
  ASSERT_TRUE(cut > 3 && cut < 21 && (cut - 3) % 2 == 1) << "16 MiB must fall inside a character";
  const size_t lines = (size_t{17} << 20) / big5_line.size();
  std::string bytes;
  std::string text;
  bytes.reserve(lines * big5_line.size());
  text.reserve(lines * utf8_line.size());
  for (size_t i = 0; i < lines; ++i) {
    bytes += big5_line;
    text += utf8_line;
  }
  const std::string decoded = DecodeStateText(bytes, "CP950");
  ASSERT_EQ(decoded.size(), text.size());
  EXPECT_TRUE(decoded == text)
      << "first difference at byte "
      << std::mismatch(decoded.begin(), decoded.end(), text.begin()).first - decoded.begin();
}

// The cases of the code page this test runs under, by the ANSI code page.
std::vector<CodePageCase> ForThisCodePage(const std::vector<CodePageCase>& cases) {
  std::vector<CodePageCase> mine;
  for (const CodePageCase& c : cases) {
    if (c.code_page == DefaultCodePage()) mine.push_back(c);
  }
  return mine;
}

// A file without a byte-order mark is read in the ANSI code page, and what
// the list writes is encoded in it, with the system's best fit.
TEST(StateFileCodecWin32Test, FilesWithoutMarkAreInTheAnsiCodePage) {
  const std::vector<CodePageCase> read_cases = {
      {"CP950", "EDIT1=\xE6\x95\xB8\xE9\x87\x8F\r\nEDIT2=\xE2\x82\xAC\r\n",
       "EDIT1=\xBC\xC6\xB6\x71\r\nEDIT2=\xA3\xE1\r\n"},
      {"CP1252", "EDIT1=caf\xC3\xA9\r\nEDIT2=\xE2\x82\xAC\r\n", "EDIT1=caf\xE9\r\nEDIT2=\x80\r\n"},
  };
  const std::vector<CodePageCase> write_cases = {
      {"CP950", "EDIT1=\xC4\x81 \xC5\x81 \xC3\xA9 \xE2\x82\xAC", "EDIT1=? ? e \xA3\xE1\r\n"},
      {"CP1252", "EDIT1=\xC4\x81 \xC5\x81 \xC3\xA9 \xE2\x82\xAC", "EDIT1=a L \xE9 \x80\r\n"},
  };
  if (ForThisCodePage(read_cases).empty()) {
    GTEST_SKIP() << "no cases for code page " << DefaultCodePage();
  }
  test::TempFolder folder("state_file_codec");
  const std::string path = folder.File("WXYZ.TXT");
  for (const CodePageCase& c : ForThisCodePage(read_cases)) {
    SCOPED_TRACE("read: " + Hex(c.bytes));
    test::WriteBytes(path, c.bytes);
    EntryList list;
    list.LoadFromFile(path);
    EXPECT_EQ(list.Lines(), SplitLines(c.text));
    list.SaveToFile(path);
    EXPECT_EQ(Hex(test::ReadBytes(path)), Hex(c.bytes)) << "written back the same";
  }
  for (const CodePageCase& c : ForThisCodePage(write_cases)) {
    SCOPED_TRACE("write: " + Hex(c.text));
    EntryList list;
    list.Append(c.text);
    list.SaveToFile(path);
    EXPECT_EQ(Hex(test::ReadBytes(path)), Hex(c.bytes));
  }
}

}  // namespace
}  // namespace formkeeper
