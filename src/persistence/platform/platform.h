// SPDX-License-Identifier: MIT
// The platform seam of the persistence library: what the portable core needs
// of the operating system, implemented once per platform (platform/posix/
// over POSIX and iconv, platform/win32/ over Win32). Nothing else in the core
// calls the system. Internal: not installed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace formkeeper::platform {

// ---------------------------------------------------------------------------
// Code pages. Names are those DefaultCodePage() gives, plus "UTF-16LE" and
// "UTF-16BE"; UTF-8 itself never reaches these functions.

// The system's default narrow code page (see formkeeper::DefaultCodePage).
std::string DefaultCodePage();

// Decodes bytes from code page `from` into UTF-8 in *out; a sequence that
// cannot be decoded becomes U+FFFD. Returns false, leaving *out as it was,
// when the code page is unknown here.
bool DecodeToUtf8(std::string_view bytes, const std::string& from, std::string* out);

// Encodes valid UTF-8 text into code page `to` in *out, with the system's
// best-fit mapping: a character the code page lacks becomes its closest
// equivalent where the system knows one, else the code page's default
// character. Returns false, leaving *out as it was, when the code page is
// unknown here.
bool EncodeFromUtf8(std::string_view text, const std::string& to, std::string* out);

// Encodes valid UTF-8 text into code page `to` as EncodeFromUtf8 does and
// decodes the result back into UTF-8 in *out: the text as it reads back from
// a file written in that code page. Returns false, leaving *out as it was,
// when the code page is unknown here. Called once per field of a save, so it
// keeps its converters from one call to the next where opening them costs.
bool FitToCodePage(std::string_view text, const std::string& to, std::string* out);

// ---------------------------------------------------------------------------
// Files. A file name is resolved against the current folder.

// fn as a full path, as the system spells it (no links resolved).
std::string ExpandFileName(const std::string& fn);

// True for an existing regular file (following links), not a folder. Where
// the platform refuses to follow a link (see ReplaceFile), also true for that
// link whatever it points to, so that ReadFile reports the refusal.
bool FileExists(const std::string& fn);

// Deletes fn where a save could replace it, following links as ReplaceFile
// does (the file a link points to goes, the link stays); leaves a file that
// ReplaceFile would refuse (read-only, held by another instance, not a
// regular file, behind a link that may not be followed). The outcome is
// ignored: a missing file or one that stays is no error.
void DeleteFile(const std::string& fn);

// The bytes of file fn, read while other writers are excluded where the
// system allows, following links as ReplaceFile does. Throws FileOpenError
// ("Cannot open file ...") when fn cannot be opened or read (a link that may
// not be followed gives "... Permission denied"), and by ThrowTooLargeError
// when fn holds more than max_size bytes; never holds more than max_size
// bytes of it in memory, whatever size the file claims.
std::string ReadFile(const std::string& fn, uint64_t max_size);

// Replaces fn by the pieces, one after the other, so that fn holds either its
// old or its new content whatever happens: the bytes go to a temporary file
// in the same folder, are flushed to disk and moved over fn. An existing fn
// keeps its permissions; an existing read-only fn is not replaced. A
// symbolic link at fn is followed (its target replaced, the link kept) only
// where Linux's fs.protected_symlinks rule would follow it, whatever that
// setting: a link in a sticky, world-writable folder that belongs neither to
// the user saving nor to the folder's owner makes the save fail with
// "... Permission denied", and nothing changes. Throws
// FileCreateError when fn cannot be created or replaced (also while another
// instance reads or writes it) and FileWriteError when writing fails
// part-way; then fn is unchanged and no temporary file remains. On POSIX the
// folder is synced after the move, so a save that returned survives a power
// cut; should that sync fail (an I/O error), FileWriteError says so with the
// new content already in place.
void ReplaceFile(const std::string& fn, std::span<const std::string_view> pieces);

// ReadFile that first waits up to wait_ms milliseconds for another
// instance's save of fn to finish (POSIX: for the shared lock, reading
// without it once the time is up, as ReadFile does; Windows: retrying while
// the file is held without sharing, then failing as ReadFile does).
std::string ReadFile(const std::string& fn, uint64_t max_size, int wait_ms);

// What a composing save does once it has seen the file's current bytes.
enum class ComposeResult {
  kWrite,   // replace the file by the bytes composed
  kKeep,    // leave the file as it is (it holds those bytes already)
  kDelete,  // delete the file (where DeleteFile would)
};

// Composes a file's new bytes from its current ones: current is null when
// there was no file, else its bytes. Sets *out for kWrite. May throw; the
// save then fails with nothing changed.
using ComposeFn = std::function<ComposeResult(const std::string* current, std::string* out)>;

// A save that reads before it writes, for instances that merge: takes the
// exclusive hold on fn (POSIX: flock LOCK_EX on the existing file; Windows:
// the file opened for reading and writing without sharing), waiting up to
// wait_ms milliseconds for another instance that holds it (0: tried once),
// reads fn's current bytes through that hold (at most max_size, as ReadFile),
// calls compose with them and, still holding fn, carries out its decision:
// kWrite replaces fn exactly as ReplaceFile does (links, permissions, the
// temporary file, the syncs), kDelete deletes it, kKeep touches nothing.
// A missing fn is created empty and exclusively (POSIX: O_CREAT|O_EXCL, mode
// 0666 less the umask) so that two savers of a new file take turns too;
// compose then gets null, and the empty file goes again when the save
// fails or writes nothing. Throws FileCreateError when fn cannot be opened,
// created or replaced, or is still held when the wait is over (the text of
// ReplaceFile's error for another instance); FileOpenError when it cannot be
// read or is too large; FileWriteError as ReplaceFile. On failure fn is
// unchanged.
void ReplaceFileComposed(const std::string& fn, int wait_ms, uint64_t max_size,
                         const ComposeFn& compose);

}  // namespace formkeeper::platform
