/*
 * Checks text helpers that take and return UTF-8 while counting positions in UTF-16 units, along
 * with Base64, Chinese character matching and the decoding of whole files. Bad input follows two
 * patterns: bytes that do not decode become U+FFFD, while an impossible range or malformed Base64
 * gives an empty optional. The two sample characters below are used throughout because they differ
 * in length in both encodings.
 */
#include "core/text_util/string_util.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_util/utf_text.h"

namespace {

// "中" (one unit), "😀" (two units), and ASCII.
const std::string kZhong = "\xE4\xB8\xAD";
// U+1F600, four bytes in UTF-8 and a surrogate pair in UTF-16.
const std::string kSmile = "\xF0\x9F\x98\x80";

TEST(StringUtilTest, CountsAndCutsInUtf16Units) {
  EXPECT_EQ(StringUtil::GetCharacterCount(""), 0);
  EXPECT_EQ(StringUtil::GetCharacterCount("abc"), 3);
  // 1 + 1 + 2 units, although the text has three characters and eight bytes.
  EXPECT_EQ(StringUtil::GetCharacterCount(kZhong + "a" + kSmile), 4);
  EXPECT_EQ(StringUtil::GetCharacterCount("a\xFF"), 2);  // a malformed byte counts as one replacement

  const std::string text = "a" + kZhong + kSmile + "b";  // units: a, 中, hi, lo, b
  EXPECT_EQ(StringUtil::Substring(text, 1, 1), kZhong);
  EXPECT_EQ(StringUtil::Substring(text, 2, 2), kSmile);
  EXPECT_EQ(StringUtil::Substring(text, 2, 1), "\xEF\xBF\xBD");  // half a pair
  // A start equal to the length is allowed when nothing is taken; a start of 6 is past the end and
  // fails even with length 0.
  EXPECT_EQ(StringUtil::Substring(text, 5, 0), "");
  // Units 4 and 5 are asked for, but the last one is 4. The range is refused, not shortened.
  EXPECT_FALSE(StringUtil::Substring(text, 4, 2).has_value());
  EXPECT_FALSE(StringUtil::Substring(text, -1, 1).has_value());
  EXPECT_FALSE(StringUtil::Substring(text, 0, -1).has_value());
  EXPECT_FALSE(StringUtil::Substring(text, 6, 0).has_value());

  EXPECT_EQ(StringUtil::LastIndexOf(text + kZhong, kZhong), 5);
  EXPECT_EQ(StringUtil::LastIndexOf(text, "b"), 4);
  EXPECT_EQ(StringUtil::LastIndexOf(text, "z"), -1);
  // An empty search text is found at the end, so the result is the length, 5.
  EXPECT_EQ(StringUtil::LastIndexOf(text, ""), 5);
}

TEST(StringUtilTest, Base64OfUtf8) {
  struct Case {
    std::string text, b64;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {kZhong, "5Lit"}};
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtil::ToBase64Str(c.text), c.b64);
    EXPECT_EQ(StringUtil::FromBase64String(c.b64), c.text);
  }
  EXPECT_EQ(StringUtil::FromBase64String(" Zm9v\r\nYmFy "), "foobar");
  // Covers lengths that are no multiple of four, characters outside the alphabet, and padding that
  // is too long or stands alone.
  for (const char* bad : {"Zg=", "Z", "Zm9v!", "Zg==Zg==x", "====", "Z===", "Zm9*"})
    EXPECT_FALSE(StringUtil::FromBase64String(bad).has_value()) << bad;
  EXPECT_EQ(StringUtil::FromBase64String("/w=="), "\xEF\xBF\xBD");  // byte FF is no UTF-8
}

TEST(RegExMgrTest, CjkRangesAndRuns) {
  const std::string text = "ab" + kZhong + kZhong + "12" + kZhong + "!" + kSmile;
  EXPECT_TRUE(RegExMgr::IsChinese(text));
  EXPECT_FALSE(RegExMgr::IsChinese("abc" + kSmile));
  EXPECT_FALSE(RegExMgr::IsChinese("\xE9\xBE\xA6"));  // U+9FA6 is just past the range
  EXPECT_TRUE(RegExMgr::IsChinese("\xE9\xBE\xA5"));   // U+9FA5, its last character
  EXPECT_EQ(RegExMgr::ReplaceChinese(text, "*"), "ab*12*!" + kSmile);
  EXPECT_TRUE(RegExMgr::IsChineseEnglishNumber("!?" + std::string("7")));
  EXPECT_FALSE(RegExMgr::IsChineseEnglishNumber("!? " + kSmile));
  // Chinese characters, letters and digits form one class here, so the whole stretch up to "!" is
  // a single run and gives a single "#".
  EXPECT_EQ(RegExMgr::ReplaceChineseEnglishNumber(text, "#"), "#!" + kSmile);
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape.
  EXPECT_EQ(RegExMgr::ReplaceChineseEnglishNumber("a\xFF"
                                                  "b",
                                                  "#"),
            "#\xFF#");  // bad bytes stay
}

TEST(UtfTextTest, FileDecoding) {
  const auto decode = [](const std::string& s) {
    return TextUtil::DecodeTextFile({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
  };
  EXPECT_EQ(decode("\xEF\xBB\xBFok"), "ok");
  // The units are D83D and DE00. The length is passed explicitly because the text contains a zero
  // byte, at which a plain literal would end.
  EXPECT_EQ(decode(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), kSmile);  // surrogate pair, little endian
  EXPECT_EQ(decode(std::string("\xFF\xFE\x3D\xD8", 4)), "\xEF\xBF\xBD");  // a lone high surrogate
  EXPECT_EQ(decode(std::string("\xFE\xFF\x00\x41\x00", 5)), "A\xEF\xBF\xBD");  // odd last byte
  // Two bytes of an unfinished three-byte sequence give one replacement, not one each.
  EXPECT_EQ(TextUtil::DecodeUtf8(std::string_view("\xE4\xB8")), "\xEF\xBF\xBD");
  EXPECT_EQ(TextUtil::FromUtf16(TextUtil::ToUtf16(kZhong + kSmile)), kZhong + kSmile);
}

}  // namespace
