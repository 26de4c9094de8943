// SPDX-License-Identifier: MIT
// The window's text rules: the application title and the error box's text.
#include "window_texts.h"

#include <new>
#include <stdexcept>

#include "formkeeper/errors.h"

namespace formkeeper::window {
namespace {

#ifdef _WIN32
constexpr std::string_view kFolderSeparators = "/\\";
#else
constexpr std::string_view kFolderSeparators = "/";
#endif

// The length in bytes of the UTF-8 character that starts text; 1 for a byte
// that starts none, so a damaged name still gets a title.
size_t FirstCharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC2) {
    length = 2;
  }
  if (length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::string ApplicationTitle(std::string_view program_path, const LowerCase& lower) {
  std::string_view name = program_path;
  if (const size_t slash = name.find_last_of(kFolderSeparators); slash != name.npos) {
    name.remove_prefix(slash + 1);
  }
  name = name.substr(0, name.find('.'));
  if (name.empty()) return {};
  const size_t first = FirstCharacterLength(name);
  return std::string(name.substr(0, first)) + lower(name.substr(first));
}

std::string ErrorMessage(const std::exception_ptr& error) {
  const std::string unexpected = "An unexpected error occurred";
  try {
    std::rethrow_exception(error);
  } catch (const StateFileError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "Not enough memory to complete the operation";
  } catch (const std::runtime_error& e) {
    // A single word is a name, not a message: a conversion's range error
    // reads "wstring_convert::from_bytes".
    std::string_view what = e.what();
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = what.find_first_not_of(kBlanks);
    what = first == what.npos ? std::string_view() : what.substr(first);
    what = what.substr(0, what.find_last_not_of(kBlanks) + 1);
    if (what.find(' ') != what.npos) return unexpected + ": " + std::string(what);
  } catch (...) {
    // Anything else, even no std::exception at all.
  }
  return unexpected;
}

std::string ErrorBoxText(std::string_view message) {
  // In UTF-8 the last byte of a non-ASCII character is above 0x7F, so the
  // last byte decides as the last character's code would.
  std::string text(message);
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace formkeeper::window
