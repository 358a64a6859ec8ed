#include "platform/cnv_mbc_uni.h"

#include "platform/code_page.h"

namespace {

// CP932 maps a few Unicode variants of the same JIS character onto one code
// (WAVE DASH and FULLWIDTH TILDE, for instance); taking the code page's form
// keeps the text. Turning a character into a different ASCII one (the yen
// sign into a backslash) alters it, so that is refused.
bool SameTextInCp932(std::u16string_view given, std::u16string_view decoded) {
  if (given.size() != decoded.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] != decoded[i] && decoded[i] < 0x80) return false;
  }
  return true;
}

}  // namespace

const char16_t* CCnvMbcUni::SetText(const char* cp932) {
  if (cp932 == nullptr) {
    Clear();
    return m_uni.c_str();
  }
  return SetMbc(std::string_view(cp932));
}

const char16_t* CCnvMbcUni::SetMbc(std::string_view cp932) {
  m_mbc.assign(cp932);
  if (auto uni = Utf16FromCp932(cp932)) {
    m_uni = std::move(*uni);
    m_valid = true;
  } else {
    m_uni = Utf16FromCp932Lossy(cp932);
    m_valid = false;
  }
  return m_uni.c_str();
}

bool CCnvMbcUni::SetUtf8(std::string_view utf8) {
  const auto uni = Utf16FromUtf8(utf8);
  return uni && SetUtf16(*uni);
}

bool CCnvMbcUni::SetUtf16(std::u16string_view text) {
  auto mbc = Cp932FromUtf16(text);
  if (!mbc) return false;
  auto decoded = Utf16FromCp932(*mbc);
  if (!decoded || !SameTextInCp932(text, *decoded)) return false;
  m_mbc = std::move(*mbc);
  m_uni = std::move(*decoded);  // both forms always describe the same bytes
  m_valid = true;
  return true;
}

void CCnvMbcUni::SetUtf16Kept(std::u16string_view text) {
  m_uni.clear();
  m_mbc.clear();
  m_valid = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    std::size_t length = 1;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      length = 2;
    else if (unit >= 0xD800 && unit <= 0xDFFF) {
      m_uni.push_back(u'\uFFFD');
      m_mbc.push_back('?');
      m_valid = false;
      continue;
    }
    const std::u16string_view one = text.substr(i, length);
    m_uni.append(one);
    if (auto mbc = Cp932FromUtf16(one)) {
      m_mbc += *mbc;
    } else {
      m_mbc.push_back('?');
      m_valid = false;
    }
    i += length - 1;
  }
}

void CCnvMbcUni::Clear() {
  m_mbc.clear();
  m_uni.clear();
  m_valid = true;
}

std::string CCnvMbcUni::Utf8() const {
  if (auto utf8 = Utf8FromUtf16(m_uni)) return *utf8;
  return {};
}
