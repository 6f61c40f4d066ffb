/*
 * Checks the parsers that read floats, vectors, rectangles, bounds and quaternions back from text,
 * mostly by feeding them the engine's own ToString output. Each type has two entries: TryParse
 * returns false on text that does not fit, and Parse throws a FormatException for it. The
 * structured parsers split the text into parts and need a valid float in each part they use, so
 * the float rules tested first apply to all of them.
 */
#include "core/extensions/text_parsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/math.h"

namespace {

using namespace Runtime;
using namespace Vantor;

// Too large a number gives infinity and too small a one gives zero; neither counts as a failure.
// Commas are dropped after a digit, so "1,000.5" is 1000.5, but a leading comma is refused.
// "infinity" is accepted as a word and "inf" is not.
TEST(TextParsersTest, FloatsReadAsThePlatformReadsThem) {
  struct Case {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"1.5", 1.5f},
      {" -2 ", -2.0f},
      {"+3", 3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1e3", 1000.0f},
      {"2.5E-1", 0.25f},
      {"1,000.5", 1000.5f},
      {"\t7\n", 7.0f},
      {"1e39", std::numeric_limits<float>::infinity()},
      {"-1e39", -std::numeric_limits<float>::infinity()},
      {"1e-50", 0.0f},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"-Infinity", -std::numeric_limits<float>::infinity()},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"abc", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"--1", std::nullopt},
      {",5", std::nullopt},
      {"inf", std::nullopt},
      {"0x10", std::nullopt},
      {".", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFloat(c.text), c.value) << '"' << c.text << '"';
  // Checked apart from the table because NaN is not equal to itself, so EXPECT_EQ would fail on a
  // correct result.
  EXPECT_TRUE(std::isnan(*ParseFloat("NaN")));
}

TEST(TextParsersTest, VectorsFromTheirTextForms) {
  Vector3 v3(9);
  EXPECT_TRUE(Vector3Extensions::TryParse(ToString(Vector3(1, 2, 3)), v3));
  EXPECT_EQ(v3, Vector3(1, 2, 3));
  // Spaces around a part are allowed, and a part may use an exponent: 3e1 is 30.
  EXPECT_TRUE(Vector3Extensions::TryParse("( 1.25 ,-2,3e1 )", v3));
  EXPECT_EQ(v3, Vector3(1.25f, -2, 30));

  // Shapes that do not fit (and, unlike the platform, a part that is no
  // number) give false and zero, never an exception.
  for (const char* bad : {"(1.0, 2.0)", "1.0, 2.0, 3.0", "(1.0, 2.0, 3.0, 4.0)", "(", ")", "", "()",
                          "(1.0, x, 3.0)", "(1.0, 2.0, 3.0", "[1, 2, 3]", "(1,,3)"}) {
    // Filled with 9 again for each text, so the zero checked below must have been written by the
    // failing call.
    v3 = Vector3(9);
    EXPECT_FALSE(Vector3Extensions::TryParse(bad, v3)) << bad;
    EXPECT_EQ(v3, Vector3(0)) << bad;
  }

  Vector2 v2(9);
  EXPECT_TRUE(Vector2Extensions::TryParse(ToString(Vector2(-0.5f, 8)), v2));
  EXPECT_EQ(v2, Vector2(-0.5f, 8));
  EXPECT_FALSE(Vector2Extensions::TryParse("(1, 2, 3)", v2));
  Vector4 v4(9);
  EXPECT_TRUE(Vector4Extensions::TryParse(ToString(Vector4(1, 2, 3, 4)), v4));
  EXPECT_EQ(v4, Vector4(1, 2, 3, 4));
  EXPECT_FALSE(Vector4Extensions::TryParse("(1, 2, 3)", v4));

  EXPECT_EQ(Vector3Extensions::Parse("(4, 5, 6)"), Vector3(4, 5, 6));
  EXPECT_THROW(Vector3Extensions::Parse("(4, 5)"), FormatException);
  EXPECT_THROW(Vector2Extensions::Parse("(a, b)"), FormatException);
  EXPECT_THROW(Vector4Extensions::Parse(""), FormatException);
}

TEST(TextParsersTest, RectAndBoundsRoundTripThroughTheEngineText) {
  const Rect rect{1, 2, 3, 4};
  const std::string rectText = ToString(rect);
  ASSERT_EQ(rectText, "(x:1.00, y:2.00, width:3.00, height:4.00)");
  Rect parsed{9, 9, 9, 9};
  EXPECT_TRUE(RectExtensions::TryParse(rectText, parsed));
  EXPECT_EQ(parsed, rect);
  EXPECT_EQ(ToString(parsed), rectText);
  EXPECT_TRUE(RectExtensions::TryParse(rectText + "\n", parsed));  // "$" before a final line feed
  // The height of 0.001 prints as 0.00 with two decimals, so the parsed value differs from the
  // original. That is why the texts are compared below and not the rectangles.
  const Rect negative{-1.5f, 0.25f, 100, 1e-3f};
  EXPECT_TRUE(RectExtensions::TryParse(ToString(negative), parsed));
  EXPECT_EQ(ToString(parsed), ToString(negative));

  for (const char* bad :
       {"(x:1, y:2, width:3)", "x:1, y:2, width:3, height:4", "(x:1, y:2, width:3, height:four)",
        "(x:1, y:2, width:3, height:4) ", "(x:1,\n y:2, width:3, height:4)", ""}) {
    parsed = {9, 9, 9, 9};
    EXPECT_FALSE(RectExtensions::TryParse(bad, parsed)) << bad;
    EXPECT_EQ(parsed, Rect{}) << bad;
  }
  // Caught by hand because the message is checked too: it quotes the text and names the target
  // type.
  try {
    RectExtensions::Parse("nonsense");
    FAIL() << "no exception";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "The string nonsense can not convert to Rect.");
  }

  const Bounds bounds = Bounds::FromCenterSize({0, 1, 0}, {1, 1, 1});
  const std::string boundsText = ToString(bounds);
  // The text carries extents, half the size: a size of 1 prints as 0.5, and size() has to come
  // back as 1.
  ASSERT_EQ(boundsText, "Center: (0.0, 1.0, 0.0), Extents: (0.5, 0.5, 0.5)");
  Bounds b{{9, 9, 9}, {9, 9, 9}};
  EXPECT_TRUE(BoundsExtensions::TryParse(boundsText, b));
  EXPECT_EQ(b.center, Vector3(0, 1, 0));
  EXPECT_EQ(b.size(), Vector3(1, 1, 1));
  EXPECT_EQ(ToString(b), boundsText);
  EXPECT_FALSE(BoundsExtensions::TryParse("Center: (0.0, 1.0), Extents: (0.5, 0.5, 0.5)", b));
  // The earlier successful parse left values in b, so this shows that a failure clears them.
  EXPECT_EQ(b, Bounds{});
  EXPECT_FALSE(BoundsExtensions::TryParse("Center: (0.0, 1.0, 0.0), Extents: (0.5, 0.5, x)", b));
  EXPECT_THROW(BoundsExtensions::Parse("Center: ()"), FormatException);

  // Greedy groups: a capture may hold the separator text itself, and then
  // fails as a number rather than shifting the other fields.
  EXPECT_FALSE(RectExtensions::TryParse("(x:1, y:2, y:3, width:4, height:5)", parsed));
}

// The x field is 200,000 commas and the vector text splits into 100,001 parts; both have to be
// turned down without the work growing faster than the length.
TEST(TextParsersTest, LongHostileTextsStayLinear) {
  std::string text = "(x:" + std::string(200000, ',') + ", y:1, width:1, height:1)";
  Rect r;
  EXPECT_FALSE(RectExtensions::TryParse(text, r));
  std::string many = "(" + std::string(100000, ',') + ")";
  Vector3 v;
  EXPECT_FALSE(Vector3Extensions::TryParse(many, v));
}

TEST(TextParsersTest, Quaternions) {
  const Quaternion q(0.5f, 0.1f, 0.2f, 0.3f);  // w, x, y, z
  EXPECT_EQ(QuaternionExtensions::Parse(ToString(q)), q);
  // The text order is x, y, z, w while the constructor takes w first, so the fourth part, 4, comes
  // first on the right. Square brackets pass here, though the vector parser refuses them.
  EXPECT_EQ(QuaternionExtensions::Parse("[1,2,3,4,5]"), Quaternion(4, 1, 2, 3));  // extra parts are ignored
  EXPECT_THROW(QuaternionExtensions::Parse("(1, 2, 3)"), FormatException);
  EXPECT_THROW(QuaternionExtensions::Parse("x"), FormatException);
  Quaternion out;
  EXPECT_FALSE(QuaternionExtensions::TryParse("(1, 2, z, 4)", out));
}

}  // namespace
