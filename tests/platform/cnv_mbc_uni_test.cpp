/*
 * Checks CCnvMbcUni, which keeps one text as CP932 bytes and as UTF-16 together and takes or gives
 * UTF-8, along with the free conversion functions. The strict setters refuse text that CP932
 * cannot hold and keep the previous value. SetMbc keeps damaged bytes and flags them, while
 * SetUtf16Kept converts whatever it can. The round-trip table counts one byte per ASCII or
 * half-width kana character and two per kanji or NEC special character.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cnv_mbc_uni.h"
#include "platform/code_page.h"

namespace {

struct RoundTrip {
  const char* name;
  std::string utf8;
  std::size_t cp932Bytes;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class Cp932RoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(Cp932RoundTrip, KeepsTextAndCountsBytes) {
  const RoundTrip& c = GetParam();
  CCnvMbcUni text;
  ASSERT_TRUE(text.SetUtf8(c.utf8));
  EXPECT_EQ(text.MbcLength(), c.cp932Bytes);
  EXPECT_EQ(text.Mbc().size(), c.cp932Bytes);
  EXPECT_EQ(text.Utf8(), c.utf8);

  // The stored bytes read back give the same text.
  CCnvMbcUni reread;
  // SetText reads a null-terminated CP932 string and returns its UTF-16 form.
  const char16_t* uni = reread.SetText(text.Mbc().c_str());
  EXPECT_EQ(std::u16string(uni), text.Uni());
  EXPECT_EQ(reread.Mbc(), text.Mbc());
  EXPECT_TRUE(reread.MbcValid());
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp932RoundTrip,
    testing::Values(RoundTrip{"Ascii", "Hole-12 abc", 11},
                    RoundTrip{"Kanji", "現場名", 6},
                    RoundTrip{"Mixed", "孔番号No.3", 10},
                    RoundTrip{"HalfWidthKana", "ｶﾙﾎﾞ", 4},
                    RoundTrip{"NecSpecial", "①㈱", 4},
                    RoundTrip{"FortyEightDoubleByte", Repeat("測", 48), 96},
                    RoundTrip{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CnvMbcUni, KnownBytes) {
  CCnvMbcUni text;
  ASSERT_TRUE(text.SetUtf16(u"計測"));
  EXPECT_EQ(text.Mbc(), "\x8C\x76\x91\xAA");
}

TEST(CnvMbcUni, RefusesTextCp932CannotHoldAndKeepsPrevious) {
  for (const std::string bad : {"caf\xC3\xA9", "\xF0\x9F\x98\x80", "\xC2\xA5", "\xFF\xFE"}) {
    CCnvMbcUni text;
    ASSERT_TRUE(text.SetUtf8("前の文"));
    EXPECT_FALSE(text.SetUtf8(bad)) << bad;
    EXPECT_EQ(text.Utf8(), "前の文");
    // After each refusal, the earlier text's three kanji still count 6 bytes.
    EXPECT_EQ(text.MbcLength(), 6u);
  }
  CCnvMbcUni text;
  EXPECT_FALSE(text.SetUtf16(std::u16string(1, char16_t(0xD800))));  // lone surrogate
  EXPECT_FALSE(text.SetUtf16(u"é"));
  // A refused first value leaves the object empty.
  EXPECT_TRUE(text.Uni().empty());
}

TEST(CnvMbcUni, JisVariantsTakeTheCodePageForm) {
  CCnvMbcUni text;
  ASSERT_TRUE(text.SetUtf16(u"\u301C"));  // WAVE DASH, as Linux input methods type it
  EXPECT_EQ(text.Mbc(), "\x81\x60");
  EXPECT_EQ(text.Uni(), u"\uFF5E");  // both forms describe the same bytes
}

TEST(CnvMbcUni, NullEmptiesBothForms) {
  CCnvMbcUni text;
  ASSERT_TRUE(text.SetUtf8("孔"));
  const char16_t* uni = text.SetText(nullptr);
  ASSERT_NE(uni, nullptr);
  EXPECT_EQ(uni[0], u'\0');
  EXPECT_TRUE(text.Mbc().empty());
  EXPECT_EQ(text.MbcLength(), 0u);
}

TEST(CnvMbcUni, InvalidStoredBytesAreKeptAndFlagged) {
  CCnvMbcUni text;
  const std::string damaged = "A\x82";  // a lead byte with no trail byte
  text.SetMbc(damaged);
  EXPECT_FALSE(text.MbcValid());
  EXPECT_EQ(text.Mbc(), damaged);
  // Uni shows the cut-off lead byte as U+FFFD, while Mbc keeps it exactly as stored.
  EXPECT_EQ(text.Uni(), u"A\uFFFD");
}

TEST(CnvMbcUni, KeptUtf16TextConvertsWhatCp932Holds) {
  CCnvMbcUni text;
  text.SetUtf16Kept(u"\u5C71\u20AC\xDC00");  // a kanji, the euro sign, a lone low surrogate
  EXPECT_EQ(text.Uni(), u"\u5C71\u20AC\uFFFD");
  // Each character that CP932 lacks becomes one '?' in Mbc, and MbcValid turns false.
  EXPECT_EQ(text.Mbc(), "\x8E\x52??");
  EXPECT_FALSE(text.MbcValid());
  EXPECT_EQ(text.Utf8(), "\u5C71\u20AC\uFFFD");

  // Setting text that CP932 can hold clears the flag again.
  text.SetUtf16Kept(u"\u5C71");
  EXPECT_EQ(text.Mbc(), "\x8E\x52");
  EXPECT_TRUE(text.MbcValid());
}

TEST(CnvMbcUni, CopyCarriesBothForms) {
  CCnvMbcUni a;
  ASSERT_TRUE(a.SetUtf8("作業者"));
  CCnvMbcUni b(a);
  CCnvMbcUni c;
  c = a;
  // Changing the source afterwards must not reach either copy.
  a.SetText("x");
  EXPECT_EQ(b.Utf8(), "作業者");
  EXPECT_EQ(c.Mbc(), b.Mbc());
  EXPECT_EQ(c.Uni(), b.Uni());
}

TEST(CodePage, StrictUtfConversions) {
  // These return a value that tests false when the input cannot be converted strictly; a character
  // beyond U+FFFF goes through as a surrogate pair.
  EXPECT_FALSE(Utf16FromUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(Utf16FromUtf8("\xED\xA0\x80"));      // encoded surrogate
  EXPECT_FALSE(Utf16FromUtf8("\xE6\xB8"));          // cut short
  EXPECT_FALSE(Utf8FromUtf16(std::u16string(1, char16_t(0xDC00))));
  EXPECT_EQ(Utf16FromUtf8("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
  EXPECT_EQ(Utf8FromUtf16(u"\U0001F600"), std::string("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(Utf16FromCp932("\x82"));
  EXPECT_EQ(Utf8FromCp932("\x8C\x76"), std::string("計"));
  EXPECT_FALSE(Cp932FromUtf8("\xF0\x9F\x98\x80"));
}

}  // namespace
