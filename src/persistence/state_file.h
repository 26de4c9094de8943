// The state file: its bytes, its lines, the NAME=VALUE entries, and the rules
// by which a list of text fields is joined into one text and split back.
// These rules are fixed: a file written by any build must read back the same
// in any other. In memory all text is UTF-8; the file itself is stored in the
// default narrow code page (see DefaultCodePage).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace formkeeper {

// ---------------------------------------------------------------------------
// Errors. what() is the full message shown to the user.

class StateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Cannot open file "<full path>". <system message>": the file exists but
// cannot be read.
class FileOpenError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

// "Cannot create file "<full path>". <system message>": the file cannot be
// created or replaced (read-only folder or file, another instance holds it).
class FileCreateError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

// "Cannot write file "<full path>". <system message>": writing failed part-way
// (a full disk, an I/O error). The previous file is left as it was.
class FileWriteError : public StateFileError {
 public:
  using StateFileError::StateFileError;
};

// ---------------------------------------------------------------------------
// Files and code pages.

// fn resolved against the current working directory (no links resolved).
std::string ExpandFileName(const std::string& fn);

// True only for an existing regular file (following links), not a folder.
bool FileExists(const std::string& fn);

// Deletes fn; the outcome is ignored, so a missing or undeletable file is no
// error.
void DeleteStateFile(const std::string& fn);

// The narrow code page in which the state file is stored: the character set
// of the user's locale (LC_ALL/LC_CTYPE/LANG), as iconv names it, except that
// the plain C/POSIX locale (which reports ASCII) gives "UTF-8", so that no
// character a user typed is lost. Computed once per process.
const std::string& DefaultCodePage();

// Bytes of a state file to text (UTF-8). A leading byte-order mark decides:
// EF BB BF is UTF-8, decoded strictly (any invalid sequence makes the whole
// text empty); FF FE is UTF-16LE, FE FF UTF-16BE (a final odd byte is
// ignored). Without a mark the bytes are decoded from code_page, invalid
// bytes becoming U+FFFD (an unknown code page reads as UTF-8). Never throws
// on content.
std::string DecodeStateText(std::string_view bytes, const std::string& code_page);

// DecodeStateText without a copy where none is needed: returns a view into
// bytes when they are valid UTF-8 read as UTF-8, otherwise a view of the
// decoded text, which is stored in *storage.
std::string_view DecodeStateTextView(std::string_view bytes, const std::string& code_page,
                                     std::string* storage);

// Whether code_page names UTF-8 ("UTF-8", "utf8", ...).
bool IsUtf8CodePage(const std::string& code_page);

// Text (UTF-8) to the bytes of a state file in code_page, characters the code
// page lacks written as their closest equivalent or "?" (iconv //TRANSLIT).
// A byte-order mark EF BB BF is written first only when code_page is UTF-8;
// an unknown code page writes UTF-8 with that mark, which reads back anywhere.
std::string EncodeStateText(std::string_view text, const std::string& code_page);

// Cuts text into lines: a line ends at CR, LF or CR LF; a final line without
// a break is a line; a break at the very end adds no empty line; a NUL ends
// the text. An empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text);

// ---------------------------------------------------------------------------
// Fields.

// The quote character of field lists and item lists.
inline constexpr char kQuoteChar = '"';

// Joins fields with delimiter (";" for field lists, "," for item lists).
// One single empty field is written as "" (two quote characters); otherwise
// fields are separated by the delimiter, and a field is quoted (with inner
// quotes doubled) when it holds the delimiter, a quote or a character with
// code 1..32. An empty list gives the empty text.
std::string JoinFields(const std::vector<std::string>& fields, char delimiter);

// Splits text into fields: blanks (codes 1..32) separate fields like the
// delimiter does and are skipped around them; a leading delimiter gives a
// leading empty field, two in a row an empty field between, a trailing one a
// trailing empty field; a quoted field runs to its closing quote with doubled
// quotes standing for one (an unterminated one runs to the end of the text);
// text straight after a closing quote starts a new field; NUL ends the text.
// An empty or blank text gives no fields.
std::vector<std::string> SplitFields(std::string_view text, char delimiter);
// SplitFields into *out (replacing what it held), reusing its storage.
void SplitFieldsInto(std::string_view text, char delimiter, std::vector<std::string>* out);

// Removes characters with codes 0..32 from both ends.
std::string_view TrimField(std::string_view field);

// Reads an integer field. Accepted: optional spaces, an optional sign "+" or
// "-", then either decimal digits 0-9 or a hexadecimal number (0-9, a-f,
// A-F) introduced by "$", "x", "X", "0x" or "0X"; the whole text must be
// used. Range: decimal must fit a signed 32-bit integer; hexadecimal may be
// at most FFFFFFFF (any number of leading zeros) and 80000000..FFFFFFFF wrap
// into the negative range; a "-" before a hexadecimal number negates it with
// 32-bit wrap ("-$10" is -16). Anything else (empty text, a lone sign or
// prefix, trailing characters, overflow) gives std::nullopt.
std::optional<int32_t> ParseIntegerField(std::string_view text);

// The integer a field stands for: ParseIntegerField, or -1 when it fails.
inline int32_t IntegerFieldOr(std::string_view text, int32_t fallback = -1) {
  return ParseIntegerField(text).value_or(fallback);
}

// A component name as it stands in the file: ASCII a-z upper-cased, every
// other character unchanged.
std::string UpperCaseName(std::string_view name);

// An ordered list of text fields with a fixed delimiter.
class FieldList {
 public:
  explicit FieldList(char delimiter = ';') : delimiter_(delimiter) {}

  char Delimiter() const { return delimiter_; }
  void Clear() { fields_.clear(); }
  void Append(std::string field) { fields_.push_back(std::move(field)); }
  int Count() const { return static_cast<int>(fields_.size()); }
  const std::string& operator[](int index) const { return fields_[static_cast<size_t>(index)]; }
  const std::vector<std::string>& Fields() const { return fields_; }

  std::string Join() const { return JoinFields(fields_, delimiter_); }
  // Replaces the fields by those of text.
  void Split(std::string_view text) { SplitFieldsInto(text, delimiter_, &fields_); }

 private:
  char delimiter_;
  std::vector<std::string> fields_;
};

// ---------------------------------------------------------------------------
// The entry list: the state file in memory, an ordered list of lines
// "NAME=VALUE". The first "=" separates name and value; a line without "="
// never matches a name. Names compare case-insensitively (ASCII and, for
// other letters, Unicode simple case mapping). Look-ups go through a hash
// index from name to first matching line, so a load of m lines and n
// look-ups costs O(n + m).
class EntryList {
 public:
  // Replaces the lines by those of file fn, decoded as DecodeStateText says.
  // Takes a shared advisory lock while reading when it can.
  // Throws FileOpenError when fn cannot be opened or read.
  void LoadFromFile(const std::string& fn) { LoadFromFile(fn, DefaultCodePage()); }
  void LoadFromFile(const std::string& fn, const std::string& code_page);

  // Writes every line followed by CR LF, encoded by EncodeStateText, to fn:
  // the bytes go to a temporary file in the same folder, which is flushed to
  // disk and renamed over fn, so fn holds either the old or the new content
  // whatever happens. An existing fn keeps its permission bits; an existing
  // read-only fn is not replaced. Throws FileCreateError when fn cannot be
  // created or replaced, or when another instance holds the advisory lock on
  // it (saving or loading); FileWriteError when a write, the flush or the
  // close fails. On any failure fn is unchanged and no temporary file stays.
  void SaveToFile(const std::string& fn) const { SaveToFile(fn, DefaultCodePage()); }
  void SaveToFile(const std::string& fn, const std::string& code_page) const;

  // Replaces the lines by those of the bytes of a state file.
  void LoadFromBytes(std::string_view bytes, const std::string& code_page);
  // The bytes SaveToFile writes.
  std::string ToBytes(const std::string& code_page) const;

  // Makes room for lines entries of about bytes characters in all, so that
  // adding them does not grow the list and its index step by step. Only an
  // optimisation.
  void Reserve(size_t lines, size_t bytes = 0);

  int Count() const { return static_cast<int>(lines_.size()); }
  // Line index (0 <= index < Count()), without its line break. The view is
  // valid until the list changes.
  std::string_view operator[](int index) const { return Text(lines_[static_cast<size_t>(index)]); }
  // A copy of all lines.
  std::vector<std::string> Lines() const;
  void Clear();
  void Append(std::string_view line);

  // The value of the first line whose name equals name (ignoring case); the
  // empty text when none does. The view is valid until the list changes.
  std::string_view Value(std::string_view name) const;

  // value non-empty: replaces the first line named name by "name=value" in
  // place, or appends that line. value empty: deletes the first such line.
  void SetValue(std::string_view name, std::string_view value);

  // Appends the line "name=value" without looking for a line of that name:
  // for building a list whose names are expected to differ, then checked
  // once with HasRepeatedNames().
  void AppendEntry(std::string_view name, std::string_view value);

  // Whether some line's name (ignoring case) is that of an earlier line.
  bool HasRepeatedNames() const;

 private:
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

  std::string_view Text(const Line& line) const {
    return std::string_view(text_).substr(line.offset, line.size);
  }
  // The name part of a line with "=".
  std::string_view NameOf(const Line& line) const {
    return std::string_view(text_).substr(line.offset, static_cast<size_t>(line.name_size));
  }
  // Stores the parts as one line, with its CR LF, at the end of text_ and
  // describes it.
  Line Store(std::initializer_list<std::string_view> parts);
  // Index of the first line named name, or -1.
  int IndexOfName(std::string_view name) const;
  // The slot holding name, or the empty slot where it would go.
  size_t FindSlot(std::string_view name, uint32_t hash) const;
  // Adds line i to a valid index unless an earlier line has its name.
  void IndexLine(int i) const;
  // Enters line i (which has a name, of that hash) in the table, or counts
  // it as shadowed when an earlier line has its name.
  void Insert(int i, uint32_t hash) const;
  // Indexes every line in a table with room for at least room lines.
  void RebuildIndex(size_t room = 0) const;
  void InvalidateIndex() { index_valid_ = false; }

  // Replaces the lines by those of bytes, keeping the bytes as text_ when
  // they need no decoding.
  void LoadFromOwnedBytes(std::string&& bytes, const std::string& code_page);

  // The characters of all lines. Lines added here are each followed by
  // CR LF; lines loaded keep the breaks they had. canonical_: text_ is
  // exactly the lines in order, each followed by CR LF, as the file is
  // written. A replaced or deleted line leaves its old characters behind;
  // Compact() drops them.
  std::string text_;
  size_t garbage_ = 0;
  bool canonical_ = true;
  std::vector<Line> lines_;
  mutable std::vector<IndexSlot> index_;
  mutable size_t index_used_ = 0;
  mutable size_t shadowed_ = 0;  // lines whose name an earlier line has
  mutable size_t hint_ = 0;      // the line after the last one Value found
  mutable bool index_valid_ = false;

  void Compact();
};

}  // namespace formkeeper
