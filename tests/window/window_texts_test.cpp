// SPDX-License-Identifier: MIT
// The window's text rules: the application title from the program's file
// name, what the standard error box says about an error, and its text.
#include "window_texts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "formkeeper/errors.h"

namespace formkeeper::window {
namespace {

// Lower case for ASCII letters; the platforms map more, which the
// front-ends' own tests show.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

TEST(WindowTextsTest, TitleIsTheFileNameCutAtItsFirstDotWithItsFirstCharacterKept) {
  struct Case {
    std::string path;
    std::string title;
  };
  const Case cases[] = {
      {"/usr/bin/FormKeeper.bin", "Formkeeper"},
      {"FORMKEEPER.EXE", "Formkeeper"},
      {"formkeeper", "formkeeper"},
      {"/opt/my.tools/Setup.Tool.exe", "Setup"},  // dots in folders do not cut
      {"/bin/.hidden", ""},
      {"", ""},
      {"/bin/", ""},
      {"x", "x"},
      {"/bin/ÉCOLE.exe", "École"},  // the first character whole, not its first byte
      {"\xff\xfe", "\xff\xfe"},     // not UTF-8: the first byte stands for it
#ifdef _WIN32
      {"C:\\Program Files\\FormKeeper\\FORMKEEPER.exe", "Formkeeper"},
      {"C:/Tools\\Prog.exe", "Prog"},
#else
      {"/tmp/a\\B.exe", "a\\b"},  // a backslash is part of a Linux file name
#endif
  };
  for (const Case& c : cases) {
    // ASCII lower case leaves "É" alone; "COLE" gives "cole".
    EXPECT_EQ(ApplicationTitle(c.path, AsciiLower), c.title) << "path \"" << c.path << "\"";
  }
}

TEST(WindowTextsTest, OnlyTheCharactersAfterTheFirstGoToTheLowerCase) {
  std::string seen;
  const auto lower = [&](std::string_view rest) {
    seen = rest;
    std::string marked = "<";
    marked.append(rest);
    marked.push_back('>');
    return marked;
  };
  EXPECT_EQ(ApplicationTitle("C/數量Ab.exe", lower), "數<量Ab>");
  EXPECT_EQ(seen, "量Ab");
}

TEST(WindowTextsTest, ErrorBoxTellsStateFileErrorsInTheirOwnWordsAndOthersPlainly) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::string message;
  };
  const Case cases[] = {
      {"a state file error",
       [] { throw FileCreateError("Cannot create file \"C:\\WXYZ.TXT\". Access denied"); },
       "Cannot create file \"C:\\WXYZ.TXT\". Access denied"},
      {"another one",
       [] { throw FileOpenError("Cannot open file \"/x/WXYZ.TXT\". Permission denied"); },
       "Cannot open file \"/x/WXYZ.TXT\". Permission denied"},
      {"memory ran out", [] { throw std::bad_alloc(); },
       "Not enough memory to complete the operation"},
      {"a run-time error in words", [] { throw std::runtime_error("  The disk is full \n"); },
       "An unexpected error occurred: The disk is full"},
      {"a run-time error naming a function",
       [] { throw std::range_error("wstring_convert::from_bytes"); },
       "An unexpected error occurred"},
      {"a logic error", [] { throw std::out_of_range("vector::_M_range_check: __n is 9"); },
       "An unexpected error occurred"},
      {"a type error", [] { throw std::bad_cast(); }, "An unexpected error occurred"},
      {"no std::exception", [] { throw 42; }, "An unexpected error occurred"},
  };
  for (const Case& c : cases) {
    std::exception_ptr error;
    try {
      c.raise();
    } catch (...) {
      error = std::current_exception();
    }
    EXPECT_EQ(ErrorMessage(error), c.message) << c.what;
  }
}

TEST(WindowTextsTest, ErrorBoxAddsAFullStopAfterCharactersAboveIt) {
  struct Case {
    std::string message;
    std::string text;
  };
  const Case cases[] = {
      {"Cannot create file \"C:\\x\\WXYZ.TXT\". Access denied",
       "Cannot create file \"C:\\x\\WXYZ.TXT\". Access denied."},
      {"Ends with a digit 7", "Ends with a digit 7."},
      {"Already a sentence.", "Already a sentence."},
      {"In brackets (see above)", "In brackets (see above)"},  // ')' is below '.'
      {"Shouted!", "Shouted!"},
      {"Quoted \"x\"", "Quoted \"x\""},
      {"dash -", "dash -"},     // '-' is just below '.'
      {"slash /", "slash /."},  // '/' is just above it
      {"數量", "數量."},        // any non-ASCII character is above
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorBoxText(c.message), c.text) << "message \"" << c.message << "\"";
  }
}

}  // namespace
}  // namespace formkeeper::window
