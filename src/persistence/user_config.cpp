// SPDX-License-Identifier: MIT
// The keeper: walks the form's components in creation order and turns each
// kept control into one state-file entry, or applies an entry back, through
// the control's kind. Each operation builds its own entry list and field
// list as locals, so both are released on every path, also when a file error
// is thrown.
#include "formkeeper/user_config.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "formkeeper/entry_list.h"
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
    // A handful of classes: a short linear search beats hashing.
    for (const Known& known : known_) {
      if (known.key == key) return known.kind;
    }
    const KindAdapter* kind = table_.Find(component);
    known_.push_back(Known{key, kind});
    return kind;
  }

 private:
  struct Known {
    const void* key;
    const KindAdapter* kind;
  };
  const KindTable& table_;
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

// Whether name cannot be an entry's name: it would break the file's lines,
// or its "=" would end the name early, so that the entry came back under
// another name. Names are short: one plain pass over each (a search for a
// set of characters costs a call per character).
bool UnfitName(std::string_view name) {
  for (const char c : name) {
    if (c == '=' || c == '\r' || c == '\n' || c == '\0') return true;
  }
  return false;
}

// One operation's report. Its control reports are written over those of
// the previous operation, so that their strings' storage is used again
// (each report allocated anew costs more than capturing most controls);
// those left over from the previous operation go when the writer does,
// also when the operation throws. nullptr reports nothing.
class ReportWriter {
 public:
  explicit ReportWriter(KeeperReport* report) : report_(report) {
    if (report_ != nullptr) report_->unknown_entries.clear();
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
    if (report_ == nullptr) return written_++;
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

 private:
  KeeperReport* report_;
  size_t written_ = 0;
};

}  // namespace

// What the keeper works with, here only, so that it can change without
// changing TUserConfig's size or layout.
class FORMKEEPER_PERSISTENCE_NO_EXPORT TUserConfig::Private {
 public:
  Private(ComponentOwner& owner, const KindTable& kinds) : F_Owner(&owner), kinds_(&kinds) {}

  ComponentOwner* F_Owner;
  const KindTable* kinds_;
  KeeperReport* report_ = nullptr;
};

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

void TUserConfig::SaveToFile2(const std::string& fn) {
  ComponentOwner& owner = *d_->F_Owner;
  ReportWriter report(d_->report_);
  EntryList entries;
  FieldList fields(';');
  // The rules apply to the text as the file will hold it: a character the
  // code page lacks can become a separator or a blank there.
  fields.SetCodePage(DefaultCodePage());
  KindCache kinds(*d_->kinds_);
  owner.Refresh();
  const int count = owner.ComponentCount();
  // Names within a form differ, so the entries are first simply appended
  // and checked for a repeated name once at the end, which is much cheaper
  // for a large form than a look-up per control. Should two names be the
  // same (ignoring case), the form is captured again the exact way: a name
  // already present has its line replaced in place, and the control whose
  // entry went is reported as skipped (line_owner: the report position of
  // the control each line came from).
  // Each entry is put together in one buffer, "NAME=VALUE", reused from
  // one control to the next.
  std::string line;
  std::vector<size_t> line_owner;
  const auto capture = [&](bool replace) {
    report.Restart(count);
    for (int i = 0; i < count; ++i) {
      const Component* component = owner.Components(i);
      const KindAdapter* kind = kinds.Find(*component);
      if (kind == nullptr) continue;
      std::string name = component->Name();
      fields.Clear();
      KindResult result = kind->Capture(*component, fields);
      if (result.outcome == ControlOutcome::kSkipped) {
        report.Add(std::move(name), *kind, std::move(result));
        continue;
      }
      line.clear();
      AppendUpperCaseName(name, &line);
      const size_t name_size = line.size();
      if (UnfitName(line)) {
        report.Add(std::move(name), *kind,
                   KindResult::Skipped(
                       "its name holds \"=\" or a line break, which an entry's name cannot hold"));
        continue;
      }
      line += '=';
      fields.AppendJoined(&line);
      const std::string_view value = std::string_view(line).substr(name_size + 1);
      if (BreaksLine(value)) {
        report.Add(std::move(name), *kind,
                   KindResult::Skipped("its text holds a line break, which an entry cannot hold"));
        continue;
      }
      if (value.empty()) {
        report.Add(std::move(name), *kind, std::move(result));
      } else if (!replace) {
        entries.Append(line);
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
  };
  entries.Reserve(static_cast<size_t>(count), static_cast<size_t>(count) * 32);
  capture(false);
  if (entries.HasRepeatedNames()) {
    entries.Clear();
    capture(true);
  }
  if (entries.Count() > 0) {
    entries.SaveToFile(fn);
  } else {
    platform::DeleteFile(fn);
  }
}

void TUserConfig::LoadFromFile2(const std::string& fn) {
  ComponentOwner& owner = *d_->F_Owner;
  ReportWriter report(d_->report_);
  EntryList entries;
  // The whole file is read before any control is touched, so a file that
  // cannot be read leaves the form as it was.
  if (!LoadStateFile(fn, entries)) return;
  FieldList fields(';');
  std::vector<bool> used(report.active() ? static_cast<size_t>(entries.Count()) : 0);
  KindCache kinds(*d_->kinds_);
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
    // No entry, or an empty one, gives no fields: the control keeps its state.
    if (fields.Count() == 0) {
      report.Add(std::move(name), *kind, {ControlOutcome::kNoEntry, {}});
      continue;
    }
    KindResult result = kind->Apply(*component, fields);
    report.Add(std::move(name), *kind, std::move(result));
  }
  if (!report.active()) return;
  for (int line = 0; line < entries.Count(); ++line) {
    const std::string_view name = entries.NameAt(line);
    // Only the first line of a name counts as its entry.
    if (!name.empty() && !used[static_cast<size_t>(line)] && entries.IndexOf(name) == line) {
      report.AddUnknownEntry(name);
    }
  }
}

}  // namespace formkeeper
