// SPDX-License-Identifier: MIT
// The entry list: lines in one contiguous text, a hash index from names to
// their first line, and the load and save through the platform's files.
#include "formkeeper/entry_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "chars.h"
#include "names.h"
#include "platform/platform.h"

namespace formkeeper {

namespace {

// Calls line(start, size) for every line of text, by the rules of SplitLines.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
  text = chars::CutAtNul(text);
  size_t start = 0;
  const size_t n = text.size();
  const char* data = text.data();
  while (start < n) {
    size_t end = start;
    while (end < n && data[end] != '\r' && data[end] != '\n') ++end;
    line(start, end - start);
    if (end < n && data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ++end;
    start = end + 1;  // past the break; at the very end no empty line follows
  }
}

int32_t NameSize(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? -1 : static_cast<int32_t>(eq);
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text,
              [&](size_t start, size_t size) { lines.emplace_back(text.substr(start, size)); });
  return lines;
}

// ---------------------------------------------------------------------------
// The entry list.

// The list's data and the work on it. The public functions hand over to it,
// and it is defined here only, so that it can change without changing
// EntryList's size or layout.
class FORMKEEPER_PERSISTENCE_NO_EXPORT EntryList::Private {
 public:
  // A line's place in text_; name_size is the length of its name part (the
  // text before the first "="), -1 for a line without "=".
  struct Line {
    size_t offset;
    uint32_t size;
    int32_t name_size;
  };

  // One slot of the index: an open-addressing table (linear probing, at
  // most half full) from a name's folded hash to its first line. Names are
  // compared in place against the lines, so the index holds no strings.
  struct IndexSlot {
    uint32_t hash;
    int line;  // -1: empty
  };

  int Count() const { return static_cast<int>(lines_.size()); }
  std::string_view Text(const Line& line) const {
    return std::string_view(text_).substr(line.offset, line.size);
  }
  // The name part of a line with "=".
  std::string_view NameOf(const Line& line) const {
    return std::string_view(text_).substr(line.offset, static_cast<size_t>(line.name_size));
  }
  // Stores the parts as one line, with its CR LF, at the end of text_ and
  // describes it, for the line at position `at` of lines_: an existing line
  // being replaced, whose old characters become garbage, or lines_.size()
  // for a line about to be appended.
  Line Store(std::initializer_list<std::string_view> parts, size_t at);
  // Copies the lines, all but the one at position `except` (none when it is
  // not a position), into a new text without garbage.
  void Compact(size_t except);
  // The slot holding name, or the empty slot where it would go.
  size_t FindSlot(std::string_view name, uint32_t hash) const;
  // Adds line i to a valid index unless an earlier line has its name.
  void IndexLine(int i) const;
  // Enters line i (which has a name, of that hash) in the table, or counts
  // it as shadowed when an earlier line has its name.
  void Insert(int i, uint32_t hash) const;
  // Indexes every line in a table with room for at least room named lines.
  void RebuildIndex(size_t room = 0) const;
  void InvalidateIndex() { index_valid_ = false; }

  // Replaces the lines by those of bytes, keeping the bytes as text_ when
  // they need no decoding and releasing them as soon as they are decoded,
  // so that the file is never held twice longer than its decoding takes.
  void LoadFromOwnedBytes(std::string bytes, const std::string& code_page);
  // When text (at base in text_) is lines as SaveToFile writes them (each
  // followed by CR LF, and no other CR, LF or NUL), cuts it into lines_,
  // which is empty on entry, and returns true; else returns false with
  // lines_ undefined.
  bool CutAsWritten(std::string_view text, size_t base);

  std::string ToBytes(const std::string& code_page) const;
  int IndexOf(std::string_view name) const;
  std::string_view ValueAt(int index) const;
  void AppendEntry(std::string_view name, std::string_view value);
  void SetValue(std::string_view name, std::string_view value);

  // The characters of all lines. Lines added here are each followed by
  // CR LF; lines loaded keep the breaks they had. canonical_: text_ is
  // exactly the lines in order, each followed by CR LF, as the file is
  // written, and nothing else (so never while garbage_ > 0). A replaced or
  // deleted line leaves its old characters behind as garbage; Compact()
  // drops them.
  std::string text_;
  size_t garbage_ = 0;
  bool canonical_ = true;
  std::vector<Line> lines_;
  mutable std::vector<IndexSlot> index_;
  mutable size_t index_used_ = 0;
  mutable size_t shadowed_ = 0;  // lines whose name an earlier line has
  mutable size_t hint_ = 0;      // the line after the last one IndexOf found
  mutable bool index_valid_ = false;
};

EntryList::EntryList() : d_(std::make_unique<Private>()) {}
EntryList::EntryList(const EntryList& other) : d_(std::make_unique<Private>(*other.d_)) {}
EntryList::EntryList(EntryList&& other) noexcept = default;
EntryList& EntryList::operator=(EntryList&& other) noexcept = default;
EntryList::~EntryList() = default;

EntryList& EntryList::operator=(const EntryList& other) {
  if (d_ == nullptr) {
    d_ = std::make_unique<Private>(*other.d_);
  } else if (this != &other) {
    *d_ = *other.d_;
  }
  return *this;
}

void EntryList::LoadFromBytes(std::string_view bytes, const std::string& code_page) {
  d_->LoadFromOwnedBytes(std::string(bytes), code_page);
}

void EntryList::Private::LoadFromOwnedBytes(std::string bytes, const std::string& code_page) {
  std::string storage;
  const std::string_view text = DecodeStateTextView(bytes, code_page, &storage);
  size_t base = 0;  // where the text starts in text_
  if (text.empty()) {
    text_.clear();
  } else if (text.data() == storage.data()) {
    text_ = std::move(storage);
    std::string().swap(bytes);  // decoded: the bytes go before the lines are built
  } else {
    // Valid UTF-8 needs no decoding: the lines stay in the bytes read.
    base = static_cast<size_t>(text.data() - bytes.data());
    text_ = std::move(bytes);
  }
  // A short string moves by copy: look at the text where it is now.
  const std::string_view text_now = std::string_view(text_).substr(base, text.size());
  garbage_ = 0;
  lines_.clear();
  // Text as SaveToFile writes it is cut at each LF; anything else by the
  // general rule.
  const bool as_written = CutAsWritten(text_now, base);
  if (!as_written) {
    lines_.clear();
    ForEachLine(text_now, [&](size_t start, size_t size) {
      lines_.push_back(
          Line{base + start, static_cast<uint32_t>(size), NameSize(text_now.substr(start, size))});
    });
  }
  // Canonical when nothing else is there either (no mark).
  canonical_ = as_written && base == 0 && text_now.size() == text_.size();
  InvalidateIndex();
}

bool EntryList::Private::CutAsWritten(std::string_view text, size_t base) {
  // Each LF (found by memchr) ends a line whose CR comes right before it;
  // when as many CRs end lines as the text holds, it has no other.
  if (text.find('\0') != std::string_view::npos) return false;
  const size_t crs = chars::CountOf(text, '\r');
  lines_.reserve(crs);
  for (size_t start = 0; start < text.size();) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos || lf == start || text[lf - 1] != '\r') return false;
    const std::string_view line = text.substr(start, lf - 1 - start);
    lines_.push_back(Line{base + start, static_cast<uint32_t>(line.size()), NameSize(line)});
    start = lf + 1;
  }
  return lines_.size() == crs;
}

std::string EntryList::Private::ToBytes(const std::string& code_page) const {
  // In memory the text is UTF-8: for a UTF-8 code page it is written as it
  // is, after the mark, without a second copy.
  const bool utf8 = IsUtf8CodePage(code_page);
  const std::string_view mark = utf8 ? "\xEF\xBB\xBF" : "";
  std::string out;
  out.reserve(mark.size() + text_.size() + 2 * lines_.size());
  out.append(mark);
  if (canonical_) {
    out.append(text_);
  } else {
    for (const Line& line : lines_) {
      out.append(Text(line));
      out.append("\r\n", 2);
    }
  }
  return utf8 ? out : EncodeStateText(out, code_page);
}

std::string EntryList::ToBytes(const std::string& code_page) const {
  return d_->ToBytes(code_page);
}

int EntryList::Count() const { return d_->Count(); }

std::string_view EntryList::operator[](int index) const {
  return d_->Text(d_->lines_[static_cast<size_t>(index)]);
}

std::vector<std::string> EntryList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(d_->lines_.size());
  for (const Private::Line& line : d_->lines_) lines.emplace_back(d_->Text(line));
  return lines;
}

void EntryList::Reserve(size_t lines, size_t bytes) {
  Private& d = *d_;
  d.lines_.reserve(lines);
  d.text_.reserve(bytes);
  // An index not built yet is built at its first use, at the right size.
  if (d.index_valid_ && d.index_.size() < lines * 2 + 2) d.RebuildIndex(lines);
}

void EntryList::Clear() {
  Private& d = *d_;
  d.text_.clear();
  d.garbage_ = 0;
  d.canonical_ = true;
  d.lines_.clear();
  d.InvalidateIndex();
}

EntryList::Private::Line EntryList::Private::Store(std::initializer_list<std::string_view> parts,
                                                   size_t at) {
  if (at < lines_.size()) {
    // The old characters of the line stay behind, out of order.
    garbage_ += lines_[at].size;
    canonical_ = false;
  }
  if (garbage_ > 4096 && garbage_ > text_.size() / 2) Compact(at);
  const size_t offset = text_.size();
  for (const std::string_view part : parts) text_.append(part);
  const auto size = static_cast<uint32_t>(text_.size() - offset);
  text_.append("\r\n", 2);
  return Line{offset, size, NameSize(std::string_view(text_).substr(offset, size))};
}

void EntryList::Private::AppendEntry(std::string_view name, std::string_view value) {
  lines_.push_back(Store({name, "=", value}, lines_.size()));
  if (index_valid_) IndexLine(Count() - 1);
}

void EntryList::AppendEntry(std::string_view name, std::string_view value) {
  d_->AppendEntry(name, value);
}

bool EntryList::HasRepeatedNames() const {
  if (!d_->index_valid_) d_->RebuildIndex();
  return d_->shadowed_ > 0;
}

void EntryList::Append(std::string_view line) {
  Private& d = *d_;
  d.lines_.push_back(d.Store({line}, d.lines_.size()));
  if (d.index_valid_) d.IndexLine(d.Count() - 1);
}

void EntryList::Private::Compact(size_t except) {
  std::string text;
  text.reserve(text_.size() - garbage_);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i == except) continue;  // being replaced: its characters are garbage
    Line& line = lines_[i];
    const size_t offset = text.size();
    text.append(Text(line));
    text.append("\r\n", 2);
    line.offset = offset;
  }
  text_ = std::move(text);
  garbage_ = 0;
  // The replacement of a line other than the last one goes to the end, out
  // of order.
  canonical_ = except + 1 >= lines_.size();
}

// Inline: the probe is most of the work of entering a line in the table.
inline size_t EntryList::Private::FindSlot(std::string_view name, uint32_t hash) const {
  const size_t mask = index_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const IndexSlot& s = index_[slot];
    if (s.line < 0) return slot;
    if (s.hash == hash) {
      const Line& line = lines_[static_cast<size_t>(s.line)];
      if (names::Same(NameOf(line), name)) return slot;
    }
  }
}

void EntryList::Private::IndexLine(int i) const {
  const Line& line = lines_[static_cast<size_t>(i)];
  if (line.name_size < 0) return;
  if ((index_used_ + 1) * 2 > index_.size()) {
    RebuildIndex(lines_.size() * 2);  // grows the table and indexes every line, this one too
    return;
  }
  Insert(i, names::Hash(NameOf(line)));
}

inline void EntryList::Private::Insert(int i, uint32_t hash) const {
  IndexSlot& s = index_[FindSlot(NameOf(lines_[static_cast<size_t>(i)]), hash)];
  if (s.line >= 0) {  // an earlier line of that name: first match wins
    ++shadowed_;
    return;
  }
  s = IndexSlot{hash, i};
  ++index_used_;
}

void EntryList::Private::RebuildIndex(size_t room) const {
  // Sized for the lines with a name, the only ones entered: a damaged file
  // of millions of empty lines gets no table to match.
  size_t named = 0;
  for (const Line& line : lines_) named += line.name_size >= 0 ? 1 : 0;
  size_t capacity = 16;
  while (capacity < std::max(named, room) * 2 + 2) capacity *= 2;
  index_.assign(capacity, IndexSlot{0, -1});
  index_used_ = 0;
  shadowed_ = 0;
  hint_ = 0;
  index_valid_ = true;
  // A large table does not fit the caches: the hashes of the lines a few
  // steps ahead are computed first and their slots fetched early, so the
  // misses overlap instead of following one another.
  constexpr size_t kAhead = 8;
  uint32_t ahead[kAhead];
  const size_t n = lines_.size();
  const size_t mask = capacity - 1;
  auto hash_of = [&](size_t i) {
    const Line& line = lines_[i];
    return line.name_size < 0 ? 0u : names::Hash(NameOf(line));
  };
  for (size_t i = 0; i < std::min(n, kAhead); ++i) {
    ahead[i] = hash_of(i);
    __builtin_prefetch(&index_[ahead[i] & mask]);
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t hash = ahead[i % kAhead];
    if (i + kAhead < n) {
      ahead[i % kAhead] = hash_of(i + kAhead);
      __builtin_prefetch(&index_[ahead[i % kAhead] & mask]);
    }
    if (lines_[i].name_size >= 0) Insert(static_cast<int>(i), hash);
  }
}

int EntryList::Private::IndexOf(std::string_view name) const {
  if (!index_valid_) RebuildIndex();
  // Names are usually asked for in the order of the lines. When no name
  // occurs twice, a line whose name matches is the first match, so the line
  // after the last one found is tried before the index.
  int i = -1;
  if (shadowed_ == 0 && hint_ < lines_.size()) {
    const Line& next = lines_[hint_];
    if (next.name_size >= 0 && names::Same(NameOf(next), name)) i = static_cast<int>(hint_);
  }
  if (i < 0) i = index_[FindSlot(name, names::Hash(name))].line;
  if (i >= 0) hint_ = static_cast<size_t>(i) + 1;
  return i;
}

int EntryList::IndexOf(std::string_view name) const { return d_->IndexOf(name); }

std::string_view EntryList::Private::ValueAt(int index) const {
  // The value starts after the line's first "="; its name part equals the
  // name asked for ignoring case, but case mapping may change its length in
  // bytes.
  const Line& line = lines_[static_cast<size_t>(index)];
  if (line.name_size < 0) return {};
  return Text(line).substr(static_cast<size_t>(line.name_size) + 1);
}

std::string_view EntryList::ValueAt(int index) const { return d_->ValueAt(index); }

std::string_view EntryList::Value(std::string_view name) const {
  const int i = d_->IndexOf(name);
  return i < 0 ? std::string_view() : d_->ValueAt(i);
}

void EntryList::Private::SetValue(std::string_view name, std::string_view value) {
  if (!index_valid_) RebuildIndex();
  // One probe serves both the look-up and, for a new name, the insertion.
  const uint32_t hash = names::Hash(name);
  const size_t slot = FindSlot(name, hash);
  const int i = index_[slot].line;
  if (value.empty()) {
    if (i >= 0) {
      garbage_ += lines_[static_cast<size_t>(i)].size;
      canonical_ = false;
      lines_.erase(lines_.begin() + i);
      // Every later position shifts and a later line of the same name may
      // now be the first; erasing is linear anyway, so rebuild on demand.
      InvalidateIndex();
    }
    return;
  }
  if (i >= 0) {
    // Same name up to case, same hash: the index stays right.
    Line& old = lines_[static_cast<size_t>(i)];
    if (old.size == name.size() + 1 + value.size()) {
      // Same length: written over in place.
      char* at = text_.data() + old.offset;
      at = std::copy(name.begin(), name.end(), at);
      *at++ = '=';
      std::copy(value.begin(), value.end(), at);
      old.name_size = static_cast<int32_t>(name.size());
    } else {
      old = Store({name, "=", value}, static_cast<size_t>(i));
    }
  } else if (name.find('=') != std::string_view::npos || (index_used_ + 1) * 2 > index_.size()) {
    // The line's name part is not name itself, or the table must grow.
    AppendEntry(name, value);
  } else {
    lines_.push_back(Store({name, "=", value}, lines_.size()));
    index_[slot] = IndexSlot{hash, Count() - 1};
    ++index_used_;
  }
}

void EntryList::SetValue(std::string_view name, std::string_view value) {
  d_->SetValue(name, value);
}

std::string_view EntryList::NameAt(int index) const {
  const Private::Line& line = d_->lines_[static_cast<size_t>(index)];
  return line.name_size < 0 ? std::string_view() : d_->NameOf(line);
}

// ---------------------------------------------------------------------------
// On disk.

void EntryList::LoadFromFile(const std::string& fn, const std::string& code_page) {
  // Read straight into the buffer the list keeps: no copy on the way.
  d_->LoadFromOwnedBytes(platform::ReadFile(fn, kMaxStateFileSize), code_page);
}

bool LoadStateFile(const std::string& fn, EntryList& entries) {
  if (!platform::FileExists(fn)) return false;
  entries.LoadFromFile(fn);
  return true;
}

void EntryList::SaveToFile(const std::string& fn, const std::string& code_page) const {
  // UTF-8 text kept as it is written goes out without a copy.
  std::string converted;
  std::string_view pieces[2];
  if (d_->canonical_ && IsUtf8CodePage(code_page)) {
    pieces[0] = "\xEF\xBB\xBF";
    pieces[1] = d_->text_;
  } else {
    converted = d_->ToBytes(code_page);
    pieces[0] = converted;
  }
  platform::ReplaceFile(fn, pieces);
}

}  // namespace formkeeper
