#pragma once
// One text kept in two forms: the CP932 bytes that record files store, and
// the UTF-16 form the screen shows. Field limits count CP932 bytes, so the
// byte form is the one that is authoritative.
#include <cstddef>
#include <string>
#include <string_view>

class CCnvMbcUni {
 public:
  CCnvMbcUni() = default;
  virtual ~CCnvMbcUni() = default;
  CCnvMbcUni(const CCnvMbcUni&) = default;
  CCnvMbcUni& operator=(const CCnvMbcUni&) = default;

  // Takes CP932 bytes as stored (null-terminated); nullptr empties both forms.
  // Bytes are kept exactly; bytes that are not valid CP932 show as U+FFFD in
  // the UTF-16 form and MbcValid() turns false. Returns the UTF-16 form.
  const char16_t* SetText(const char* cp932);
  // The same for a byte range that need not be null-terminated.
  const char16_t* SetMbc(std::string_view cp932);

  // Take a Unicode text. False, with nothing changed, when CP932 cannot
  // hold the text or the input is not valid UTF-8 / UTF-16.
  bool SetUtf8(std::string_view utf8);
  bool SetUtf16(std::u16string_view text);
  // Takes a UTF-16 text as a record file stores it: the UTF-16 form is kept as
  // it is (a lone surrogate becomes U+FFFD), the CP932 form is its conversion
  // with '?' for each character CP932 cannot hold (MbcValid() turns false).
  void SetUtf16Kept(std::u16string_view text);

  void Clear();

  const std::string& Mbc() const { return m_mbc; }
  const std::u16string& Uni() const { return m_uni; }
  std::string Utf8() const;
  std::size_t MbcLength() const { return m_mbc.size(); }
  std::size_t UniLength() const { return m_uni.size(); }
  bool IsEmpty() const { return m_mbc.empty(); }
  // False when the bytes last given to SetText/SetMbc were not valid CP932,
  // or when SetUtf16Kept had to put '?' into the CP932 form.
  bool MbcValid() const { return m_valid; }

 private:
  std::string m_mbc;
  std::u16string m_uni;
  bool m_valid = true;
};
