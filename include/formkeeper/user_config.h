// SPDX-License-Identifier: MIT
/// @file
/// The keeper: captures the state of a form's kept controls into the state
/// file and puts it back. It knows nothing of any particular form: it walks
/// the components the form owns, in creation order, and asks a table of kinds
/// (control_kinds.h) which of them it keeps and how.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formkeeper/component_view.h"
#include "formkeeper/control_kinds.h"
#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// What one keeper operation did to each kept control.
struct ControlReport {
  std::string name;  ///< the component's name
  std::string kind;  ///< its kind's name
  /// What became of it.
  ControlOutcome outcome = ControlOutcome::kRestored;
  std::string reason;  ///< why it was skipped or rejected
};

/// What one keeper operation did: each kept control, and the entries that
/// named none.
struct KeeperReport {
  /// Every kept control, in creation order.
  std::vector<ControlReport> controls;
  /// A load's entries whose names matched no kept control, as in the file.
  std::vector<std::string> unknown_entries;
};

/// The keeper of one form: SaveToFile2 writes the state of its kept controls
/// to a state file, LoadFromFile2 puts it back.
class FORMKEEPER_PERSISTENCE_EXPORT TUserConfig {
 public:
  /// Binds the keeper to AOwner with the classic kinds. The keeper does not
  /// own the form; the form must outlive it.
  explicit TUserConfig(ComponentOwner& AOwner);
  /// The same with the kinds of kinds, which must outlive the keeper.
  TUserConfig(ComponentOwner& AOwner, const KindTable& kinds);

  /// Captures every kept control, in creation order, one entry each, and
  /// writes the state file fn (replacing it atomically). When no control
  /// gives an entry, deletes fn instead where a save could replace it
  /// (EntryList::SaveToFile's rules; a file that stays is no error). A
  /// control is skipped and reported so when its entry would hold a CR, LF or
  /// NUL (which would break the file's lines) or its name holds "=" (which
  /// would end the entry's name early). An entry's name is the control's name
  /// in upper case, so names must differ ignoring case: of controls whose
  /// names do not, the last one's entry is written and the others are
  /// reported as skipped (and a load gives that entry to all of them).
  /// Throws FileCreateError when fn cannot be created or replaced (read-only
  /// folder or file, another instance saving or loading it) and FileWriteError
  /// when writing fails part-way; in both cases the previous file is intact.
  void SaveToFile2(const std::string& fn);

  /// When fn exists (as a file), reads it and applies every entry that names a
  /// kept control; controls without an entry keep their state. A missing
  /// file changes nothing. Throws FileOpenError, before any control is
  /// touched, when fn exists but cannot be read: also when fn is a link
  /// someone else planted in a shared folder (see EntryList::SaveToFile),
  /// even one that leads nowhere, and when fn holds more than
  /// kMaxStateFileSize bytes. Bad content never throws.
  void LoadFromFile2(const std::string& fn);

  /// While report is set, each operation replaces its content by what the
  /// operation did (a load that finds no file reports nothing; one that
  /// throws reports the controls it got to). nullptr, the default, reports
  /// nothing, at no cost. report must outlive its use.
  void SetReport(KeeperReport* report);

  /// A keeper of the same form with the same kinds and report.
  TUserConfig(const TUserConfig& other);
  /// Takes other's form, kinds and report; other may then only be assigned
  /// to or destroyed.
  TUserConfig(TUserConfig&& other) noexcept;
  /// Makes this a keeper of other's form with its kinds and report.
  TUserConfig& operator=(const TUserConfig& other);
  /// Takes other's form, kinds and report; other may then only be assigned
  /// to or destroyed.
  TUserConfig& operator=(TUserConfig&& other) noexcept;
  ~TUserConfig();

 private:
  // The form, the kinds and the report, in user_config.cpp.
  class Private;
  std::unique_ptr<Private> d_;
};

}  // namespace formkeeper
