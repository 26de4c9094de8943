// SPDX-License-Identifier: MIT
// Tests of the state file's text rules: joining and splitting field lists,
// integer fields, trimming, lines, upper-cased names, the entry list's
// case-insensitive look-up (one rule on every platform, checked against a
// plain linear scan over random operations), and the texts of its errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/errors.h"
#include "formkeeper/fields.h"
#include "platform/file_errors.h"

namespace formkeeper {
namespace {

using Fields = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Shows control characters, so a failing case says which input it was.
std::string Visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32) {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[u >> 4]) + "0123456789ABCDEF"[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Visible(const Fields& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    out += (i ? ", [" : "[") + Visible(fields[i]) + "]";
  }
  return out + "}";
}

// ---------------------------------------------------------------------------
// Join and split.

struct JoinCase {
  Fields fields;
  std::string text;
};

// Entries as the state file holds them: each joins to the text and splits
// back to the fields.
TEST(StateFileFieldsTest, EntryValuesJoinAndSplitBothWays) {
  const std::vector<JoinCase> cases = {
      {{"Hello, world"}, R"("Hello, world")"},  // a blank forces quotes, "," does not
      {{"a;b"}, R"("a;b")"},
      {{""}, R"("")"},  // one empty field
      {{"AAA,BBB,CCC,DDD,EEE,FFF,GGG", "2"}, "AAA,BBB,CCC,DDD,EEE,FFF,GGG;2"},
      {{"1"}, "1"},
      {{"", "-1"}, ";-1"},  // an empty item list and no selection
      {{"a=b"}, "a=b"},
      {{R"(1,2,"3 4","say ""hi""")", "3"}, R"("1,2,""3 4"",""say """"hi""""""";3)"},
      {{}, ""},
      {{"x", "", "y"}, "x;;y"},  // empty among several: bare
      {{"\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD"}, "\xC3\xA9t\xC3\xA9;\xE4\xB8\xAD"},  // never quoted
  };
  // One field list for all cases, as the keeper uses one for control after
  // control: the fields it keeps from a longer entry never leak into a
  // shorter one.
  FieldList reused(';');
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(Visible(c.fields) + " <-> " + Visible(c.text));
    EXPECT_EQ(JoinFields(c.fields, ';'), c.text);
    EXPECT_EQ(SplitFields(c.text, ';'), c.fields);
    reused.Split(c.text);
    EXPECT_EQ(Fields(reused.Fields().begin(), reused.Fields().end()), c.fields);
    EXPECT_EQ(reused.Join(), c.text);
    reused.Clear();
    for (const std::string& field : c.fields) reused.AppendEmpty() = field;
    EXPECT_EQ(reused.Join(), c.text);
  }
}

// The list box example: the items make an item list, which travels as one
// field and is quoted a second time.
TEST(StateFileFieldsTest, NestedItemListOfListBox) {
  const Fields items = {"1", "2", "3 4", R"(say "hi")"};
  const std::string item_list = JoinFields(items, ',');
  EXPECT_EQ(item_list, R"(1,2,"3 4","say ""hi""")");
  FieldList fields(';');
  fields.Append(item_list);
  fields.Append("3");
  const std::string value = fields.Join();
  EXPECT_EQ(value, R"("1,2,""3 4"",""say """"hi""""""";3)");

  fields.Clear();
  fields.Split(value);
  ASSERT_EQ(fields.Count(), 2);
  EXPECT_EQ(fields[0], item_list);
  EXPECT_EQ(fields[1], "3");
  EXPECT_EQ(SplitFields(fields[0], ','), items);
}

// A copy of a field list is a list of its own, with the same delimiter; a
// list moved from takes a new value by assignment.
TEST(StateFileFieldsTest, FieldListCopiesAreListsOfTheirOwn) {
  FieldList items(',');
  items.Split("a,b");
  FieldList copy = items;
  items.Split("c");
  EXPECT_EQ(copy.Join(), "a,b");
  EXPECT_EQ(items.Join(), "c");

  FieldList assigned(';');
  assigned.Split("x;y;z");
  assigned = copy;
  copy.Clear();
  EXPECT_EQ(assigned.Delimiter(), ',');
  EXPECT_EQ(assigned.Count(), 2);
  EXPECT_EQ(assigned.Join(), "a,b");
  EXPECT_EQ(copy.Count(), 0);

  FieldList moved = std::move(assigned);
  assigned = items;
  EXPECT_EQ(assigned.Join(), "c");
  EXPECT_EQ(moved.Join(), "a,b");
}

TEST(StateFileFieldsTest, SplitRule) {
  const std::vector<JoinCase> cases = {
      // Blanks separate like the delimiter and are skipped around fields.
      {{"a", "b", "c"}, "a b;c"},
      {{"a", "b", "c"}, "a\tb\nc"},
      {{"a", "b"}, "  a  ;  b  "},
      // Delimiters at the ends and in a row.
      {{"", "a"}, ";a"},
      {{"a", ""}, "a;"},
      {{"a", "", "b"}, "a;;b"},
      {{"a", "", ""}, "a;;"},
      {{"", ""}, ";"},
      {{"", ""}, "  ;"},
      // A trailing delimiter adds an empty field only as the last character.
      {{"a"}, "a; "},
      // Nothing but blanks.
      {{}, ""},
      {{}, "   "},
      {{}, "\x01\x1F "},
      // Quotes.
      {{""}, R"("")"},
      {{"x", "", "y"}, R"(x;"";y)"},
      {{"a", "b"}, R"("a"b)"},  // text straight after a closing quote
      {{"a", "b"}, R"("a" ; b)"},
      {{R"(a"b)"}, R"("a""b")"},
      {{"a;b c"}, R"("a;b c")"},
      {{"a\"b"}, "a\"b"},  // a quote inside a bare field is just a character
      // An unterminated quote takes the rest of the text, quotes collapsed.
      {{"unterminated"}, R"("unterminated)"},
      {{"a", R"(b"c; d)"}, R"(a;"b""c; d)"},
      {{"a", ""}, R"(a;")"},
      // NUL ends the text.
      {{"a", "b"}, std::string("a;b\0;c", 6)},
      {{}, std::string("\0a", 2)},
      // Characters beyond ASCII are never blanks, also right after a
      // delimiter (a combining acute accent starts the next field).
      {{"a",
        "\xCC\x81"
        "b"},
       "a;\xCC\x81"
       "b"},
      {{"\xC2\xA0"}, "\xC2\xA0"},  // no-break space
  };
  FieldList reused(';');
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(Visible(c.text));
    EXPECT_EQ(SplitFields(c.text, ';'), c.fields) << Visible(SplitFields(c.text, ';'));
    reused.Split(c.text);
    EXPECT_EQ(Fields(reused.Fields().begin(), reused.Fields().end()), c.fields);
  }
  // NUL inside an open quote ends the field and the text.
  EXPECT_EQ(SplitFields(std::string("\"a\0b\"", 5), ';'), Fields{"a"});
  // The comma of item lists follows the same rule.
  EXPECT_EQ(SplitFields(R"(1,,"3 4",)", ','), (Fields{"1", "", "3 4", ""}));
  EXPECT_EQ(SplitFields("a;b", ','), (Fields{"a;b"}));
}

// Every list of fields without NUL comes back from its joined text.
TEST(StateFileFieldsTest, AwkwardFieldsRoundTrip) {
  const std::vector<Fields> cases = {
      {"\""},
      {"\"\"", "\""},
      {" leading", "trailing ", " both "},
      {"a;b", "a,b", "a b"},
      {"", ""},
      {"", "", ""},
      {"", "a"},
      {"a", ""},
      {"x", "", "y"},
      {"\x01", "\x1F", "\t", "\r\n", "\x7F"},
      {"=", "==", "a=b"},
      {"\"start", "end\"", "mid\"dle"},
      {"\xE2\x82\xAC", "\xF0\x9F\x98\x80 x"},
  };
  for (char delimiter : {';', ','}) {
    for (const Fields& fields : cases) {
      const std::string text = JoinFields(fields, delimiter);
      SCOPED_TRACE(Visible(fields) + " joined by " + delimiter + " as " + Visible(text));
      EXPECT_EQ(SplitFields(text, delimiter), fields);
    }
  }
}

TEST(StateFileFieldsTest, TrimFieldRemovesCodesUpTo32) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  a b \t\r\n", "a b"},
      {std::string("\0a\0", 3), "a"},
      {"\x01\x1F"
       "1"
       "\x20",
       "1"},
      {"", ""},
      {"   ", ""},
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space stays
  };
  for (const auto& [field, trimmed] : cases) {
    SCOPED_TRACE(Visible(field));
    EXPECT_EQ(TrimField(field), trimmed);
  }
}

// ---------------------------------------------------------------------------
// Integer fields.

struct IntegerCase {
  std::string text;
  std::optional<int32_t> value;
};

TEST(StateFileIntegerTest, ParseIntegerField) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const std::vector<IntegerCase> cases = {
      // Decimal.
      {"0", 0},
      {"7", 7},
      {"0000000000001", 1},
      {"00000000000000000000002147483647", kMax},
      {"123456789", 123456789},
      // Signs and leading spaces.
      {"-1", -1},
      {"+5", 5},
      {"-0", 0},
      {"   12", 12},
      {"  -12", -12},
      // Decimal range edges.
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967295", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      // Hexadecimal prefixes and digits in either case.
      {"$FF", 255},
      {"$ff", 255},
      {"x10", 16},
      {"X10", 16},
      {"0x1f", 31},
      {"0X1F", 31},
      {"$0", 0},
      {"  $A", 10},
      {"+$10", 16},
      // Hexadecimal range and wrap.
      {"$7FFFFFFF", kMax},
      {"$80000000", kMin},
      {"$FFFFFFFF", -1},
      {"$0000000000000FFFFFFFF", -1},
      {"$100000000", std::nullopt},
      {"$1FFFFFFFF", std::nullopt},
      // A "-" before hexadecimal negates with 32-bit wrap.
      {"-$10", -16},
      {"-0x1", -1},
      {"-$80000000", kMin},
      {"-$FFFFFFFF", 1},
      // Nothing to read.
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"0x", std::nullopt},
      {"-$", std::nullopt},
      // Text left over or in the wrong place.
      {"12 ", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"1,000", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"$-1", std::nullopt},
      {"0x-1", std::nullopt},
      {"$ FF", std::nullopt},
      {"0xx1", std::nullopt},
      {"$G", std::nullopt},
      {"\t1", std::nullopt},  // only spaces may lead
      {std::string("1\0", 2), std::nullopt},
      // Only ASCII digits count.
      {"\xEF\xBC\x91", std::nullopt},  // fullwidth digit one
      {"\xD9\xA3", std::nullopt},      // Arabic-Indic digit three
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("\"" + Visible(c.text) + "\"");
    EXPECT_EQ(ParseIntegerField(c.text), c.value);
  }
  EXPECT_EQ(IntegerFieldOr("abc"), -1);
  EXPECT_EQ(IntegerFieldOr("abc", 7), 7);
}

// ---------------------------------------------------------------------------
// Names and lines.

TEST(StateFileTextTest, UpperCaseNameChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCaseName("Edit1"), "EDIT1");
  EXPECT_EQ(UpperCaseName("pageControlA_z"), "PAGECONTROLA_Z");
  // e-acute, u-umlaut and Cyrillic zhe stay lower case.
  EXPECT_EQ(UpperCaseName("\xC3\xA9"
                          "dit\xC3\xBC\xD0\xB6"),
            "\xC3\xA9"
            "DIT\xC3\xBC\xD0\xB6");
}

TEST(StateFileTextTest, SplitLines) {
  const std::vector<std::pair<std::string, Lines>> cases = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},  // mixed, last line without a break
      {"a", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"", {}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},  // NUL ends the text
      {std::string("\0a", 2), {}},
  };
  for (const auto& [text, lines] : cases) {
    SCOPED_TRACE(Visible(text));
    EXPECT_EQ(SplitLines(text), lines);
  }
}

// A loaded text is cut into the lines SplitLines gives, whether it is as the
// keeper writes it (cut at each LF) or not (cut by the general rule), and it
// is written back as exactly those lines.
TEST(StateFileTextTest, LoadedTextCutsIntoTheLinesOfSplitLines) {
  const std::string texts[] = {
      "A=1\r\nB=2\r\n",          // as the keeper writes it
      "A=1\r\n\r\nB=2\r\n",      // with an empty line
      "\r\n",                    // one empty line
      "A=1\r\nB=2",              // the last line without its break
      "A=1\nB=2\n",              // LF only
      "A=1\r\nB=2\n",            // one break without its CR
      "A=1\r\nB\r=2\r\n",        // a CR inside a line
      "A=1\r\r\nB=2\r\n",        // a CR before a CR LF
      "A=1\n\r\nB=2\r\n",        // LF CR LF
      "A=1\rB=2\r",              // CR only
      std::string("A=1\r\nB=2\r\n\0C=3\r\n", 16),  // NUL ends the text
      "\xEF\xBB\xBF" "A=1\r\nB=2\r\n",  // the mark of UTF-8
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(Visible(text));
    EntryList list;
    list.LoadFromBytes(text, "UTF-8");
    const std::string_view decoded = std::string_view(text).substr(text.starts_with("\xEF") ? 3 : 0);
    const Lines lines = SplitLines(decoded);
    EXPECT_EQ(list.Lines(), lines);
    std::string written;
    for (const std::string& line : lines) written += line + "\r\n";
    EXPECT_EQ(list.ToBytes("ISO-8859-1"), written);
  }
}

// ---------------------------------------------------------------------------
// The entry list.

EntryList ListOf(const Lines& lines) {
  EntryList list;
  for (const std::string& line : lines) list.Append(line);
  return list;
}

TEST(StateFileEntryListTest, ValueFindsFirstLineIgnoringCase) {
  const EntryList list = ListOf({
      "EDIT1",         // no "=": never matches
      "edit1=lower",   // matches EDIT1 ignoring case
      "EDIT1=second",  // shadowed by the line above
      "Edit2=a=b",     // the value holds "="
      "\xC3\x89"
      "DIT3=accented",                      // E-acute, upper case
      "\xD0\x9F\xD0\xA0\xD0\x98=cyrillic",  // Cyrillic PRI, upper case
      "\xC4\xB1"
      "D=dotless",  // dotless i: upper case is ASCII I
      "=empty name",
      "EDIT4=",
  });
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"EDIT1", "lower"},
      {"Edit1", "lower"},
      {"eDiT1", "lower"},
      {"EDIT2", "a=b"},
      {"\xC3\xA9"
       "dit3",
       "accented"},  // e-acute, lower case
      {"\xD0\xBF\xD1\x80\xD0\xB8", "cyrillic"},
      // The value starts after the line's "=", not after as many bytes as
      // the asked name has.
      {"ID", "dotless"},
      {"", "empty name"},
      {"EDIT4", ""},
      {"EDIT", ""},
      {"EDIT1=", ""},
      {"MISSING", ""},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(list.Value(name), value);
  }
}

// The one rule by which names compare, the same on every platform (a file
// written by one build reads the same in another): each character by its
// simple upper case, a byte that is not part of UTF-8 equal only to itself.
// No locale takes part: Turkish i and German sharp s follow the rule too.
TEST(StateFileEntryListTest, NamesCompareByOneRuleOnEveryPlatform) {
  struct Case {
    const char* what;
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {"ASCII", "edit1", "EDIT1", true},
      {"ASCII, another name", "EDIT1", "EDIT2", false},
      {"ASCII non-letters 32 apart", "@[", "`{", false},
      {"a prefix", "EDIT", "EDIT1", false},
      {"empty names", "", "", true},
      {"accented Latin", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},  // ete, ETE
      {"y with diaeresis, upper case outside Latin-1", "\xC3\xBF", "\xC5\xB8", true},
      {"accent matters", "E", "\xC3\x89", false},
      {"Greek", "\xCF\x83", "\xCE\xA3", true},                    // sigma, Sigma
      {"Greek final sigma", "\xCF\x82", "\xCF\x83", true},        // both Sigma
      {"micro sign and Greek mu", "\xC2\xB5", "\xCE\xBC", true},  // both Mu
      {"Cyrillic", "\xD0\xB6\xD0\xB8", "\xD0\x96\xD0\x98", true},
      {"Cyrillic A is not Latin A", "\xD0\x90", "A", false},
      {"sharp s: words in lower and upper case",
       "stra\xC3\x9F"
       "e",
       "STRA\xC3\x9F"
       "E",
       true},
      {"sharp s is not SS",
       "STRA\xC3\x9F"
       "E",
       "STRASSE", false},
      {"sharp s is not capital sharp s", "\xC3\x9F", "\xE1\xBA\x9E", false},
      {"Turkish dotless i is I", "\xC4\xB1", "I", true},
      {"Turkish dotless i is i", "\xC4\xB1", "i", true},
      {"Turkish dotted I is not i", "\xC4\xB0", "i", false},
      {"Armenian", "\xD5\xA1\xD5\xA2", "\xD4\xB1\xD4\xB2", true},
      {"CJK, the same characters", "\xE6\x95\xB8\xE9\x87\x8F", "\xE6\x95\xB8\xE9\x87\x8F", true},
      {"CJK, traditional and simplified", "\xE6\x95\xB8", "\xE6\x95\xB0", false},
      {"fullwidth Latin", "\xEF\xBD\x81", "\xEF\xBC\xA1", true},
      {"invalid byte equal to itself", "a\xFF", "A\xFF", true},
      {"invalid bytes", "\xFF", "\xFE", false},
      {"Latin-1 byte and its letter in UTF-8", "\xE9", "\xC3\xA9", false},
      {"sequence cut short", "\xC3", "\xC3\x83", false},
      // Names of eight bytes and more, compared and hashed a word at a time.
      {"long ASCII, two whole words", "abcdefghijklmnop", "ABCDEFGHIJKLMNOP", true},
      {"long ASCII, case differs in the last bytes", "ListBoxNumber12", "LISTBOXNUMBER12", true},
      {"long ASCII, differs in the last byte", "ListBoxNumber12", "ListBoxNumber13", false},
      {"long ASCII, differs in the first word", "ListBoxNumber12", "LastBoxNumber12", false},
      {"long ASCII, one byte longer", "ABCDEFGHIJ", "ABCDEFGHIJK", false},
      {"long ASCII, the ends of the letters", "zzzzZZZZaaaaAAAA", "ZZZZzzzzAAAAaaaa", true},
      {"long ASCII non-letters 32 apart", "@@@@[[[[````", "````{{{{@@@@", false},
      {"long, a letter beyond ASCII after the first word",
       "Einstellungen\xC3\xA4", "EINSTELLUNGEN\xC3\x84", true},
      {"long, a letter beyond ASCII in the last bytes", "abcdefghi\xC3\xA9",
       "ABCDEFGHI\xC3\x89", true},
      {"long, dotless i folds to the I of a shorter ASCII name", "ABCDEFGH\xC4\xB1", "abcdefghi",
       true},
      {"long, invalid byte after the first word", "abcdefgh\xFFxyz", "ABCDEFGH\xFFXYZ", true},
      {"long, letters beyond ASCII differ amid ASCII words", "abcdefgh\xC3\xA9ijklmnopqr",
       "ABCDEFGH\xC3\xA8IJKLMNOPQR", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": [" + c.a + "] and [" + c.b + "]");
    for (const auto& [stored, asked] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      // Found through the index (by the hash, then compared)...
      const EntryList list = ListOf({"OTHER=0", stored + "=1"});
      EXPECT_EQ(list.Value(asked), c.same ? "1" : "");
      EXPECT_EQ(list.IndexOf(asked), c.same ? 1 : -1);
      // ...and as the next line after the last one found (compared only).
      EXPECT_EQ(ListOf({stored + "=1"}).IndexOf(asked), c.same ? 0 : -1);
    }
  }
}

TEST(StateFileEntryListTest, SetValueReplacesAppendsAndDeletes) {
  EntryList list = ListOf({"A=1", "NOEQUALS", "B=2", "b=3"});
  ASSERT_EQ(list.Value("B"), "2");  // builds the index before the changes

  list.SetValue("a", "10");  // replaced in place, under the name as given
  list.SetValue("C", "4");   // appended
  EXPECT_EQ(list.Lines(), (Lines{"a=10", "NOEQUALS", "B=2", "b=3", "C=4"}));

  list.SetValue("B", "");  // deletes the first B only; the second now counts
  EXPECT_EQ(list.Lines(), (Lines{"a=10", "NOEQUALS", "b=3", "C=4"}));
  EXPECT_EQ(list.Value("B"), "3");
  EXPECT_EQ(list.Value("C"), "4");

  list.SetValue("NOEQUALS", "");  // a line without "=" is no entry
  list.SetValue("MISSING", "");
  EXPECT_EQ(list.Count(), 4);

  list.Append("A=shadowed");  // a later duplicate does not win
  list.Append("D=5");
  EXPECT_EQ(list.Value("A"), "10");
  EXPECT_EQ(list.Value("D"), "5");

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Value("A"), "");
  list.SetValue("A", "again");
  EXPECT_EQ(list.Lines(), (Lines{"A=again"}));
}

TEST(StateFileEntryListTest, LoadFromBytesReplacesLinesAndIndex) {
  EntryList list = ListOf({"OLD=1"});
  ASSERT_EQ(list.Value("OLD"), "1");
  list.LoadFromBytes(
      "\xEF\xBB\xBF"
      "new=2\r\nOLDER=3",
      "UTF-8");
  EXPECT_EQ(list.Lines(), (Lines{"new=2", "OLDER=3"}));
  EXPECT_EQ(list.Value("OLD"), "");
  EXPECT_EQ(list.Value("NEW"), "2");
  EXPECT_EQ(list.ToBytes("UTF-8"),
            "\xEF\xBB\xBF"
            "new=2\r\nOLDER=3\r\n");
}

// A copy is a list of its own, its index too: a change to either leaves the
// other as it was, also when the index was built before the copy. A list
// moved from takes a new value by assignment.
TEST(StateFileEntryListTest, CopiesAndMovesAreListsOfTheirOwn) {
  EntryList original = ListOf({"A=1", "B=2"});
  ASSERT_EQ(original.Value("B"), "2");  // builds the index before the copy

  EntryList copy = original;
  copy.SetValue("A", "9");        // same length: written over in place
  copy.SetValue("C", "3");        // appended and indexed
  original.SetValue("B", "");     // deleted
  original.SetValue("a", "one");  // replaced by a longer line
  EXPECT_EQ(original.Lines(), (Lines{"a=one"}));
  EXPECT_EQ(copy.Lines(), (Lines{"A=9", "B=2", "C=3"}));
  EXPECT_EQ(copy.Value("B"), "2");
  EXPECT_EQ(copy.Value("a"), "9");
  EXPECT_EQ(original.Value("C"), "");

  EntryList assigned = ListOf({"OLD=1"});
  ASSERT_EQ(assigned.Value("OLD"), "1");
  assigned = copy;
  copy.Clear();
  EXPECT_EQ(assigned.Lines(), (Lines{"A=9", "B=2", "C=3"}));
  EXPECT_EQ(assigned.Value("C"), "3");
  EXPECT_EQ(assigned.Value("OLD"), "");

  EntryList moved = std::move(assigned);
  EXPECT_EQ(moved.Value("B"), "2");
  assigned = moved;
  assigned.SetValue("D", "4");
  EXPECT_EQ(moved.Value("D"), "");
  moved = std::move(assigned);
  EXPECT_EQ(moved.Value("D"), "4");
  EXPECT_EQ(moved.ToBytes("UTF-8"),
            "\xEF\xBB\xBF"
            "A=9\r\nB=2\r\nC=3\r\nD=4\r\n");
}

// The index must answer exactly like a first-match scan of the lines. The
// names are drawn from pieces whose case classes are known, so the reference
// needs no case mapping of its own.
TEST(StateFileEntryListTest, IndexAgreesWithLinearScanOverRandomOperations) {
  struct Piece {
    const char* text;
    char fold_class;
  };
  const Piece pieces[] = {
      {"a", 'a'},        {"A", 'a'},        {"b", 'b'},        {"B", 'b'},
      {"1", '1'},        {"\xC3\xA9", 'e'}, {"\xC3\x89", 'e'},  // e-acute / E-acute
      {"\xD0\xB6", 'z'}, {"\xD0\x96", 'z'},                     // Cyrillic zhe
      {"i", 'i'},        {"I", 'i'},        {"\xC4\xB1", 'i'},  // dotless i folds to I
  };
  struct RefLine {
    std::string text;
    std::optional<std::string> folded;  // none for a line without "="
  };

  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto random_name = [&](std::string* folded) {
      std::string name;
      folded->clear();
      const int length = 1 + pick(3);
      for (int k = 0; k < length; ++k) {
        const Piece& p = pieces[pick(static_cast<int>(std::size(pieces)))];
        name += p.text;
        folded->push_back(p.fold_class);
      }
      return name;
    };
    auto random_value = [&] {
      static const char* const kValues[] = {"", "", "1", "x=y", "=", "v w"};
      return std::string(kValues[pick(static_cast<int>(std::size(kValues)))]);
    };
    auto ref_value = [](const std::vector<RefLine>& ref, const std::string& folded) -> int {
      for (size_t i = 0; i < ref.size(); ++i) {
        if (ref[i].folded == folded) return static_cast<int>(i);
      }
      return -1;
    };

    EntryList list;
    std::vector<RefLine> ref;
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
      std::string folded;
      const std::string name = random_name(&folded);
      const int op = pick(20);
      if (op < 4) {  // append an entry, maybe a duplicate
        const std::string line = name + "=" + random_value();
        list.Append(line);
        ref.push_back({line, folded});
      } else if (op < 5) {  // append a line without "="
        list.Append(name);
        ref.push_back({name, std::nullopt});
      } else if (op < 12) {  // set or delete
        const std::string value = random_value();
        list.SetValue(name, value);
        const int i = ref_value(ref, folded);
        if (value.empty()) {
          if (i >= 0) ref.erase(ref.begin() + i);
        } else if (i >= 0) {
          ref[static_cast<size_t>(i)] = {name + "=" + value, folded};
        } else {
          ref.push_back({name + "=" + value, folded});
        }
      } else if (op < 19) {  // look up
        const int i = ref_value(ref, folded);
        const std::string expected = i < 0 ? ""
                                           : ref[static_cast<size_t>(i)].text.substr(
                                                 ref[static_cast<size_t>(i)].text.find('=') + 1);
        ASSERT_EQ(list.Value(name), expected) << name;
      } else if (pick(10) == 0) {
        list.Clear();
        ref.clear();
      }
      ASSERT_EQ(list.Count(), static_cast<int>(ref.size()));
    }
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(list[static_cast<int>(i)], ref[i].text);
  }
}

// ---------------------------------------------------------------------------
// Error texts.

// The system's message follows the error's own full stop, so its trailing
// blanks, line breaks and full stops go: Windows' messages end in ".\r\n",
// in the user's language (an ideographic full stop in Chinese).
TEST(StateFileErrorTextTest, SystemMessageLosesTrailingBlanksBreaksAndFullStops) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Permission denied", "Permission denied"},
      {"Access is denied.\r\n", "Access is denied"},
      {"Sharing violation. \t\n.", "Sharing violation"},
      {"\xE5\xAD\x98\xE5\x8F\x96\xE8\xA2\xAB\xE6\x8B\x92\xE3\x80\x82\r\n",  // ideographic
       "\xE5\xAD\x98\xE5\x8F\x96\xE8\xA2\xAB\xE6\x8B\x92"},
      {"X\xEF\xBC\x8E", "X"},                                  // fullwidth full stop
      {"X\xEF\xBD\xA1.\xE3\x80\x82 ", "X"},                    // halfwidth, mixed
      {"Version 1.2 is required", "Version 1.2 is required"},  // only at the end
      {"\xE3\x80\x82\xE3\x80\x82...", ""},
      {"", ""},
  };
  for (const auto& [message, trimmed] : cases) {
    SCOPED_TRACE(Visible(message));
    EXPECT_EQ(platform::TrimSystemMessage(message), trimmed);
  }
}

TEST(StateFileErrorTextTest, ErrorsNameTheFullPathAndTheSystemsMessage) {
  const std::string path = "C:\\Users\\\xE6\x95\xB8\\WXYZ.TXT";
  try {
    platform::ThrowOpenError(path, "File not found.\r\n");
  } catch (const FileOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". File not found");
  }
  try {
    platform::ThrowCreateError(path, "Access denied.");
  } catch (const FileCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". Access denied");
  }
  try {
    platform::ThrowWriteError(path, "Disk full.\r\n");
  } catch (const FileWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + path + "\". Disk full");
  }
}

}  // namespace
}  // namespace formkeeper
