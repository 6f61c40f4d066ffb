/*
 * Checks the two halves of tag matching on text without its angle brackets: the name under which a
 * tag opens, empty when it does not, and whether a closing name pairs with it.
 */
#include "runtime/ui/text_markup.h"

#include <gtest/gtest.h>

namespace {

using namespace Runtime::UI::TextMarkup;

TEST(TextMarkupTest, OnlyTheGeneratorsTagsOpen) {
  struct Case {
    const char* tag;
    const char* name;
  };
  // Case counts, size and color need a value, and b refuses one. A size must be a whole number,
  // while "red" passes as a color.
  for (const Case& c : {Case{"b", "b"}, Case{"i", "i"}, Case{"size=30", "size"}, Case{"size=-2", "size"},
                        Case{"material=1", "material"}, Case{"color=#ff0000", "color"}, Case{"color=red", "color"},
                        Case{"B", ""}, Case{"b=1", ""}, Case{"size", ""}, Case{"size=", ""}, Case{"size=3x", ""},
                        Case{"color=", ""}, Case{"color", ""}, Case{"foo", ""}, Case{"", ""}, Case{"button", ""},
                        Case{"/b", ""}}) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(OpeningTagName(c.tag), c.name);
  }
}

TEST(TextMarkupTest, AClosingTagPairsByTheWholeName) {
  EXPECT_TRUE(Closes("color=#ff0000", "color"));
  EXPECT_TRUE(Closes("size=30", "size"));
  EXPECT_TRUE(Closes("b", "b"));
  EXPECT_FALSE(Closes("color=#ff0000", "c"));
  EXPECT_FALSE(Closes("color=#ff0000", "colo"));
  // The closing name leaves out the value, so repeating the whole tag does not close it.
  EXPECT_FALSE(Closes("color=#ff0000", "color=#ff0000"));
  EXPECT_FALSE(Closes("b", "bold"));
  EXPECT_FALSE(Closes("foo", "foo"));
  EXPECT_FALSE(Closes("", ""));
}

}  // namespace
