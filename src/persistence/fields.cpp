// SPDX-License-Identifier: MIT
// The join and split rules of field lists and item lists, trimming, integer
// fields and the upper-casing of names.
#include "formkeeper/fields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "chars.h"
#include "formkeeper/code_page.h"
#include "utf8.h"

namespace formkeeper {

namespace {

// The characters that make any field quoted: the quote and the blanks. A
// table, so that the test of each character is one look-up and a compare
// with the delimiter (three compares took a tenth of a save).
constexpr auto kForcesQuoting = [] {
  std::array<bool, 256> forces{};
  for (int c = 0; c < 256; ++c) forces[c] = c == kQuoteChar || chars::IsBlank(static_cast<char>(c));
  return forces;
}();

bool NeedsQuoting(std::string_view field, char delimiter) {
  for (const char c : field) {
    if (c == delimiter || kForcesQuoting[static_cast<unsigned char>(c)]) return true;
  }
  return false;
}

// Splits text into the first strings of fields, written over so that their
// storage is used again (more are added as needed), and returns how many
// fields text holds; the strings after them are left as they are.
size_t SplitReusing(std::string_view text, char delimiter, std::vector<std::string>& fields) {
  text = chars::CutAtNul(text);
  size_t count = 0;
  auto next_field = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    return field;
  };
  const size_t n = text.size();
  size_t p = 0;
  auto skip_blanks = [&] {
    while (p < n && chars::IsBlank(text[p])) ++p;
  };

  skip_blanks();
  while (p < n) {
    std::string& field = next_field();
    if (text[p] == kQuoteChar) {
      // Up to the closing quote; a doubled quote stands for one.
      ++p;
      bool closed = false;
      while (p < n) {
        const size_t quote = std::min(text.find(kQuoteChar, p), n);
        field.append(text.substr(p, quote - p));
        p = quote;
        if (p == n) break;
        if (p + 1 < n && text[p + 1] == kQuoteChar) {  // doubled: one quote
          field.push_back(kQuoteChar);
          p += 2;
          continue;
        }
        ++p;
        closed = true;
        break;
      }
      // The writer never leaves a quote open; take the rest as the last
      // field rather than failing.
      if (!closed) break;
    } else {
      const size_t start = p;
      while (p < n && text[p] != delimiter && !chars::IsBlank(text[p])) ++p;
      field.assign(text.substr(start, p - start));
    }
    skip_blanks();
    if (p < n && text[p] == delimiter) {
      // Only a delimiter that is the very last character adds a trailing
      // empty field; one followed by blanks does not.
      if (p == n - 1) next_field();
      ++p;
      skip_blanks();
    }
  }
  return count;
}

// fields joined at delimiter as AppendJoinedFields does, each fitted to
// code_page first (none when it is empty). Most fields are ASCII only,
// which every code page keeps as it is: they are joined as they stand.
void AppendJoinedFitted(std::span<const std::string> fields, char delimiter,
                        const std::string& code_page, std::string* out) {
  const auto ascii = [](const std::string& field) {
    return utf8::AsciiPrefix(field) == field.size();
  };
  if (code_page.empty() || std::all_of(fields.begin(), fields.end(), ascii)) {
    AppendJoinedFields(fields, delimiter, out);
    return;
  }
  std::vector<std::string> fitted;
  fitted.reserve(fields.size());
  for (const std::string& field : fields) {
    fitted.push_back(ascii(field) ? field : FitToCodePage(field, code_page));
  }
  AppendJoinedFields(fitted, delimiter, out);
}

}  // namespace

std::string JoinFields(const std::vector<std::string>& fields, char delimiter) {
  std::string out;
  AppendJoinedFields(fields, delimiter, &out);
  return out;
}

void AppendJoinedFields(std::span<const std::string> fields, char delimiter, std::string* out) {
  if (fields.size() == 1 && fields[0].empty()) {
    out->append(2, kQuoteChar);
    return;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out->push_back(delimiter);
    const std::string_view field = fields[i];
    if (!NeedsQuoting(field, delimiter)) {
      out->append(field);
      continue;
    }
    // Quoted, each inner quote doubled.
    out->push_back(kQuoteChar);
    for (size_t start = 0;;) {
      const size_t quote = field.find(kQuoteChar, start);
      out->append(field.substr(start, quote - start));
      if (quote == std::string_view::npos) break;
      out->append(2, kQuoteChar);
      start = quote + 1;
    }
    out->push_back(kQuoteChar);
  }
}

std::vector<std::string> SplitFields(std::string_view text, char delimiter) {
  std::vector<std::string> fields;
  // Room for as many fields as the text may hold, so that the vector is
  // allocated once (it grew three times for a list of three items).
  size_t delimiters = 0;
  for (const char c : text) delimiters += c == delimiter ? 1 : 0;
  fields.reserve(delimiters + 1);
  SplitFieldsInto(text, delimiter, &fields);
  return fields;
}

void SplitFieldsInto(std::string_view text, char delimiter, std::vector<std::string>* out) {
  out->resize(SplitReusing(text, delimiter, *out));
}

// The list's data, here only, so that it can change without changing
// FieldList's size or layout.
class FORMKEEPER_PERSISTENCE_NO_EXPORT FieldList::Private {
 public:
  explicit Private(char delimiter) : delimiter_(delimiter) {}

  char delimiter_;
  // The code page fields are fitted to when joined; empty for none.
  std::string code_page_;
  // The first count_ are the fields; the others only keep their storage.
  std::vector<std::string> fields_;
  size_t count_ = 0;
};

FieldList::FieldList(char delimiter) : d_(std::make_unique<Private>(delimiter)) {}
FieldList::FieldList(const FieldList& other) : d_(std::make_unique<Private>(*other.d_)) {}
FieldList::FieldList(FieldList&& other) noexcept = default;
FieldList& FieldList::operator=(FieldList&& other) noexcept = default;
FieldList::~FieldList() = default;

FieldList& FieldList::operator=(const FieldList& other) {
  if (d_ == nullptr) {
    d_ = std::make_unique<Private>(*other.d_);
  } else if (this != &other) {
    *d_ = *other.d_;
  }
  return *this;
}

char FieldList::Delimiter() const { return d_->delimiter_; }

void FieldList::Clear() { d_->count_ = 0; }

int FieldList::Count() const { return static_cast<int>(d_->count_); }

const std::string& FieldList::operator[](int index) const {
  return d_->fields_[static_cast<size_t>(index)];
}

std::span<const std::string> FieldList::Fields() const { return {d_->fields_.data(), d_->count_}; }

std::string& FieldList::AppendEmpty() {
  Private& d = *d_;
  if (d.count_ == d.fields_.size()) d.fields_.emplace_back();
  std::string& field = d.fields_[d.count_++];
  field.clear();
  return field;
}

void FieldList::Split(std::string_view text) {
  d_->count_ = SplitReusing(text, d_->delimiter_, d_->fields_);
}

void FieldList::SetCodePage(std::string code_page) {
  d_->code_page_ = IsUtf8CodePage(code_page) ? std::string() : std::move(code_page);
}

const std::string& FieldList::CodePage() const { return d_->code_page_; }

void FieldList::AppendList(std::span<const std::string> items) {
  AppendJoinedFitted(items, ',', d_->code_page_, &AppendEmpty());
}

void FieldList::AppendJoined(std::string* out) const {
  AppendJoinedFitted({d_->fields_.data(), d_->count_}, d_->delimiter_, d_->code_page_, out);
}

std::string_view TrimField(std::string_view field) {
  auto is_trimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0;
  size_t end = field.size();
  while (begin < end && is_trimmed(field[begin])) ++begin;
  while (end > begin && is_trimmed(field[end - 1])) --end;
  return field.substr(begin, end - begin);
}

std::optional<int32_t> ParseIntegerField(std::string_view text) {
  size_t p = 0;
  const size_t n = text.size();
  while (p < n && text[p] == ' ') ++p;
  bool negative = false;
  if (p < n && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }

  bool hex = false;
  if (p < n && (text[p] == '$' || text[p] == 'x' || text[p] == 'X')) {
    hex = true;
    ++p;
  } else if (p + 1 < n && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    hex = true;
    p += 2;
  }
  if (p == n) return std::nullopt;  // empty, a lone sign or a lone prefix

  // Accumulate in 64 bits and stop as soon as the value leaves its range, so
  // any number of digits (and of leading zeros) is safe.
  uint64_t value = 0;
  if (hex) {
    for (; p < n; ++p) {
      const char c = text[p];
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // 80000000..FFFFFFFF wrap into the negative range; "-" negates with the
    // same 32-bit wrap.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }

  const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  for (; p < n; ++p) {
    const char c = text[p];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return std::nullopt;
  }
  const int64_t signed_value =
      negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  return static_cast<int32_t>(signed_value);
}

std::string UpperCaseName(std::string_view name) {
  std::string upper;
  AppendUpperCaseName(name, &upper);
  return upper;
}

void AppendUpperCaseName(std::string_view name, std::string* out) {
  const size_t at = out->size();
  out->append(name);
  std::transform(out->begin() + static_cast<std::ptrdiff_t>(at), out->end(),
                 out->begin() + static_cast<std::ptrdiff_t>(at),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

}  // namespace formkeeper
