// SPDX-License-Identifier: MIT
// The keeper: walks the form's components in creation order and turns each
// kept control into one state-file entry, or applies an entry back, through
// the control's kind. Each operation builds its own entry list and field
// list as locals, so both are released on every path, also when a file error
// is thrown.
#include "formkeeper/user_config.h"
#include "chars.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formkeeper/entry_list.h"
#include "formkeeper/fields.h"
#include "lenient_text.h"
#include "platform/platform.h"

namespace formkeeper {

// Defined here, beside the one caller in the library, so that the compiler
// may inline it there for the components that do not override it (most of
// them).
const void* Component::KindKey() const { return &typeid(*this); }

namespace {

// The kinds of the classes met during one keeper operation. A form holds
// many components of a few classes, so the table's class tests run once per
// class (KindKey) instead of once per component: a page control fails five
// dynamic_casts before it matches.
class KindCache {
 public:
  explicit KindCache(const KindTable& table) : table_(table) {}

  const KindAdapter* Find(const Component& component) {
    const void* key = component.KindKey();
    if (key == nullptr) return table_.Find(component);
    // A few slots chosen by the key's address answer nearly every look-up
    // with one compare, whatever the order of the classes in the form (a
    // search along the classes met mispredicted its way through them).
    Known& slot = slots_[(reinterpret_cast<uintptr_t>(key) >> 4) % kSlots];
    if (slot.key == key) return slot.kind;
    // Two classes that share a slot: a short linear search beats hashing.
    auto known =
        std::find_if(known_.begin(), known_.end(), [key](const Known& k) { return k.key == key; });
    if (known == known_.end()) known = known_.insert(known, Known{key, table_.Find(component)});
    slot = *known;
    return known->kind;
  }

 private:
  struct Known {
    const void* key = nullptr;
    const KindAdapter* kind = nullptr;
  };
  // A type_info, the usual key, takes 16 bytes.
  static constexpr size_t kSlots = 16;
  const KindTable& table_;
  std::array<Known, kSlots> slots_{};
  std::vector<Known> known_;
};

// Whether text holds a character that ends a line of the state file (CR,
// LF) or the whole text (NUL): such an entry would break the file.
bool BreaksLine(std::string_view text) {
  // Three scans for one character each are much faster than one scan for
  // any of three.
  return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos ||
         text.find('\0') != std::string_view::npos;
}

// Appends name in upper case (as AppendUpperCaseName does) to *out, and
// says whether it can be an entry's name: not when it would break the
// file's lines, or its "=" would end the name early, so that the entry came
// back under another name. Names are short: one plain pass over each does
// both.
bool AppendEntryName(std::string_view name, std::string* out) {
  const size_t at = out->size();
  out->resize(at + name.size());
  char* to = out->data() + at;
  bool fit = true;
  for (const char c : name) {
    fit &= c != '=' && c != '\r' && c != '\n' && c != '\0';
    *to++ = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return fit;
}

// Whether the n bytes at a and b are the same, n from sizeof(Word) to twice
// that: compared as two words, the first and the last, that may overlap.
template <class Word>
bool SameEnds(const char* a, const char* b, size_t n) {
  Word a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof a0);
  std::memcpy(&b0, b, sizeof b0);
  std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
  std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether the bytes at a are those of b. The pieces of a capture's record
// are mostly a few bytes long, where a call of memcmp costs more than the
// comparison.
inline bool SameBytes(const char* a, std::string_view b) {
  const size_t n = b.size();
  if (n > 16) return std::memcmp(a, b.data(), n) == 0;
  if (n >= 8) return SameEnds<uint64_t>(a, b.data(), n);
  if (n >= 4) return SameEnds<uint32_t>(a, b.data(), n);
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The pieces of a capture's record (TUserConfig::Private::Settled), read
// back one by one, each compared with what the form gives now. A text
// (name, reason, field) is its size and its bytes; an outcome, a count and
// a verdict, whose sizes are fixed, are their bytes alone. Each read
// returns false, and the reader stays where it was, when the record does
// not hold that piece there.
class RecordReader {
 public:
  explicit RecordReader(std::string_view record)
      : at_(record.data()), end_(record.data() + record.size()) {}

  bool Text(std::string_view piece) {
    uint32_t size = 0;
    if (static_cast<size_t>(end_ - at_) < sizeof size + piece.size()) return false;
    std::memcpy(&size, at_, sizeof size);
    if (size != piece.size() || !SameBytes(at_ + sizeof size, piece)) return false;
    at_ += sizeof size + piece.size();
    return true;
  }
  bool Fixed(std::string_view bytes) {
    if (static_cast<size_t>(end_ - at_) < bytes.size() || !SameBytes(at_, bytes)) return false;
    at_ += bytes.size();
    return true;
  }
  // A byte whatever it is, into *c.
  bool Byte(char* c) {
    if (at_ == end_) return false;
    *c = *at_++;
    return true;
  }
  bool AtEnd() const { return at_ == end_; }

 private:
  const char* at_;
  const char* end_;
};

// A count as a piece of a capture's record.
std::string_view CountPiece(const int& count) {
  return {reinterpret_cast<const char*>(&count), sizeof count};
}

// One operation's report. Its control reports are written over those of
// the previous operation, so that their strings' storage is used again
// (each report allocated anew costs more than capturing most controls);
// those left over from the previous operation go when the writer does,
// also when the operation throws. nullptr reports nothing.
class ReportWriter {
 public:
  explicit ReportWriter(KeeperReport* report) : report_(report) {
    if (report_ != nullptr) {
      report_->unknown_entries.clear();
      report_->notes.clear();
    }
  }
  ~ReportWriter() {
    if (report_ != nullptr) report_->controls.resize(written_);
  }
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Starts over for an operation over count components.
  void Restart(int count) {
    written_ = 0;
    if (report_ != nullptr) report_->controls.reserve(static_cast<size_t>(count));
  }

  // name is the component's, taken once per operation (a copy each time it
  // is asked for). Returns the control's position in the report.
  size_t Add(std::string&& name, const KindAdapter& kind, KindResult&& result) {
    // Inline for the many saves nobody asked a report of.
    if (report_ == nullptr) return written_++;
    return Write(std::move(name), kind, std::move(result));
  }

  // The entry of the control at position went: the later control at
  // position by wrote its own under the same name.
  void Superseded(size_t position, size_t by) {
    if (report_ == nullptr) return;
    ControlReport& control = report_->controls[position];
    control.outcome = ControlOutcome::kSkipped;
    control.reason = "its entry was replaced by that of " + report_->controls[by].name +
                     ", whose name is the same ignoring case";
  }

  bool active() const { return report_ != nullptr; }
  // Only while active().
  void AddUnknownEntry(std::string_view name) { report_->unknown_entries.emplace_back(name); }
  void AddNote(std::string note) {
    if (report_ != nullptr) report_->notes.push_back(std::move(note));
  }
  // The report itself, for the hooks; nullptr when inactive.
  KeeperReport* report() const { return report_; }
  // Marks the written controls whose entries' names are in names (upper
  // case) as conflicts.
  void MarkConflicts(const std::vector<std::string>& names) {
    if (report_ == nullptr || names.empty()) return;
    const std::unordered_set<std::string> set(names.begin(), names.end());
    for (size_t i = 0; i < written_; ++i) {
      ControlReport& control = report_->controls[i];
      if (control.outcome != ControlOutcome::kWritten ||
          !set.contains(UpperCaseName(control.name))) {
        continue;
      }
      control.outcome = ControlOutcome::kConflict;
      control.reason =
          "changed here and by another instance since it was restored; this form's value was "
          "written";
    }
  }

 private:
  // Add to the report.
  [[gnu::noinline]] size_t Write(std::string&& name, const KindAdapter& kind, KindResult&& result) {
    std::vector<ControlReport>& controls = report_->controls;
    if (written_ == controls.size()) controls.emplace_back();
    // Mostly the same control as last time, and nearly always no reason.
    ControlReport& control = controls[written_++];
    if (control.name != name) control.name = std::move(name);
    if (const std::string_view kind_name = kind.KindName(); control.kind != kind_name) {
      control.kind.assign(kind_name);
    }
    control.outcome = result.outcome;
    if (!result.reason.empty() || !control.reason.empty()) {
      control.reason = std::move(result.reason);
    }
    return written_ - 1;
  }

  KeeperReport* report_;
  size_t written_ = 0;
};

}  // namespace

// What the keeper works with, here only, so that it can change without
// changing TUserConfig's size or layout.
class FORMKEEPER_PERSISTENCE_NO_EXPORT TUserConfig::Private {
 public:
  using BaselineSource = std::function<bool(const Component&, const KindAdapter&, FieldList&)>;

  Private(ComponentOwner& owner, const KindTable& kinds) : F_Owner(&owner), kinds_(&kinds) {}

  // What one capture gives besides the entries.
  struct CaptureExtras {
    // Upper-case names of the kept controls that gave an empty value (no
    // entry), which a merge must still count as this form's.
    std::vector<std::string>* empty_names = nullptr;
    // Names of the controls whose text the code page could not hold as it
    // is (fields fitted to it changed).
    std::vector<std::string>* fitted_names = nullptr;
    // When set, gets the captured lines as one text, each line followed by
    // CR LF (entries' text as the file holds it in UTF-8); nothing when
    // names repeated, so that the entries are not simply those lines.
    std::optional<std::string>* lines = nullptr;
    // When set (with lines), gets the record of the capture (Settled), or
    // is left empty when names repeated.
    std::string* record = nullptr;
    // When set and the form matches this record, nothing is captured and
    // no entries are built (the caller knows them already): Capture
    // returns false.
    const std::string* same_record = nullptr;
    // When set, the form's components are those of a walk made just now
    // (by the restore that precedes this capture), and are not walked
    // again.
    bool just_walked = false;
    // When set, asked for each control's fields before its kind
    // (SetBaselineSource).
    const BaselineSource* source = nullptr;
  };

  // What the file held after the last save, when that save proved (or
  // made) the file hold exactly what a save of the same captured lines
  // would write: such a save, finding these bytes under its lock, writes
  // nothing and needs neither to decode nor to merge them. Only for a
  // keeper without filters, whose result could depend on more than the
  // file and the form.
  struct Settled {
    std::string record;     // the capture's record (CaptureExtras::record)
    std::string lines;      // the captured lines (CaptureExtras::lines)
    std::string code_page;  // the code page they were captured for
    std::string file;       // the file's bytes
  };

  // Captures every kept control into entries (empty on entry), one entry
  // each, reporting each control to report. Returns false, with entries
  // left empty, when the form matched extras.same_record.
  bool Capture(EntryList& entries, ReportWriter& report, const std::string& code_page,
               const CaptureExtras& extras);
  // The code page saves write in.
  const std::string& WriteCodePage() const;
  // The library's save: read under the lock, merge, write what changed.
  // settled_file, when given, gets the file's bytes once the save proved
  // or made it settled (Settled). With unbuilt_lines, Capture built no
  // entries for these lines, which are settled_'s: the save writes nothing
  // when the file still holds settled_->file, else builds them.
  // Returns true when it found the file settled_ and wrote nothing.
  bool SaveComposed(const std::string& fn, EntryList& entries, ReportWriter& report,
                    const std::vector<std::string>& empty_names,
                    std::optional<std::string>* settled_file,
                    const std::string* unbuilt_lines = nullptr);
  // Reads fn and applies it to the controls (LoadFromFile2 without the
  // baseline). With keep, the controls whose entry in keep differs from
  // the baseline's are left as they are, and their names go to *kept.
  // Returns whether it walked the form (not when the file could not be
  // read).
  bool ApplyFile(const std::string& fn, ReportWriter& report, const EntryList* keep = nullptr,
                 std::vector<std::string>* kept = nullptr);
  bool KeepsBaseline() const { return policy_.keep_baseline || policy_.merge_on_save; }

  ComponentOwner* F_Owner;
  const KindTable* kinds_;
  KeeperReport* report_ = nullptr;
  KeeperPolicy policy_;
  std::function<void(EntryList&, KeeperReport*)> load_filter_;
  std::function<void(EntryList&)> save_filter_;
  BaselineSource baseline_source_;
  std::optional<EntryList> baseline_;
  // Only while baseline_, where kept, holds the entries of settled_->lines.
  std::optional<Settled> settled_;
};

namespace {

// The text of bytes, leniently or strictly as the policy says, into entries;
// *damage says what was wrong (also for a strict reading, which then drops
// nothing more than it always did).
void DecodeEntries(std::string_view bytes, const KeeperPolicy& policy, EntryList& entries,
                   TextDamage* damage, std::string* text) {
  // A library form's own file, UTF-8 with a mark and nothing wrong in it,
  // is read as it is: no repaired copy of its text is needed (*text is
  // only for the notes on a damaged file).
  if (policy.lenient_reading && bytes.starts_with("\xEF\xBB\xBF") && IsValidUtf8(bytes.substr(3)) &&
      std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\t' && c != '\r' && c != '\n';
      })) {
    *damage = TextDamage{};
    text->clear();
    entries.LoadFromBytes(bytes, "UTF-8");
    return;
  }
  *text = DecodeStateTextLenient(bytes, DefaultCodePage(), damage);
  if (!policy.lenient_reading) {
    entries.LoadFromBytes(bytes, DefaultCodePage());
    return;
  }
  // The text is valid UTF-8 now; the mark keeps a leading U+FEFF of the
  // text from being taken for one.
  std::string marked;
  marked.reserve(3 + text->size());
  marked.append("\xEF\xBB\xBF");
  marked.append(*text);
  entries.LoadFromBytes(marked, "UTF-8");
}

// The names of the entries whose lines hold the replacements of damage, in
// file order, each once ("a line without a name" for such lines).
std::vector<std::string> TouchedNames(std::string_view text, const TextDamage& damage) {
  std::vector<std::string> names;
  const std::vector<size_t>& at = damage.replaced_at;
  size_t next = 0;
  size_t start = 0;
  while (next < at.size() && start <= text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
    if (at[next] < end || end == text.size()) {
      const std::string_view line = text.substr(start, end - start);
      const size_t eq = line.find('=');
      std::string name = eq == std::string_view::npos ? "a line without a name"
                                                      : UpperCaseName(line.substr(0, eq));
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      while (next < at.size() && (at[next] < end || end == text.size())) ++next;
    }
    start = end + 1;
  }
  return names;
}

// The notes on a file that did not read cleanly, appended to *notes.
void NoteDamage(const std::string& full_path, std::string_view text, const TextDamage& damage,
                bool lenient, std::vector<std::string>* notes) {
  if (damage.invalid_bytes > 0) {
    std::string note = "\"" + full_path + "\": " + std::to_string(damage.invalid_bytes) +
                       " invalid byte" + (damage.invalid_bytes == 1 ? "" : "s") +
                       (lenient ? " read as U+FFFD" : " (the text was dropped)") + ", in ";
    const std::vector<std::string> names = TouchedNames(text, damage);
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) note += ", ";
      note += names[i];
    }
    notes->push_back(std::move(note));
  }
  if (damage.control_characters) {
    notes->push_back("\"" + full_path +
                     "\": holds a NUL or another control character, so it is damaged or no state "
                     "file; what follows a NUL was not read");
  }
}

}  // namespace

TUserConfig::TUserConfig(ComponentOwner& AOwner) : TUserConfig(AOwner, KindTable::Classic()) {}

TUserConfig::TUserConfig(ComponentOwner& AOwner, const KindTable& kinds)
    : d_(std::make_unique<Private>(AOwner, kinds)) {}

TUserConfig::TUserConfig(const TUserConfig& other) : d_(std::make_unique<Private>(*other.d_)) {}
TUserConfig::TUserConfig(TUserConfig&& other) noexcept = default;
TUserConfig& TUserConfig::operator=(TUserConfig&& other) noexcept = default;
TUserConfig::~TUserConfig() = default;

TUserConfig& TUserConfig::operator=(const TUserConfig& other) {
  if (d_ == nullptr) {
    d_ = std::make_unique<Private>(*other.d_);
  } else {
    *d_ = *other.d_;
  }
  return *this;
}

void TUserConfig::SetReport(KeeperReport* report) { d_->report_ = report; }
void TUserConfig::SetPolicy(const KeeperPolicy& policy) {
  d_->policy_ = policy;
  d_->settled_.reset();
}
const KeeperPolicy& TUserConfig::Policy() const { return d_->policy_; }
const EntryList* TUserConfig::Baseline() const {
  return d_->baseline_.has_value() ? &*d_->baseline_ : nullptr;
}
void TUserConfig::SetLoadFilter(std::function<void(EntryList&, KeeperReport*)> filter) {
  d_->load_filter_ = std::move(filter);
  d_->settled_.reset();
}
void TUserConfig::SetBaselineSource(
    std::function<bool(const Component&, const KindAdapter&, FieldList&)> source) {
  d_->baseline_source_ = std::move(source);
}

void TUserConfig::SetSaveFilter(std::function<void(EntryList&)> filter) {
  d_->save_filter_ = std::move(filter);
  d_->settled_.reset();
}

const std::string& TUserConfig::Private::WriteCodePage() const {
  static const std::string utf8 = "UTF-8";
  return policy_.write_code_page == CodePage::kUtf8 ? utf8 : DefaultCodePage();
}

bool TUserConfig::Private::Capture(EntryList& entries, ReportWriter& report,
                                   const std::string& code_page, const CaptureExtras& extras) {
  ComponentOwner& owner = *F_Owner;
  FieldList fields(';');
  // The rules apply to the text as the file will hold it: a character the
  // code page lacks can become a separator or a blank there.
  fields.SetCodePage(code_page);
  const bool note_fitting = extras.fitted_names != nullptr && !fields.CodePage().empty();
  // A source knows the fields as they are, not as a code page would fit a
  // list's items into one field.
  const BaselineSource* const source = fields.CodePage().empty() ? extras.source : nullptr;
  KindCache kinds(*kinds_);
  if (!extras.just_walked) owner.Refresh();
  const int count = owner.ComponentCount();
  // Names within a form differ, so the lines are first simply appended to
  // one text and checked for a repeated name once at the end, which is much
  // cheaper for a large form than a look-up per control. Should two names
  // be the same (ignoring case), the form is captured again the exact way:
  // a name already present has its line replaced in place, and the control
  // whose entry went is reported as skipped (line_owner: the report
  // position of the control each line came from). Values that would break
  // a line are rare too: the text is checked for them as a whole, and only
  // when it holds one is the form captured again with a check per control.
  // Each entry is put together in one buffer, "NAME=VALUE", reused from
  // one control to the next.
  //
  // With a record of an earlier capture (Settled::record: each kept
  // control's name, its kind's outcome and fields, and what became of
  // them), the form is first only compared with it: a line follows from
  // those alone, so a form that matches gives the same lines without
  // building them.
  enum class Pass { kCompare, kAppend, kAppendChecked, kReplace };
  std::string line;
  std::string text;
  size_t lines = 0;
  std::vector<size_t> line_owner;
  std::string* const record = extras.record;
  // A text of the record, as RecordReader reads it.
  const auto write_piece = [&](std::string_view piece) {
    const auto size = static_cast<uint32_t>(piece.size());
    record->append(reinterpret_cast<const char*>(&size), sizeof size);
    record->append(piece);
  };
  const std::string_view same =
      extras.same_record != nullptr ? std::string_view(*extras.same_record) : std::string_view();
  enum Verdict : char { kLine, kUnfitName, kBreaksLine, kEmpty, kFittedLine, kFittedEmpty };
  // Returns false in kCompare as soon as the form differs from the record,
  // true once it matched the whole record.
  const auto capture = [&](Pass pass) {
    // kCompare: a local, so that its place can stay in a register across
    // the calls into the form.
    RecordReader reader(same);
    report.Restart(count);
    const bool check_breaks = pass != Pass::kAppend;
    for (int i = 0; i < count; ++i) {
      const Component* component = owner.Components(i);
      const KindAdapter* kind = kinds.Find(*component);
      if (kind == nullptr) continue;
      std::string name = component->Name();
      fields.Clear();
      KindResult result = KindResult::Written();
      if (source == nullptr || !(*source)(*component, *kind, fields)) {
        fields.Clear();
        result = kind->Capture(*component, fields);
      }
      const char outcome = static_cast<char>(result.outcome);
      if (pass == Pass::kCompare) {
        if (!reader.Text(name) || !reader.Fixed(std::string_view(&outcome, 1))) return false;
        if (result.outcome == ControlOutcome::kSkipped) {
          if (!reader.Text(result.reason)) return false;
          report.Add(std::move(name), *kind, std::move(result));
          continue;
        }
        const std::span<const std::string> captured = fields.Fields();
        if (!reader.Fixed(CountPiece(static_cast<int>(captured.size())))) return false;
        for (const std::string& field : captured) {
          if (!reader.Text(field)) return false;
        }
        char verdict = 0;
        if (!reader.Byte(&verdict)) return false;
        if (verdict == kUnfitName) {
          report.Add(std::move(name), *kind,
                     KindResult::Skipped("its name holds \"=\" or a line break, which an entry's "
                                         "name cannot hold"));
          continue;
        }
        if (verdict == kBreaksLine) {
          report.Add(
              std::move(name), *kind,
              KindResult::Skipped("its text holds a line break, which an entry cannot hold"));
          continue;
        }
        if ((verdict == kFittedLine || verdict == kFittedEmpty) && extras.fitted_names != nullptr) {
          extras.fitted_names->push_back(name);
        }
        if ((verdict == kEmpty || verdict == kFittedEmpty) && extras.empty_names != nullptr) {
          extras.empty_names->push_back(UpperCaseName(name));
        }
        report.Add(std::move(name), *kind, std::move(result));
        continue;
      }
      if (record != nullptr) {
        write_piece(name);
        record->push_back(outcome);
      }
      if (result.outcome == ControlOutcome::kSkipped) {
        if (record != nullptr) write_piece(result.reason);
        report.Add(std::move(name), *kind, std::move(result));
        continue;
      }
      if (record != nullptr) {
        record->append(CountPiece(fields.Count()));
        for (const std::string& field : fields.Fields()) write_piece(field);
      }
      const auto verdict = [&](Verdict v) {
        if (record != nullptr) record->push_back(v);
      };
      line.clear();
      const bool fit = AppendEntryName(name, &line);
      const size_t name_size = line.size();
      if (!fit) {
        verdict(kUnfitName);
        report.Add(std::move(name), *kind,
                   KindResult::Skipped(
                       "its name holds \"=\" or a line break, which an entry's name cannot hold"));
        continue;
      }
      line += '=';
      fields.AppendJoined(&line);
      const std::string_view value = std::string_view(line).substr(name_size + 1);
      if (check_breaks && BreaksLine(value)) {
        verdict(kBreaksLine);
        report.Add(std::move(name), *kind,
                   KindResult::Skipped("its text holds a line break, which an entry cannot hold"));
        continue;
      }
      bool fitted = false;
      if (note_fitting) {
        for (const std::string& field : fields.Fields()) {
          if (FitToCodePage(field, code_page) != field) {
            extras.fitted_names->push_back(name);
            fitted = true;
            break;
          }
        }
      }
      if (value.empty()) {
        verdict(fitted ? kFittedEmpty : kEmpty);
        if (extras.empty_names != nullptr) {
          extras.empty_names->emplace_back(std::string_view(line).substr(0, name_size));
        }
        report.Add(std::move(name), *kind, std::move(result));
      } else if (pass != Pass::kReplace) {
        verdict(fitted ? kFittedLine : kLine);
        text.append(line);
        text.append("\r\n", 2);
        ++lines;
        report.Add(std::move(name), *kind, std::move(result));
      } else {
        const std::string_view kept_name = std::string_view(line).substr(0, name_size);
        const int replaced = entries.IndexOf(kept_name);
        entries.SetValue(kept_name, value);
        const size_t position = report.Add(std::move(name), *kind, std::move(result));
        if (replaced < 0) {
          line_owner.push_back(position);
        } else {
          report.Superseded(line_owner[static_cast<size_t>(replaced)], position);
          line_owner[static_cast<size_t>(replaced)] = position;
        }
      }
    }
    // kCompare: the form matched only if the record holds no more.
    return pass != Pass::kCompare || reader.AtEnd();
  };
  const auto start_over = [&] {
    text.clear();
    lines = 0;
    if (record != nullptr) record->clear();
    if (extras.empty_names != nullptr) extras.empty_names->clear();
    if (extras.fitted_names != nullptr) extras.fitted_names->clear();
  };
  if (extras.same_record != nullptr) {
    if (capture(Pass::kCompare)) return false;
    start_over();
  }
  text.reserve(static_cast<size_t>(count) * 32);
  capture(Pass::kAppend);
  // Every line added ends in the one CR LF appended after it, so a text
  // with more CRs or LFs than lines, or a NUL, holds a value that would
  // break its line.
  if (chars::CountOf(text, '\r') != lines || chars::CountOf(text, '\n') != lines ||
      text.find('\0') != std::string::npos) {
    start_over();
    capture(Pass::kAppendChecked);
  }
  entries.Reserve(lines, text.size());
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    entries.Append(std::string_view(text).substr(start, end - start));
    start = end + 2;
  }
  if (entries.HasRepeatedNames()) {
    entries.Clear();
    start_over();
    // No record: the entries are not simply the lines.
    if (extras.lines != nullptr) extras.lines->reset();
    capture(Pass::kReplace);
    if (record != nullptr) record->clear();
    return true;
  }
  if (extras.lines != nullptr) *extras.lines = std::move(text);
  return true;
}

void TUserConfig::SaveToFile2(const std::string& fn) {
  Private& d = *d_;
  const KeeperPolicy& policy = d.policy_;
  ReportWriter report(d.report_);
  EntryList entries;
  std::vector<std::string> empty_names;
  std::vector<std::string> fitted_names;
  Private::CaptureExtras extras;
  if (policy.merge_on_save) extras.empty_names = &empty_names;
  const bool library_write = policy.write_code_page != CodePage::kSystem || policy.merge_on_save ||
                             policy.skip_unchanged_save || policy.keep_damaged_copy ||
                             policy.lenient_reading;
  // Only a library form is told which texts its code page changed: the
  // program's window has always written them as the code page allows.
  if (library_write) extras.fitted_names = &fitted_names;
  const bool composed = policy.merge_on_save || policy.skip_unchanged_save ||
                        policy.keep_damaged_copy || policy.lock_wait_ms > 0;
  // A composing save that may write nothing compares the form with the one
  // the last save settled (Private::Settled): when they are the same,
  // Capture builds no entries, and the file alone decides.
  const bool may_settle =
      composed && policy.skip_unchanged_save && !d.load_filter_ && !d.save_filter_;
  std::optional<std::string> lines;
  std::string record;
  if (may_settle) {
    extras.lines = &lines;
    extras.record = &record;
    if (d.settled_.has_value() && d.settled_->code_page == d.WriteCodePage()) {
      extras.same_record = &d.settled_->record;
    }
  }
  const bool built = d.Capture(entries, report, d.WriteCodePage(), extras);
  if (!fitted_names.empty()) {
    std::string note = "the code page " + DefaultCodePage() + " cannot hold every character of ";
    for (size_t i = 0; i < fitted_names.size(); ++i) {
      if (i > 0) note += ", ";
      note += fitted_names[i];
    }
    report.AddNote(std::move(note) + "; the closest ones were written instead");
  }
  if (!composed) {
    // The classic save: the whole state, replacing the file at once.
    if (d.save_filter_) d.save_filter_(entries);
    if (entries.Count() > 0) {
      entries.SaveToFile(fn, d.WriteCodePage());
    } else {
      platform::DeleteFile(fn);
    }
    if (d.KeepsBaseline()) d.baseline_ = std::move(entries);
    return;
  }
  std::optional<std::string> settled_file;
  if (built) {
    d.SaveComposed(fn, entries, report, empty_names, may_settle ? &settled_file : nullptr);
    if (d.KeepsBaseline()) d.baseline_ = std::move(entries);
  } else {
    // The form is the one settled: the baseline holds its entries already,
    // and they are built only should the file turn out to differ.
    if (d.SaveComposed(fn, entries, report, empty_names, &settled_file, &d.settled_->lines)) {
      return;
    }
    lines = d.settled_->lines;
    record = d.settled_->record;
  }
  if (lines.has_value() && !record.empty() && settled_file.has_value()) {
    d.settled_ = Private::Settled{std::move(record), std::move(*lines), d.WriteCodePage(),
                                  std::move(*settled_file)};
  } else {
    d.settled_.reset();
  }
}

bool TUserConfig::Private::SaveComposed(const std::string& fn, EntryList& entries,
                                        ReportWriter& report,
                                        const std::vector<std::string>& empty_names,
                                        std::optional<std::string>* settled_file,
                                        const std::string* unbuilt_lines) {
  const std::string full_path = platform::ExpandFileName(fn);
  const std::string& code_page = WriteCodePage();
  std::vector<std::string> conflicts;
  bool kept_settled = false;
  const auto compose = [&](const std::string* current, std::string* out) {
    conflicts.clear();
    if (unbuilt_lines != nullptr) {
      // The form and the file as the last save left them: that save made
      // sure that this one, the same in both, writes nothing.
      if (current != nullptr && *current == settled_->file) {
        kept_settled = true;
        return platform::ComposeResult::kKeep;
      }
      const std::string_view text = *unbuilt_lines;
      entries.Reserve(baseline_.has_value() ? static_cast<size_t>(baseline_->Count()) : 0,
                      text.size());
      for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        entries.Append(text.substr(start, end - start));
        start = end + 2;
      }
    }
    EntryList theirs;
    TextDamage damage;
    if (current != nullptr) {
      std::string text;
      DecodeEntries(*current, policy_, theirs, &damage, &text);
      if (!damage.Clean()) {
        std::vector<std::string> notes;
        NoteDamage(full_path, text, damage, policy_.lenient_reading, &notes);
        for (std::string& note : notes) report.AddNote(std::move(note));
      }
      if (policy_.merge_on_save && load_filter_) load_filter_(theirs, report.report());
    }
    // The entries to write: this form's alone, or merged into the file's.
    EntryList merged;
    const EntryList* result = &entries;
    if (policy_.merge_on_save) {
      merged = std::move(theirs);
      const EntryList* baseline = baseline_.has_value() ? &*baseline_ : nullptr;
      // A control's value: this form's where it changed here (or there is
      // no baseline), else the file's; a file without an entry for it
      // takes this form's value either way. Only a file that has an entry
      // can have changed it too.
      const auto merge = [&](std::string_view name, std::string_view ours) {
        const int line = merged.IndexOf(name);
        const std::string theirs_value(line >= 0 ? merged.ValueAt(line) : std::string_view());
        if (baseline != nullptr && line >= 0) {
          const std::string_view base = baseline->Value(name);
          if (ours == base) return;  // not changed here: the file's value stands
          if (theirs_value != base && theirs_value != ours) conflicts.emplace_back(name);
        }
        if (line < 0 ? !ours.empty() : theirs_value != ours) merged.SetValue(name, ours);
      };
      for (int i = 0; i < entries.Count(); ++i) merge(entries.NameAt(i), entries.ValueAt(i));
      for (const std::string& name : empty_names) merge(name, {});
      result = &merged;
    }
    if (save_filter_) {
      if (result == &entries) {
        merged = entries;
        result = &merged;
      }
      save_filter_(merged);
    }
    if (result->Count() == 0 &&
        !(current != nullptr && !damage.Clean() && policy_.keep_damaged_copy)) {
      return current == nullptr ? platform::ComposeResult::kKeep : platform::ComposeResult::kDelete;
    }
    *out = result->Count() == 0 ? std::string() : result->ToBytes(code_page);
    if (policy_.skip_unchanged_save && current != nullptr && *current == *out) {
      // Proven: the same form and file give the same outcome next time, as
      // long as the file read cleanly (else the notes differ).
      if (settled_file != nullptr && damage.Clean()) *settled_file = *current;
      return platform::ComposeResult::kKeep;
    }
    // Made: bytes written in UTF-8 read back as exactly the entries they
    // were written from (their lines hold no line break and no NUL), so a
    // save of the same form finds nothing to merge or change. A narrow code
    // page may fit characters and so change the entries read back.
    if (settled_file != nullptr && result->Count() > 0 && IsUtf8CodePage(code_page)) {
      *settled_file = *out;
    }
    if (current != nullptr && !damage.Clean() && policy_.keep_damaged_copy) {
      // One copy deep: a .bak that holds these very bytes already stays.
      const std::string bak = fn + ".bak";
      bool same = false;
      try {
        same = platform::FileExists(bak) && platform::ReadFile(bak, kMaxStateFileSize) == *current;
      } catch (const StateFileError&) {
        same = false;  // unreadable: replaced below, or that fails the save
      }
      if (!same) {
        const std::string_view piece = *current;
        platform::ReplaceFile(bak, std::span<const std::string_view>(&piece, 1));
      }
      report.AddNote("\"" + full_path +
                     "\" did not read cleanly: its previous content is kept in \"" +
                     platform::ExpandFileName(bak) + "\"");
    }
    if (result->Count() == 0) return platform::ComposeResult::kDelete;
    return platform::ComposeResult::kWrite;
  };
  platform::ReplaceFileComposed(fn, policy_.lock_wait_ms, kMaxStateFileSize, compose);
  report.MarkConflicts(conflicts);
  return kept_settled;
}

void TUserConfig::LoadFromFile2(const std::string& fn) {
  Private& d = *d_;
  // The baseline changes: what a save of the form would do changes with it.
  d.settled_.reset();
  ReportWriter report(d.report_);
  const bool walked = d.ApplyFile(fn, report);
  if (d.KeepsBaseline()) {
    // What the controls hold now, whatever the file did to them, is what a
    // later save compares with. The form was walked a moment ago, and is
    // not walked again: a control that the application added in answer to
    // a restored value has no baseline, and so counts as changed here.
    EntryList baseline;
    ReportWriter silent(nullptr);
    Private::CaptureExtras extras;
    extras.just_walked = walked;
    if (d.baseline_source_) extras.source = &d.baseline_source_;
    d.Capture(baseline, silent, d.WriteCodePage(), extras);
    d.baseline_ = std::move(baseline);
  }
}

void TUserConfig::LoadChangesFromFile2(const std::string& fn) {
  Private& d = *d_;
  if (!d.KeepsBaseline() || !d.baseline_) {
    LoadFromFile2(fn);
    return;
  }
  // The baseline changes: what a save of the form would do changes with it.
  d.settled_.reset();
  ReportWriter report(d.report_);
  // What the controls hold now: those that differ from the baseline were
  // changed here, and stay.
  EntryList now;
  ReportWriter silent(nullptr);
  d.Capture(now, silent, d.WriteCodePage(), {});
  std::vector<std::string> kept;
  Private::CaptureExtras extras;
  extras.just_walked = d.ApplyFile(fn, report, &now, &kept);
  EntryList baseline;
  d.Capture(baseline, silent, d.WriteCodePage(), extras);
  for (const std::string& name : kept) baseline.SetValue(name, d.baseline_->Value(name));
  d.baseline_ = std::move(baseline);
}

bool TUserConfig::Private::ApplyFile(const std::string& fn, ReportWriter& report,
                                     const EntryList* keep, std::vector<std::string>* kept) {
  Private& d = *this;
  const KeeperPolicy& policy = d.policy_;
  ComponentOwner& owner = *d.F_Owner;
  EntryList entries;
  // The whole file is read before any control is touched, so a file that
  // cannot be read leaves the form as it was.
  std::vector<std::string> notes;
  if (!LoadStateFile(fn, entries, policy, report.active() ? &notes : nullptr)) return false;
  for (std::string& note : notes) report.AddNote(std::move(note));
  if (d.load_filter_) d.load_filter_(entries, report.report());
  FieldList fields(';');
  std::vector<bool> used(report.active() ? static_cast<size_t>(entries.Count()) : 0);
  KindCache kinds(*d.kinds_);
  owner.Refresh();
  const int count = owner.ComponentCount();
  report.Restart(count);
  for (int i = 0; i < count; ++i) {
    Component* component = owner.Components(i);
    const KindAdapter* kind = kinds.Find(*component);
    if (kind == nullptr) continue;
    // The look-up ignores case, so the name needs no upper-casing here.
    std::string name = component->Name();
    const int line = entries.IndexOf(name);
    if (line >= 0) {
      fields.Split(entries.ValueAt(line));
      if (report.active()) used[static_cast<size_t>(line)] = true;
    } else {
      fields.Clear();
    }
    if (keep != nullptr) {
      const std::string_view base = d.baseline_->Value(name);
      if (keep->Value(name) != base) {
        kept->push_back(UpperCaseName(name));
        const std::string_view theirs = line >= 0 ? entries.ValueAt(line) : std::string_view();
        report.Add(std::move(name), *kind,
                   theirs != base
                       ? KindResult{ControlOutcome::kConflict,
                                    "changed here and in the file: this form's value stays"}
                       : KindResult::Skipped("changed here: this form's value stays"));
        continue;
      }
    }
    // No entry, or an empty one, gives no fields: the control keeps its state.
    if (fields.Count() == 0) {
      report.Add(std::move(name), *kind, {ControlOutcome::kNoEntry, {}});
      continue;
    }
    KindResult result = kind->Apply(*component, fields);
    report.Add(std::move(name), *kind, std::move(result));
  }
  if (!report.active()) return true;
  for (int line = 0; line < entries.Count(); ++line) {
    const std::string_view name = entries.NameAt(line);
    // Only the first line of a name counts as its entry.
    if (!name.empty() && !used[static_cast<size_t>(line)] && entries.IndexOf(name) == line) {
      report.AddUnknownEntry(name);
    }
  }
  return true;
}

bool LoadStateFile(const std::string& fn, EntryList& entries, const KeeperPolicy& policy,
                   std::vector<std::string>* notes) {
  if (!policy.lenient_reading && policy.lock_wait_ms == 0) return LoadStateFile(fn, entries);
  if (!platform::FileExists(fn)) return false;
  const std::string bytes = platform::ReadFile(fn, kMaxStateFileSize, policy.lock_wait_ms);
  TextDamage damage;
  std::string text;
  DecodeEntries(bytes, policy, entries, &damage, &text);
  if (!damage.Clean() && notes != nullptr) {
    NoteDamage(platform::ExpandFileName(fn), text, damage, policy.lenient_reading, notes);
  }
  return true;
}

}  // namespace formkeeper
