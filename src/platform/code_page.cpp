/*
 * Converts text among CP932, UTF-8 and UTF-16, with iconv doing every step that touches CP932 and
 * hand-written code doing strict UTF-8/UTF-16. CIconv owns one conversion descriptor and pushes
 * input through a fixed stack buffer; Run wraps it for one-shot conversions and turns any stop
 * into nullopt. The UTF-16 side of CP932 always passes through UTF-8, so the strict checks of
 * Utf16FromUtf8 and Utf8FromUtf16 apply at both ends. Utf16FromCp932Lossy keeps one descriptor for
 * the whole text, resetting its state after each bad byte it replaces.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace {

class CIconv {
 public:
  CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~CIconv() {
    if (Ok()) iconv_close(m_cd);
  }
  CIconv(const CIconv&) = delete;
  CIconv& operator=(const CIconv&) = delete;
  // iconv_open signals failure with (iconv_t)-1, so the destructor closes only a descriptor that
  // really opened.
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // iconv with all-null arguments returns the descriptor to its initial state, needed before
  // resuming after a skipped byte.
  void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much as possible; stops at the first byte that cannot be
  // converted and leaves `in` pointing at it. Returns false on such a stop.
  bool Convert(std::string_view& in, std::string& out) {
    char buffer[256];
    while (!in.empty()) {
      char* src = const_cast<char*>(in.data());
      std::size_t srcLeft = in.size();
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      // Output comes in rounds of at most 256 bytes; `in` is advanced by what each round consumed.
      const std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      in.remove_prefix(in.size() - srcLeft);
      // E2BIG only means the buffer filled, so the loop runs again; EILSEQ or EINVAL stops with
      // `in` at the offending byte.
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
      // glibc counts irreversible conversions in rc; CP932 targets have none
      // we accept silently, so treat a non-zero count as a refusal.
      if (rc != static_cast<std::size_t>(-1) && rc > 0) return false;
    }
    return true;
  }

 private:
  iconv_t m_cd;
};

std::optional<std::string> Run(const char* to, const char* from, std::string_view in) {
  CIconv cd(to, from);
  if (!cd.Ok()) return std::nullopt;
  std::string out;
  out.reserve(in.size() * 2);
  if (!cd.Convert(in, out)) return std::nullopt;
  return out;
}

// No validation here: callers pass a scalar value up to 0x10FFFF. Example: U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<std::uint8_t>(utf8[i]);
    char32_t cp = 0;
    int extra = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F, extra = 1, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F, extra = 2, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07, extra = 3, min = 0x10000;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the input is refused, e.g. a lone 0xE3 as the last byte.
    if (utf8.size() - i <= static_cast<std::size_t>(extra)) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<std::uint8_t>(utf8[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms are refused: C0 80 decodes to 0, below the two-byte minimum of 0x80.
    if (extra > 0 && cp < min) return std::nullopt;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    // Example: U+1F600 minus 0x10000 is 0xF600, giving D83D then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::optional<std::string> Utf8FromUtf16(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    // A high surrogate must be followed by a low one; a low surrogate on its own is refused at
    // 311.
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 >= utf16.size()) return std::nullopt;
      const char32_t low = utf16[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::optional<std::string> Cp932FromUtf8(std::string_view utf8) {
  // Validate first: iconv accepts some forms (e.g. encoded surrogates) we refuse.
  if (!Utf16FromUtf8(utf8)) return std::nullopt;
  return Run("CP932", "UTF-8", utf8);
}

std::optional<std::string> Cp932FromUtf16(std::u16string_view utf16) {
  const auto utf8 = Utf8FromUtf16(utf16);
  if (!utf8) return std::nullopt;
  return Run("CP932", "UTF-8", *utf8);
}

std::optional<std::string> Utf8FromCp932(std::string_view cp932) {
  return Run("UTF-8", "CP932", cp932);
}

std::optional<std::u16string> Utf16FromCp932(std::string_view cp932) {
  const auto utf8 = Utf8FromCp932(cp932);
  if (!utf8) return std::nullopt;
  // iconv's UTF-8 output is checked again by the strict decoder before it becomes UTF-16.
  return Utf16FromUtf8(*utf8);
}

std::u16string Utf16FromCp932Lossy(std::string_view cp932) {
  std::u16string out;
  CIconv cd("UTF-8", "CP932");
  if (!cd.Ok()) return out;
  std::string utf8;
  while (!cp932.empty()) {
    // A false return with input left means a bad byte at the front: exactly one byte becomes
    // U+FFFD and conversion resumes after it. A truncated trailing sequence is eaten one byte per
    // round this way.
    if (!cd.Convert(cp932, utf8) && !cp932.empty()) {
      AppendUtf8(utf8, 0xFFFD);
      cp932.remove_prefix(1);
      cd.Reset();
    }
  }
  // If the UTF-8 fails the strict check, the result stays empty.
  if (auto converted = Utf16FromUtf8(utf8)) out = std::move(*converted);
  return out;
}
