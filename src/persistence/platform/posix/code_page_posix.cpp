// SPDX-License-Identifier: MIT
// Code pages on POSIX: the locale's character set, converted with iconv.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace formkeeper::platform {

namespace {

constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in into *out. At an input sequence the converter rejects
  // (invalid, incomplete at the end, or not representable) replacement is
  // written and skip(rest) bytes of the rest of the input are passed over.
  template <typename Skip>
  void Run(std::string_view in, std::string_view replacement, Skip skip, std::string* out) {
    out->assign(in.size() + in.size() / 2 + 16, '\0');
    size_t used = 0;
    // iconv's interface is not const-correct; it never writes the input.
    char* in_ptr = const_cast<char*>(in.data());
    size_t in_left = in.size();
    while (in_left > 0) {
      char* out_ptr = out->data() + used;
      size_t out_left = out->size() - used;
      const size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      const int err = errno;
      used = static_cast<size_t>(out_ptr - out->data());
      if (rc != static_cast<size_t>(-1)) break;
      if (err == E2BIG) {
        out->resize(out->size() * 2 + 16);
        continue;
      }
      // EILSEQ, EINVAL (incomplete at the end) or anything unexpected.
      out->resize(used);
      out->append(replacement);
      used = out->size();
      out->resize(used + in_left + 16);
      const size_t n =
          std::min(std::max<size_t>(skip(std::string_view(in_ptr, in_left)), 1), in_left);
      in_ptr += n;
      in_left -= n;
    }
    // Let a stateful code page return to its initial state.
    for (;;) {
      char* out_ptr = out->data() + used;
      size_t out_left = out->size() - used;
      const size_t rc = iconv(cd_, nullptr, nullptr, &out_ptr, &out_left);
      used = static_cast<size_t>(out_ptr - out->data());
      if (rc == static_cast<size_t>(-1) && errno == E2BIG) {
        out->resize(out->size() * 2 + 16);
        continue;
      }
      break;
    }
    out->resize(used);
  }

 private:
  iconv_t cd_;
};

// The length of the UTF-8 character starting the text, by its lead byte; 1
// for a byte that cannot lead one.
size_t Utf8CharLength(std::string_view rest) {
  const auto b = static_cast<unsigned char>(rest[0]);
  size_t len = 1;
  if (b >= 0xC2 && b <= 0xDF) len = 2;
  if (b >= 0xE0 && b <= 0xEF) len = 3;
  if (b >= 0xF0 && b <= 0xF4) len = 4;
  for (size_t k = 1; k < len; ++k) {
    if (k >= rest.size() || (static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80) return k;
  }
  return len;
}

}  // namespace

std::string DefaultCodePage() {
  // The user's locale as the environment names it, without touching the
  // program's global locale.
  const locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return "UTF-8";  // a LANG naming no locale
  std::string name = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  // Plain C/POSIX reports ASCII, which would turn every other character a
  // user typed into "?".
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") {
    return "UTF-8";
  }
  return name;
}

bool DecodeToUtf8(std::string_view bytes, const std::string& from, std::string* out) {
  Converter conv("UTF-8", from);
  if (!conv.ok()) return false;
  const size_t unit = from.rfind("UTF-16", 0) == 0 ? 2 : 1;
  conv.Run(
      bytes, kReplacementChar, [unit](std::string_view) { return unit; }, out);
  return true;
}

bool EncodeFromUtf8(std::string_view text, const std::string& to, std::string* out) {
  Converter conv(to + "//TRANSLIT", "UTF-8");
  if (!conv.ok()) return false;
  conv.Run(text, "?", Utf8CharLength, out);
  return true;
}

bool FitToCodePage(std::string_view text, const std::string& to, std::string* out) {
  // The converters of the last code page fitted to, per thread: a save fits
  // every field that is not ASCII, and opening a pair of converters costs
  // more than converting a field. Run leaves each in its initial state.
  struct Pair {
    std::string code_page;
    std::unique_ptr<Converter> encode;
    std::unique_ptr<Converter> decode;
  };
  thread_local Pair pair;
  if (pair.encode == nullptr || pair.code_page != to) {
    auto encode = std::make_unique<Converter>(to + "//TRANSLIT", "UTF-8");
    auto decode = std::make_unique<Converter>("UTF-8", to);
    if (!encode->ok() || !decode->ok()) return false;
    pair = Pair{to, std::move(encode), std::move(decode)};
  }
  std::string bytes;
  pair.encode->Run(text, "?", Utf8CharLength, &bytes);
  pair.decode->Run(
      bytes, kReplacementChar, [](std::string_view) { return size_t{1}; }, out);
  return true;
}

}  // namespace formkeeper::platform
