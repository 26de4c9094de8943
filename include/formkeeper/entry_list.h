// SPDX-License-Identifier: MIT
/// @file
/// The entry list: the state file in memory, an ordered list of lines
/// "NAME=VALUE", with its load from and save to a file and the look-up of a
/// value by name. The file's bytes are those of code_page.h; a save is atomic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formkeeper/code_page.h"
#include "formkeeper/errors.h"
#include "formkeeper/keeper_policy.h"
#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// The largest state file a load reads: 64 MiB. No form's state comes near it
/// (a list box of 100,000 items of 100 characters each takes about 10 MiB);
/// it only keeps the memory a load takes bounded whatever file lies at the
/// state file's name. A larger file fails to load with FileOpenError
/// `Cannot open file "<full path>". File too large`, on every platform, and
/// nothing of it is read. Within the limit a load holds the file once (plus
/// its decoding, for a file not in UTF-8) and 16 bytes per line, 32 more per
/// line with a name once a name is looked up: little more than the file for
/// a real state file, about 1.5 GiB at worst for a damaged one of 64 MiB made
/// of nothing but lines "=".
inline constexpr uint64_t kMaxStateFileSize = uint64_t{64} << 20;

/// Cuts text into lines: a line ends at CR, LF or CR LF; a final line without
/// a break is a line; a break at the very end adds no empty line; a NUL ends
/// the text. An empty text gives no lines.
FORMKEEPER_PERSISTENCE_EXPORT std::vector<std::string> SplitLines(std::string_view text);

/// The entry list: the state file in memory, an ordered list of lines
/// "NAME=VALUE". The first "=" separates name and value; a line without "="
/// never matches a name. Names compare case-insensitively, each character by
/// its simple upper case, the same on every platform. Look-ups go through a hash
/// index from name to first matching line, so a load of m lines and n
/// look-ups costs O(n + m). The index is built when a look-up first needs it,
/// also by the const look-ups, so one list must not be used from two threads
/// at once, even only for reading. Names given to it hold no "=" (a line's
/// name ends at its first "=", so such a name would never match its line).
class FORMKEEPER_PERSISTENCE_EXPORT EntryList {
 public:
  /// Replaces the lines by those of file fn, decoded as DecodeStateText says.
  /// Other writers are kept out while it reads where the system allows (POSIX:
  /// a shared advisory lock when it can; Windows: the file shared for reading
  /// only, so the load fails while another program writes it). A symbolic
  /// link is followed as SaveToFile does. Throws FileOpenError, leaving the
  /// lines as they were, when fn cannot be opened or read, when it is a link
  /// that may not be followed ("... Permission denied"), and when it holds
  /// more than kMaxStateFileSize bytes ("... File too large"); such a file is
  /// never read whole into memory.
  void LoadFromFile(const std::string& fn) { LoadFromFile(fn, DefaultCodePage()); }
  /// LoadFromFile(fn) with the bytes decoded from code_page rather than
  /// DefaultCodePage().
  void LoadFromFile(const std::string& fn, const std::string& code_page);

  /// Writes every line followed by CR LF, encoded by EncodeStateText, to fn:
  /// the bytes go to a temporary file in the same folder, which is flushed to
  /// disk and renamed over fn, so fn holds either the old or the new content
  /// whatever happens. An existing fn keeps its permission bits (POSIX) or
  /// attributes (Windows); an existing read-only fn is not replaced. A
  /// symbolic link at fn is followed (the file it points to is replaced, the
  /// link kept) only where the system's protection of shared folders would
  /// follow it: not when the link's folder is sticky and world-writable (like
  /// /tmp) and the link belongs neither to the user saving nor to the
  /// folder's owner; such a link, planted by someone else, makes the save fail
  /// with "... Permission denied". Throws FileCreateError when fn cannot be
  /// created or replaced, or while another instance saves or loads it (POSIX:
  /// its advisory lock; Windows: any other program holding fn open);
  /// FileWriteError when a write, the flush or the close fails. On any
  /// failure fn is unchanged and no temporary file stays.
  void SaveToFile(const std::string& fn) const { SaveToFile(fn, DefaultCodePage()); }
  /// SaveToFile(fn) with the text encoded in code_page rather than
  /// DefaultCodePage().
  void SaveToFile(const std::string& fn, const std::string& code_page) const;

  /// Replaces the lines by those of the bytes of a state file.
  void LoadFromBytes(std::string_view bytes, const std::string& code_page);
  /// The bytes SaveToFile writes.
  std::string ToBytes(const std::string& code_page) const;

  /// Makes room for lines entries of about bytes characters in all, so that
  /// adding them does not grow the list and its index step by step. Only an
  /// optimisation.
  void Reserve(size_t lines, size_t bytes = 0);

  /// The number of lines.
  int Count() const;
  /// Line index (0 <= index < Count()), without its line break. The view is
  /// valid until the list changes.
  std::string_view operator[](int index) const;
  /// A copy of all lines.
  std::vector<std::string> Lines() const;
  /// Removes every line.
  void Clear();
  /// Appends line, taken as it is, as the last line.
  void Append(std::string_view line);

  /// The value of the first line whose name equals name (ignoring case); the
  /// empty text when none does. The view is valid until the list changes.
  std::string_view Value(std::string_view name) const;

  /// The position of the first line whose name equals name (ignoring case),
  /// -1 when none does.
  int IndexOf(std::string_view name) const;

  /// The name part of line index (the text before its first "="), and its
  /// value part (the text after it); both empty for a line without "=".
  /// 0 <= index < Count(). The views are valid until the list changes.
  std::string_view NameAt(int index) const;
  /// The value part of line index (see NameAt).
  std::string_view ValueAt(int index) const;

  /// value non-empty: replaces the first line named name by "name=value" in
  /// place, or appends that line. value empty: deletes the first such line.
  void SetValue(std::string_view name, std::string_view value);

  /// Appends the line "name=value" without looking for a line of that name:
  /// for building a list whose names are expected to differ, then checked
  /// once with HasRepeatedNames().
  void AppendEntry(std::string_view name, std::string_view value);

  /// Whether some line's name (ignoring case) is that of an earlier line.
  bool HasRepeatedNames() const;

  /// An empty list.
  EntryList();
  /// A copy, with lines of its own.
  EntryList(const EntryList& other);
  /// Takes other's lines; other may then only be assigned to or destroyed.
  EntryList(EntryList&& other) noexcept;
  /// Replaces the lines by a copy of other's.
  EntryList& operator=(const EntryList& other);
  /// Takes other's lines; other may then only be assigned to or destroyed.
  EntryList& operator=(EntryList&& other) noexcept;
  ~EntryList();

 private:
  // The lines and their index, in entry_list.cpp, so that they can change
  // without changing the class's size or layout.
  class Private;
  std::unique_ptr<Private> d_;
};

/// Reads the state file fn as a keeper's load reads it (TUserConfig's
/// LoadFromFile2 does so through this): false, with entries as they were,
/// when fn does not exist as a file, which is no error; else
/// entries.LoadFromFile(fn), with its errors, and true.
FORMKEEPER_PERSISTENCE_EXPORT bool LoadStateFile(const std::string& fn, EntryList& entries);

/// LoadStateFile as a keeper with policy reads the file: waiting up to the
/// policy's lock_wait_ms for another instance's save, and with
/// lenient_reading turning each invalid sequence into U+FFFD
/// (docs/file-format.md). When the file does not read cleanly and notes is
/// not null, the notes a keeper's report would get are appended to *notes.
FORMKEEPER_PERSISTENCE_EXPORT bool LoadStateFile(const std::string& fn, EntryList& entries,
                                                 const KeeperPolicy& policy,
                                                 std::vector<std::string>* notes = nullptr);

}  // namespace formkeeper
