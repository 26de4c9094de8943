// SPDX-License-Identifier: MIT
/// @file
/// The keeper: captures the state of a form's kept controls into the state
/// file and puts it back. It knows nothing of any particular form: it walks
/// the components the form owns, in creation order, and asks a table of kinds
/// (control_kinds.h) which of them it keeps and how.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formkeeper/component_view.h"
#include "formkeeper/control_kinds.h"
#include "formkeeper/keeper_policy.h"
#include "formkeeper/persistence_export.h"

namespace formkeeper {

class EntryList;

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
  /// Notes on the operation as a whole, one sentence each, for the user or
  /// the log: a file that did not read cleanly (how many bytes were invalid,
  /// which entries they touched), the copy kept of it, the texts a save in
  /// a narrow code page had to change. Empty for a plain operation.
  std::vector<std::string> notes;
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
  ///
  /// What the policy (SetPolicy) changes: with merge_on_save the file is read
  /// under the save's lock and merged as KeeperPolicy::merge_on_save says (a
  /// file that cannot be read fails the save, with FileOpenError or
  /// FileCreateError, and nothing changed; one that reads only leniently is
  /// merged as read); lock_wait_ms makes the save wait for another
  /// instance's lock; keep_damaged_copy copies a file that did not read
  /// cleanly to "<fn>.bak" first (unless the .bak already holds exactly
  /// those bytes), and a failure to make that copy fails the save;
  /// skip_unchanged_save writes nothing when the file holds the bytes
  /// already; write_code_page picks the code page. A skipped control keeps
  /// the file's entry in a merge. On success the baseline becomes the
  /// state captured from the form (see Baseline()).
  void SaveToFile2(const std::string& fn);

  /// When fn exists (as a file), reads it and applies every entry that names a
  /// kept control; controls without an entry keep their state. A missing
  /// file changes nothing. Throws FileOpenError, before any control is
  /// touched, when fn exists but cannot be read: also when fn is a link
  /// someone else planted in a shared folder (see EntryList::SaveToFile),
  /// even one that leads nowhere, and when fn holds more than
  /// kMaxStateFileSize bytes. Bad content never throws.
  ///
  /// With the policy's lock_wait_ms the load first waits for another
  /// instance's save; with lenient_reading invalid sequences become U+FFFD
  /// and the report's notes say so (docs/file-format.md). With keep_baseline
  /// (or merge_on_save) the form's state is captured once the file is
  /// applied, also when there is no file, as the baseline.
  void LoadFromFile2(const std::string& fn);

  /// LoadFromFile2 for a file another instance changed while this form is
  /// open: the file's entries go only to the controls this form has not
  /// changed since its baseline. A control changed here keeps its value; it
  /// is reported kConflict (with the reason) when the file's entry differs
  /// from the baseline too, else kSkipped. The baseline then takes the
  /// applied values, and keeps its own for the controls changed here, so
  /// that a later merging save still writes them. Without a baseline (no
  /// restore or save yet, or a policy that keeps none) it is LoadFromFile2.
  /// Throws as LoadFromFile2 does.
  void LoadChangesFromFile2(const std::string& fn);

  /// The rules this keeper follows; KeeperPolicy::Classic() by default.
  void SetPolicy(const KeeperPolicy& policy);
  /// The rules this keeper follows.
  const KeeperPolicy& Policy() const;

  /// The state last restored or saved by this keeper, as entries (names in
  /// upper case, one per kept control with a value), or nullptr when there
  /// is none yet (no LoadFromFile2 or SaveToFile2 succeeded since the keeper
  /// was made, or the policy keeps none). After LoadFromFile2: the state
  /// captured from the controls once the file was applied. After
  /// SaveToFile2: the state captured from the controls for the save; in a
  /// merge, controls whose file value was kept keep their baseline, so that
  /// a later save still sees them unchanged here. Valid until the next
  /// operation.
  const EntryList* Baseline() const;

  /// Called on the entries LoadFromFile2 reads, before they are applied,
  /// and on the entries a merging save reads from the file, before they are
  /// merged (a migration renames entries there). report is the operation's
  /// report, or nullptr. An empty function (the default) calls nothing.
  void SetLoadFilter(std::function<void(EntryList& entries, KeeperReport* report)> filter);
  /// Called on the final entries of SaveToFile2 just before they are
  /// written (a version entry is set there), also when the file turns out
  /// to hold them already. An empty function (the default) calls nothing.
  void SetSaveFilter(std::function<void(EntryList& entries)> filter);

  /// Where the baseline LoadFromFile2 takes once the file is applied may
  /// come from, control by control, instead of the kind's Capture. source is
  /// asked first for each control; it returns true only when it has filled
  /// fields (empty on entry) with exactly what kind's Capture of the
  /// control would give now, and false to leave the control to its kind.
  /// The Qt binding answers from what it follows of the widgets' changes.
  /// An empty function (the default) leaves every control to its kind.
  void SetBaselineSource(
      std::function<bool(const Component& control, const KindAdapter& kind, FieldList& fields)>
          source);

  /// While report is set, each operation replaces its content by what the
  /// operation did (a load that finds no file reports nothing; one that
  /// throws reports the controls it got to). nullptr, the default, reports
  /// nothing, at no cost. report must outlive its use.
  void SetReport(KeeperReport* report);

  /// A keeper of the same form with the same kinds, report, policy, filters
  /// and baseline.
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
