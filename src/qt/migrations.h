// SPDX-License-Identifier: MIT
// The versions of a form's state file and the steps that bring an older
// file up to date: the version entry is taken out of the entries as soon as
// they are read (no widget ever sees it) and put back just before they are
// written; in between, the registered steps and renames run on the entries
// of an older file. FormState owns one runner and hands its two halves to
// the keeper as its load and save filters.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "formkeeper/entry_list.h"
#include "formkeeper/migration.h"

namespace formkeeper::qt {

// The version entry's name. Entry names written for widgets are upper case
// (ASCII letters), so no widget's entry is ever written under this one.
inline constexpr char kVersionEntry[] = "formkeeper.version";

class MigrationRunner {
 public:
  // The form's version; 0 (the default) means none was set: the form
  // counts as version 1 and writes no version entry.
  void SetVersion(int version) { version_ = version; }
  int Version() const { return version_; }
  void AddStep(int from_version, std::function<void(Migration&)> step);
  void AddRename(const QString& old_name, const QString& new_name);
  bool Empty() const { return version_ == 0 && steps_.empty() && renames_.empty(); }

  // On the entries just read from the file: takes the version entry out,
  // runs the steps from the file's version up to the form's (a file without
  // one is version 1), then the renames, and adds a note for each step run,
  // each rename made, and a file from a newer version. A step that throws
  // passes its exception on (the operation fails, nothing applied).
  void OnRead(EntryList& entries, std::vector<std::string>* notes);
  // On the entries about to be written: the version entry, the higher of
  // the form's version and that of the newest file read; the entries of
  // such a newer file that the form did not write are kept too.
  void OnWrite(EntryList& entries) const;

 private:
  // A Migration over entries for the step from from.
  static Migration Make(EntryList& entries, int from);

  struct Step {
    int from;
    std::function<void(Migration&)> run;
  };
  struct Rename {
    std::string from;
    std::string to;
  };
  int version_ = 0;
  std::vector<Step> steps_;
  std::vector<Rename> renames_;
  // The last file read that came from a newer version: its version and its
  // entries (without the version entry).
  int newer_version_ = 0;
  EntryList newer_entries_;
};

}  // namespace formkeeper::qt
