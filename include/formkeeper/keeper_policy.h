// SPDX-License-Identifier: MIT
/// @file
/// The keeper's policy: the few rules that differ between the program's own
/// window (the classic rules, byte for byte as they always were) and forms
/// kept through the library (rules that lose no data when two instances,
/// a damaged file or a narrow code page get in the way). Whoever builds a
/// form hands one to its keeper (TUserConfig::SetPolicy); the keeper and the
/// file code read the policy and never ask which program they serve.
#pragma once

namespace formkeeper {

/// The code page a library form's state file is written in.
enum class CodePage {
  kUtf8,    ///< UTF-8 with a byte-order mark, on every platform (the default)
  kSystem,  ///< the system's narrow code page, DefaultCodePage() (code_page.h)
};

/// The rules one keeper follows. A plain struct: start from Classic() or
/// Library() and change single fields.
struct KeeperPolicy {
  /// Save: merge with the file as it is at the moment of the save (read
  /// under the save's lock) instead of writing the whole state of the form.
  /// Controls this form changed since its baseline (the state last restored
  /// or saved) get this form's value, the others keep the file's value (a
  /// file without an entry for one takes this form's), and entries that name
  /// no control of this form stay where they are. A control changed both
  /// here and in the file (the file's entry differs from the baseline and
  /// from this form's value) gets this form's value and the outcome
  /// ControlOutcome::kConflict. Without a baseline every control is this
  /// form's.
  bool merge_on_save = false;
  /// How long a save or a load waits for another instance's lock on the
  /// file, in milliseconds. 0: the lock is tried once; a save then fails at
  /// once while another instance holds it, and a load reads without it.
  int lock_wait_ms = 0;
  /// Load: an invalid sequence in a file read as UTF-8 (with or without a
  /// mark) or UTF-16 becomes U+FFFD, one per maximal invalid subpart, and
  /// every other entry is restored; the report's notes say how many bytes
  /// were invalid and which entries they touched. Off (classic): a UTF-8
  /// file with a mark and one invalid byte reads as empty.
  bool lenient_reading = false;
  /// Save: before replacing a file that did not read cleanly (see
  /// docs/file-format.md: invalid bytes, a NUL or another control
  /// character), keep its bytes beside it as "<file name>.bak".
  bool keep_damaged_copy = false;
  /// The code page the file is written in (and the fields fitted to).
  CodePage write_code_page = CodePage::kSystem;
  /// Save: when the file already holds exactly the bytes the save would
  /// write, write nothing at all (no temporary file, no rename, no sync).
  bool skip_unchanged_save = false;
  /// Load: capture the form's state once the file is applied, as the
  /// baseline of the next merging save. Implied by merge_on_save.
  bool keep_baseline = false;

  /// The rules the program's window has always followed: no merge, the lock
  /// tried once, strict reading of UTF-8 with a mark, no copy, the system's
  /// code page, every save written. The default of TUserConfig.
  static KeeperPolicy Classic() { return KeeperPolicy{}; }
  /// The rules of forms kept through the library (FormState): merge on
  /// save, a wait of 5000 ms for another instance's lock, lenient reading
  /// with a kept copy of a damaged file, UTF-8 with a mark, and saves that
  /// would change nothing write nothing.
  static KeeperPolicy Library() {
    KeeperPolicy policy;
    policy.merge_on_save = true;
    policy.lock_wait_ms = 5000;
    policy.lenient_reading = true;
    policy.keep_damaged_copy = true;
    policy.write_code_page = CodePage::kUtf8;
    policy.skip_unchanged_save = true;
    policy.keep_baseline = true;
    return policy;
  }
};

}  // namespace formkeeper
