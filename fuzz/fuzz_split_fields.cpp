// Fuzz target for the join and split rules. The input is read twice: as a
// joined text, split with both delimiters, and as a list of fields (cut at
// NUL bytes, since a field never holds NUL), joined and split back.
// Properties: splitting never yields a field with NUL; what split gives joins
// and splits back to itself; and any NUL-free field list survives a join and
// a split unchanged, also nested as an item list inside a field list.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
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
  return 0;
}

}  // namespace formkeeper::fuzz

FORMKEEPER_FUZZ_ENTRY(SplitFieldsTarget)
