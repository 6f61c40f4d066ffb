// The weighted length limit of typed names.
#include <gtest/gtest.h>

#include <string>

#include "ui/text_input_limit.h"

namespace {

using Vantor::TextInputLimitChar;

TEST(InputHelpersTest, TrimKeepsThePrefixWithinTheWeight) {
  struct Case {
    const char* text;
    int max;
    const char* kept;
  };
  const Case cases[] = {
      {"abcdefghi", 6, "abcdefghi"},                                      // 9 x 0.65 = 5.85
      {"abcdefghij", 6, "abcdefghi"},                                     // the tenth would be 6.5
      {"\u4e00\u4e8c\u4e09\u56db\u4e94\u516d\u4e03", 6, "\u4e00\u4e8c\u4e09\u56db\u4e94\u516d"},  // six CJK
      {"ab\u4e00\u4e8c\u4e09\u56db\u4e94", 6, "ab\u4e00\u4e8c\u4e09\u56db"},  // 5.3, the fifth would be 6.3
      {"", 6, ""},
      {"abc", 0, ""},
      // An emoji (two units) whose second half would pass the limit goes whole.
      {"\u4e00\u4e8c\u4e09\u56db\u4e94\U0001F600", 6, "\u4e00\u4e8c\u4e09\u56db\u4e94"},
      {"\u4e00\u4e8c\u4e09\u56db\U0001F600x", 6, "\u4e00\u4e8c\u4e09\u56db\U0001F600"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextInputLimitChar::Trim(c.text, c.max), c.kept) << c.text;
  EXPECT_EQ(TextInputLimitChar::FieldCharacterLimit(TextInputLimitChar::kDefaultMaxCharacters), 12);
}

}  // namespace
