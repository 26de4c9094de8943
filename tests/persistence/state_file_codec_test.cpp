// SPDX-License-Identifier: MIT
// Tests of the state file's bytes that hold on every platform: byte-order
// marks, strict and lenient UTF-8, UTF-16, the code pages both platforms'
// converters know (ISO-8859-1, 1252, GB18030 where the system has it), and
// that the lines are written back exactly. What only one platform's
// converter does is in state_file_codec_{posix,win32}_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "test_support.h"

namespace formkeeper {
namespace {

using namespace std::string_literals;
using test::Hex;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const std::string kEAcute = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kZhong = "\xE4\xB8\xAD";     // a Chinese character
const std::string kGrin = "\xF0\x9F\x98\x80";  // beyond the 16-bit range

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::string code_page;
  std::string text;
};

TEST(StateFileCodecTest, DecodeStateText) {
  const std::vector<DecodeCase> cases = {
      // The UTF-8 mark: strict, whatever the code page.
      {"utf8 mark", kBom + "A=" + kEAcute + "\r\n", "ISO-8859-1", "A=" + kEAcute + "\r\n"},
      {"utf8 mark only", kBom, "UTF-8", ""},
      {"utf8 stray byte", kBom + "A=1\r\nB=\xFF\r\n", "UTF-8", ""},
      {"utf8 cut off", kBom + "A=\xE2\x82", "UTF-8", ""},
      {"utf8 overlong", kBom + "A=\xC0\x80", "UTF-8", ""},
      {"utf8 surrogate", kBom + "A=\xED\xA0\x80", "UTF-8", ""},
      {"utf8 beyond 10FFFF", kBom + "A=\xF4\x90\x80\x80", "UTF-8", ""},
      {"utf8 invalid after NUL", kBom + "A=1\0\xFF"s, "UTF-8", ""},
      // UTF-16 marks, a final odd byte ignored.
      {"utf16le",
       "\xFF\xFE"
       "A\0=\0\xE9\0"s,
       "UTF-8", "A=" + kEAcute},
      {"utf16le odd byte",
       "\xFF\xFE"
       "A\0=\0"
       "1"s,
       "UTF-8", "A="},
      {"utf16le pair",
       "\xFF\xFE"
       "\x3D\xD8\x00\xDE"s,
       "UTF-8", kGrin},
      {"utf16le lone surrogate",
       "\xFF\xFE"
       "a\0\x00\xD8"
       "b\0"s,
       "UTF-8", "a" + kReplacement + "b"},
      {"utf16be",
       "\xFE\xFF"
       "\0A\0=\x20\xAC"s,
       "UTF-8", "A=" + kEuro},
      {"utf16be odd byte",
       "\xFE\xFF"
       "\0A\0"s,
       "UTF-8", "A"},
      {"utf16 mark only", "\xFF\xFE", "UTF-8", ""},
      // No mark: the code page, bad bytes becoming U+FFFD.
      {"utf8 code page", "A=" + kEAcute, "UTF-8", "A=" + kEAcute},
      {"utf8 code page bad byte", "A=\xE9!", "UTF-8", "A=" + kReplacement + "!"},
      {"utf8 code page beyond 10FFFF", "\xF4\x90\x80\x80", "UTF-8",
       kReplacement + kReplacement + kReplacement + kReplacement},
      {"latin1", "A=\xE9\x80", "ISO-8859-1", "A=" + kEAcute + "\xC2\x80"},
      {"cp1252", "A=\xE9\x80", "CP1252", "A=" + kEAcute + kEuro},
      {"partial utf8 mark",
       "\xEF\xBB"
       "A",
       "CP1252",
       "\xC3\xAF\xC2\xBB"
       "A"},
      {"empty", "", "UTF-8", ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + Hex(c.bytes) + "in " + c.code_page);
    const std::string text = DecodeStateText(c.bytes, c.code_page);
    EXPECT_EQ(text, c.text) << Hex(text);
  }
}

struct EncodeCase {
  std::string text;
  std::string code_page;
  std::string bytes;
};

TEST(StateFileCodecTest, EncodeStateText) {
  const std::vector<EncodeCase> cases = {
      {"A=" + kEAcute + kZhong, "UTF-8", kBom + "A=" + kEAcute + kZhong},  // mark only for UTF-8
      {"", "UTF-8", kBom},
      {"A=" + kEAcute, "ISO-8859-1", "A=\xE9"},
      {"A=" + kEuro, "CP1252", "A=\x80"},
      {"A=" + kZhong, "CP1252", "A=?"},  // nothing close: the default character
      {"A=\xFF"
       "b",
       "CP1252", "A=?b"},  // not UTF-8 in memory: one "?" per bad byte
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(Hex(c.text) + "to " + c.code_page);
    const std::string bytes = EncodeStateText(c.text, c.code_page);
    EXPECT_EQ(bytes, c.bytes) << Hex(bytes);
  }
}

// What a file written in each code page reads back as, and that its lines
// are cut only after decoding (a CR in UTF-16 is two bytes).
TEST(StateFileCodecTest, EntriesRoundTripThroughEachCodePage) {
  struct Case {
    std::string code_page;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"UTF-8", kEAcute + kZhong + kGrin},
      {"ISO-8859-1", kEAcute},
      {"CP1252", kEAcute + kEuro},
      {"UTF-16LE", "plain"},  // no mark written: read back only as the same code page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    EntryList list;
    list.Append("EDIT1=" + c.text);
    list.Append("EDIT2=\"a;b\"");
    EntryList back;
    back.LoadFromBytes(list.ToBytes(c.code_page), c.code_page);
    EXPECT_EQ(back.Lines(), list.Lines());
  }

  EntryList utf16;
  utf16.LoadFromBytes(
      "\xFF\xFE"
      "A\0=\0"
      "1\0\r\0\n\0"
      "B\0\r\0"
      "C\0\0\0D\0"s,
      "UTF-8");
  EXPECT_EQ(utf16.Lines(), (std::vector<std::string>{"A=1", "B", "C"}));  // NUL ends the text
}

// Whether the system converts code_page (an unknown code page is written as
// UTF-8 with its mark).
bool SystemKnows(const std::string& code_page) { return EncodeStateText("A", code_page) == "A"; }

// The names of code pages every platform knows, in either case; an unknown
// name writes UTF-8 with its mark and reads as UTF-8, so nothing is lost.
TEST(StateFileCodecTest, CodePageNames) {
  const std::vector<std::pair<std::string, std::string>> known = {
      {"CP1252", "\xE9"},     {"cp1252", "\xE9"},        {"ISO-8859-1", "\xE9"},
      {"iso-8859-1", "\xE9"}, {"UTF-8", kBom + kEAcute},
  };
  for (const auto& [name, bytes] : known) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Hex(EncodeStateText(kEAcute, name)), Hex(bytes));
  }
  for (const char* name : {"CP950", "BIG5"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Hex(EncodeStateText("\xE6\x95\xB8", name)), Hex("\xBC\xC6"));
    EXPECT_EQ(DecodeStateText("\xBC\xC6", name), "\xE6\x95\xB8");
  }
  for (const char* name : {"NO-SUCH-CODE-PAGE", "CP99999", "CP1252X"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Hex(EncodeStateText(kEAcute, name)), Hex(kBom + kEAcute));
    EXPECT_EQ(DecodeStateText("A=" + kEAcute, name), "A=" + kEAcute);
  }
}

// GB18030 holds every character, four bytes for those beyond its two-byte
// range. Where the system lacks it (wine has no code page 54936) there is
// nothing to test.
TEST(StateFileCodecTest, Gb18030HoldsEveryCharacter) {
  if (!SystemKnows("GB18030")) GTEST_SKIP() << "this system has no GB18030 converter";
  const std::string bytes = "A=\xD6\xD0\x94\x39\xFC\x36";
  EXPECT_EQ(Hex(EncodeStateText("A=" + kZhong + kGrin, "GB18030")), Hex(bytes));
  EXPECT_EQ(DecodeStateText(bytes, "GB18030"), "A=" + kZhong + kGrin);
  EXPECT_EQ(DecodeStateText("A=\x81", "GB18030"), "A=" + kReplacement);  // cut off

  EntryList list;
  list.Append("EDIT1=" + kEAcute + kZhong + kGrin);
  EntryList back;
  back.LoadFromBytes(list.ToBytes("GB18030"), "GB18030");
  EXPECT_EQ(back.Lines(), list.Lines());
}

// The main window closed untouched is ASCII: under code page 1252 (a Western
// Windows) every build writes tests/data/untouched_state.txt byte for byte,
// without a mark.
TEST(StateFileCodecTest, UntouchedWindowUnderCodePage1252IsTheSameFileEverywhere) {
  EntryList list;
  for (const std::string& line : test::UntouchedStateLines()) list.Append(line);
  ASSERT_EQ(list.Count(), 19);
  EXPECT_EQ(list.ToBytes("CP1252"), test::ReadBytes(test::DataFile("untouched_state.txt")));
}

// Whatever breaks, mark or tail a file had, and however its lines were
// changed since, the list is written back as its lines in order, each
// ending in CR LF.
TEST(StateFileCodecTest, WrittenBytesAreTheLinesInOrderAfterLoadAndChanges) {
  struct Case {
    const char* what;
    std::string file;
    void (*change)(EntryList&);
    std::string written;  // after the UTF-8 mark
  };
  const Case cases[] = {
      {"as written, untouched", "A=1\r\nB=2\r\n"s, [](EntryList&) {}, "A=1\r\nB=2\r\n"},
      {"LF and CR breaks", "A=1\nB=2\rC=3"s, [](EntryList&) {}, "A=1\r\nB=2\r\nC=3\r\n"},
      {"mark and NUL tail",
       "\xEF\xBB\xBF"
       "A=1\r\n\0B=2\r\n"s,
       [](EntryList&) {}, "A=1\r\n"},
      {"short file (kept inline)", "A=1"s, [](EntryList&) {}, "A=1\r\n"},
      {"same-length replacement", "A=1\r\nB=2\r\n"s, [](EntryList& l) { l.SetValue("a", "9"); },
       "a=9\r\nB=2\r\n"},
      {"longer replacement keeps the place", "A=1\r\nB=2\r\n"s,
       [](EntryList& l) { l.SetValue("A", "long value"); }, "A=long value\r\nB=2\r\n"},
      {"deletion and append", "A=1\r\nB=2\r\nC=3\r\n"s,
       [](EntryList& l) {
         l.SetValue("B", "");
         l.SetValue("D", "4");
       },
       "A=1\r\nC=3\r\nD=4\r\n"},
      {"many replacements", "A=1\r\nB=2\r\n"s,
       [](EntryList& l) {
         for (int i = 0; i < 2000; ++i)
           l.SetValue("A", std::string(static_cast<size_t>(i % 7 + 1), 'x'));
       },
       "A=xxxxx\r\nB=2\r\n"},  // 1999 % 7 + 1 = 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryList list;
    list.LoadFromBytes(c.file, "UTF-8");
    c.change(list);
    EXPECT_EQ(list.ToBytes("UTF-8"), "\xEF\xBB\xBF" + c.written);
    EXPECT_EQ(list.ToBytes("ISO-8859-1"), c.written);
  }
}

// A changed value is stored anew when its length changes, and the old
// characters are dropped once they pile up (above 4 KiB, half the text).
// Whatever the lengths, and wherever the line stands, the written bytes are
// exactly the list's lines: never a stale copy of a replaced line.
TEST(StateFileCodecTest, ValueChangesOfEveryLengthWriteExactlyTheLines) {
  struct Case {
    const char* what;
    std::vector<size_t> lengths;  // of A's value: the first, then each change
  };
  const Case cases[] = {
      {"same length", {3000, 3000}},
      {"shorter", {3000, 1000}},
      {"longer", {10, 5000}},
      {"longer, then shorter past the threshold", {3000, 2000, 1000}},
      {"garbage just below the threshold", {4000, 95, 1}},
      {"garbage just above the threshold", {4097, 1, 2}},
      {"many small changes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 8000, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    for (const bool a_last : {false, true}) {
      for (const bool loaded : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (a_last ? ", A last" : ", A first") +
                     (loaded ? ", loaded with LF breaks" : ", built by Append"));
        const std::string first = "A=" + std::string(c.lengths[0], 'x');
        EntryList list;
        if (loaded) {
          list.LoadFromBytes(a_last ? "B=1\n" + first + "\n" : first + "\nB=1\n", "UTF-8");
        } else {
          for (const std::string& line :
               a_last ? std::vector{"B=1"s, first} : std::vector{first, "B=1"s}) {
            list.Append(line);
          }
        }
        for (size_t i = 1; i < c.lengths.size(); ++i) {
          list.SetValue("A", std::string(c.lengths[i], static_cast<char>('a' + i % 26)));
        }
        const std::string a =
            "A=" + std::string(c.lengths.back(),
                               c.lengths.size() == 1
                                   ? 'x'
                                   : static_cast<char>('a' + (c.lengths.size() - 1) % 26));
        const std::string expected = a_last ? "B=1\r\n" + a + "\r\n" : a + "\r\nB=1\r\n";
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.ToBytes("UTF-8"), kBom + expected);
        EXPECT_EQ(list.ToBytes("ISO-8859-1"), expected);
      }
    }
  }
}

}  // namespace
}  // namespace formkeeper
