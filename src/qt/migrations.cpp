// SPDX-License-Identifier: MIT
// The migration steps of a form's state file (migrations.h) and Migration,
// the entries as a step sees them. Renames rebuild the list so that an entry
// keeps its place in the file.
#include "migrations.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "formkeeper/fields.h"

namespace formkeeper {

// Brings the entries of a state file up to the form's version on reading and puts the version back
// on writing. OnRead takes out the version entry, then either runs the registered steps in
// ascending version order or, for a file from a newer version, keeps a copy of its entries; the
// renames follow in both cases. OnWrite draws on that copy, so a save depends on the last read.
// Each step edits the list through a Migration that holds only a reference to it, so the list must
// outlive the Migration.
class Migration::Private {
 public:
  Private(EntryList& entries, int from) : entries_(entries), from_(from) {}
  EntryList& entries_;
  int from_;
};

namespace qt {
namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// entries with the line of the entry named from (ignoring case) renamed to
// to, in its place; an entry already named to wins, and from's goes.
// Returns whether anything changed.
bool RenameEntry(EntryList& entries, std::string_view from, std::string_view to) {
  const int line = entries.IndexOf(from);
  if (line < 0 || from.empty() || to.empty()) return false;
  // A new name that differs only in case finds this same line, which must not count as taken, or
  // the entry would be dropped. With A=1 and B=2, renaming A to B leaves just B=2.
  const bool taken = entries.IndexOf(to) >= 0 && entries.IndexOf(to) != line;
  EntryList renamed;
  renamed.Reserve(static_cast<size_t>(entries.Count()));
  for (int i = 0; i < entries.Count(); ++i) {
    if (i != line) {
      renamed.Append(entries[i]);
    } else if (!taken) {
      renamed.AppendEntry(UpperCaseName(to), entries.ValueAt(i));
    }
  }
  entries = std::move(renamed);
  return true;
}

}  // namespace

}  // namespace qt

Migration::Migration(std::unique_ptr<Private> d) : d_(std::move(d)) {}
Migration::~Migration() = default;

int Migration::fromVersion() const { return d_->from_; }

void Migration::renameEntry(const QString& oldName, const QString& newName) {
  qt::RenameEntry(d_->entries_, qt::Utf8(oldName), qt::Utf8(newName));
}

void Migration::removeEntry(const QString& name) {
  const std::string key = qt::Utf8(name);
  // An empty value takes the entry out, as OnRead does with the version entry.
  if (!key.empty()) d_->entries_.SetValue(key, {});
}

void Migration::renameItem(const QString& widgetName, const QString& oldText,
                           const QString& newText) {
  const std::string key = qt::Utf8(widgetName);
  if (key.empty() || d_->entries_.IndexOf(key) < 0) return;
  std::vector<std::string> fields = SplitFields(d_->entries_.Value(key), ';');
  if (fields.empty()) return;
  std::vector<std::string> items = SplitFields(fields[0], ',');
  const std::string from = qt::Utf8(oldText);
  bool renamed = false;
  for (std::string& item : items) {
    // The match is exact, case included, and every equal item is renamed. Later fields stay as
    // they were: renaming Red to Rot turns Red,Green;1 into Rot,Green;1, and the index still fits.
    if (item == from) {
      item = qt::Utf8(newText);
      renamed = true;
    }
  }
  if (!renamed) return;
  fields[0] = JoinFields(items, ',');
  const std::string spelled(d_->entries_.NameAt(d_->entries_.IndexOf(key)));
  d_->entries_.SetValue(spelled, JoinFields(fields, ';'));
}

QString Migration::value(const QString& name) const {
  const std::string key = qt::Utf8(name);
  if (key.empty()) return {};
  const std::string_view value = d_->entries_.Value(key);
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

void Migration::setValue(const QString& name, const QString& value) {
  const std::string key = qt::Utf8(name);
  if (key.empty()) return;
  const int line = d_->entries_.IndexOf(key);
  // An entry keeps the spelling of its name; a new one is written as the
  // keeper writes names.
  const std::string spelled =
      line >= 0 ? std::string(d_->entries_.NameAt(line)) : UpperCaseName(key);
  d_->entries_.SetValue(spelled, qt::Utf8(value));
}

namespace qt {

Migration MigrationRunner::Make(EntryList& entries, int from) {
  return Migration(std::make_unique<Migration::Private>(entries, from));
}

void MigrationRunner::AddStep(int from_version, std::function<void(Migration&)> step) {
  // Calling an empty function would throw in the middle of a read, so none is stored.
  if (step) steps_.push_back(Step{from_version, std::move(step)});
}

void MigrationRunner::AddRename(const QString& old_name, const QString& new_name) {
  renames_.push_back(Rename{Utf8(old_name), Utf8(new_name)});
}

void MigrationRunner::OnRead(EntryList& entries, std::vector<std::string>* notes) {
  int file_version = 1;
  if (const int line = entries.IndexOf(kVersionEntry); line >= 0) {
    // Not a number, or below 1: as old as a file can be.
    file_version = std::max(1, IntegerFieldOr(TrimField(entries.ValueAt(line)), 1));
    entries.SetValue(entries.NameAt(line), {});
  }
  const int version = std::max(1, version_);
  if (file_version > version) {
    newer_version_ = file_version;
    // Copied once the version entry is out but before the renames, so OnWrite appends what is
    // lacking under the file's own names.
    newer_entries_ = entries;
    if (notes != nullptr) {
      notes->push_back("the file is from version " + std::to_string(file_version) +
                       " of the form, newer than this one (" + std::to_string(version) +
                       "): restored as far as it fits; a save keeps its version and its entries");
    }
  } else {
    // Forgets a newer file read earlier, or the next save would carry over its version and
    // entries.
    newer_version_ = 0;
    newer_entries_.Clear();
    // A version 1 file and a version 3 form run the steps from 1, then those from 2; steps sharing
    // a version run in the order they were added.
    for (int from = file_version; from < version; ++from) {
      for (const Step& step : steps_) {
        if (step.from != from) continue;
        Migration migration = MigrationRunner::Make(entries, from);
        step.run(migration);
        if (notes != nullptr) {
          notes->push_back("migrated from version " + std::to_string(from) + " to " +
                           std::to_string(from + 1));
        }
      }
    }
  }
  for (const Rename& rename : renames_) {
    if (RenameEntry(entries, rename.from, rename.to) && notes != nullptr) {
      notes->push_back("the entry of " + rename.from + " now belongs to " + rename.to);
    }
  }
}

void MigrationRunner::OnWrite(EntryList& entries) const {
  if (newer_version_ > 0) {
    for (int i = 0; i < newer_entries_.Count(); ++i) {
      const std::string_view name = newer_entries_.NameAt(i);
      if (!name.empty() && entries.IndexOf(name) < 0) entries.Append(newer_entries_[i]);
    }
  }
  // Form 2 after a file from version 5 writes 5; with 2 in the file, a version 5 form would run
  // its steps again on entries already migrated.
  const int version = std::max(version_, newer_version_);
  if (version > 0) entries.SetValue(kVersionEntry, std::to_string(version));
}

}  // namespace qt
}  // namespace formkeeper
