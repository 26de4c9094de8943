// SPDX-License-Identifier: MIT
/// @file
/// Code pages: the state file's bytes and the text they stand for. In memory
/// all text is UTF-8; the file is stored in the system's default narrow code
/// page, with a byte-order mark only when that code page is UTF-8. Reading
/// honours a leading byte-order mark (UTF-8, UTF-16LE, UTF-16BE) and decodes
/// the rest from the default code page. The conversions themselves are the
/// system's (iconv on POSIX, the Win32 code-page calls on Windows).
#pragma once

#include <string>
#include <string_view>

#include "formkeeper/persistence_export.h"

namespace formkeeper {

/// The narrow code page in which the state file is stored, as a name the
/// conversions below accept. POSIX: the character set of the user's locale
/// (LC_ALL/LC_CTYPE/LANG) as iconv names it, except that the plain C/POSIX
/// locale (which reports ASCII) gives "UTF-8", so that no character a user
/// typed is lost. Windows: the ANSI code page, `"CP<number>"` ("CP1252",
/// "CP950"), "UTF-8" for 65001. Computed once per process.
FORMKEEPER_PERSISTENCE_EXPORT const std::string& DefaultCodePage();

/// Whether code_page names UTF-8 ("UTF-8", "utf8", "CP65001", ...).
FORMKEEPER_PERSISTENCE_EXPORT bool IsUtf8CodePage(const std::string& code_page);

/// Whether bytes are valid UTF-8 (shortest forms, no surrogates, at most
/// U+10FFFF).
FORMKEEPER_PERSISTENCE_EXPORT bool IsValidUtf8(std::string_view bytes);

/// Bytes of a state file to text (UTF-8). A leading byte-order mark decides:
/// EF BB BF is UTF-8, decoded strictly (any invalid sequence makes the whole
/// text empty); FF FE is UTF-16LE, FE FF UTF-16BE (a final odd byte is
/// ignored). Without a mark the bytes are decoded from code_page, invalid
/// bytes becoming U+FFFD (an unknown code page reads as UTF-8). Never throws
/// on content.
FORMKEEPER_PERSISTENCE_EXPORT std::string DecodeStateText(std::string_view bytes,
                                                          const std::string& code_page);

/// DecodeStateText without a copy where none is needed: returns a view into
/// bytes when they are valid UTF-8 read as UTF-8, otherwise a view of the
/// decoded text, which is stored in *storage (storage must not be null).
FORMKEEPER_PERSISTENCE_EXPORT std::string_view DecodeStateTextView(std::string_view bytes,
                                                                   const std::string& code_page,
                                                                   std::string* storage);

/// Text (UTF-8) to the bytes of a state file in code_page, characters the code
/// page lacks written as the system's closest equivalent or its default
/// character. A byte-order mark EF BB BF is written first only when code_page
/// is UTF-8; an unknown code page writes UTF-8 with that mark, which reads
/// back anywhere.
FORMKEEPER_PERSISTENCE_EXPORT std::string EncodeStateText(std::string_view text,
                                                          const std::string& code_page);

/// The text as it reads back once written in code_page: each character the
/// code page lacks replaced as EncodeStateText replaces it (the system's
/// closest equivalent, such as "," for a fullwidth comma or a blank for an
/// ideographic space, else its default character). Text in UTF-8, or of
/// ASCII characters only, comes back unchanged. The field rules (quoting,
/// separators, blanks) must be applied to this text, not to the original,
/// for a written file to read back with the structure it was written with.
FORMKEEPER_PERSISTENCE_EXPORT std::string FitToCodePage(std::string_view text,
                                                        const std::string& code_page);

}  // namespace formkeeper
