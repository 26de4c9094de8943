// SPDX-License-Identifier: MIT
// Fuzz target for the join and split rules. The input is read twice: as a
// joined text, split with both delimiters, and as a list of fields (cut at
// NUL bytes, since a field never holds NUL), joined and split back.
// Properties: splitting never yields a field with NUL; what split gives joins
// and splits back to itself; any NUL-free field list survives a join and
// a split unchanged, also nested as an item list inside a field list; and,
// written in a code page that lacks some of their characters, fields read
// back from the file's bytes as their fitted values with the same structure.
#include <algorithm>
#include <clocale>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "formkeeper/code_page.h"
#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"

namespace formkeeper::fuzz {

namespace {

void CheckDelimiter(std::string_view text, const std::vector<std::string>& fields, char delimiter) {
  const std::vector<std::string> split = SplitFields(text, delimiter);
  for (const auto& field : split) {
    FUZZ_CHECK(field.find('\0') == std::string::npos);
    const std::string_view trimmed = TrimField(field);
    FUZZ_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 32 &&
                                   static_cast<unsigned char>(trimmed.back()) > 32));
  }
  FUZZ_CHECK(SplitFields(JoinFields(split, delimiter), delimiter) == split);
  FUZZ_CHECK(SplitFields(JoinFields(fields, delimiter), delimiter) == fields);
}

// A Western code page: best fit turns fullwidth punctuation and odd blanks
// into the field rules' own characters there.
#ifdef _WIN32
const std::string kFittingCodePage = "CP1252";
#else
const std::string kFittingCodePage = "ISO-8859-1";
#endif

// An item list and an index joined for a file in kFittingCodePage, as the
// keeper joins them, then read back from the file's bytes.
void CheckFitted(const std::vector<std::string>& fields) {
  if (!std::all_of(fields.begin(), fields.end(),
                   [](const std::string& field) { return IsValidUtf8(field); })) {
    return;  // widgets give valid text only
  }
  // The system's fitting follows the locale's; under a UTF-8 one it knows
  // the most characters.
  static const bool locale_set = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  static_cast<void>(locale_set);
  FieldList list(';');
  list.SetCodePage(kFittingCodePage);
  list.AppendList(fields);
  list.Append("-1");
  std::string line;
  list.AppendJoined(&line);
  // The file holds the fitted text exactly: reading its bytes gives the line.
  const std::string text =
      DecodeStateText(EncodeStateText(line, kFittingCodePage), kFittingCodePage);
  FUZZ_CHECK(text == line);
  const std::vector<std::string> back = SplitFields(text, ';');
  FUZZ_CHECK(back.size() == 2 && back[1] == "-1");
  std::vector<std::string> fitted;
  for (const std::string& field : fields) fitted.push_back(FitToCodePage(field, kFittingCodePage));
  FUZZ_CHECK(SplitFields(TrimField(back[0]), ',') == fitted);
}

}  // namespace

int SplitFieldsTarget(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> fields;
  if (!text.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t nul = text.find('\0', start);
      fields.emplace_back(text.substr(start, nul == std::string_view::npos ? nul : nul - start));
      if (nul == std::string_view::npos) break;
      start = nul + 1;
    }
  }

  CheckDelimiter(text, fields, ';');
  CheckDelimiter(text, fields, ',');

  // An item list travels as the first field of a field list, next to an
  // index, as list controls store it.
  const std::vector<std::string> outer = {JoinFields(fields, ','), "-1"};
  const std::vector<std::string> back = SplitFields(JoinFields(outer, ';'), ';');
  FUZZ_CHECK(back == outer);
  FUZZ_CHECK(SplitFields(TrimField(back[0]), ',') == fields);

  CheckFitted(fields);
  return 0;
}

}  // namespace formkeeper::fuzz

FORMKEEPER_FUZZ_ENTRY(SplitFieldsTarget)
