// The emoji text's button rectangles and hit test, and the atlas rows of a
// long emoji.
#include <gtest/gtest.h>

#include <vector>

#include "ui/emoji/emoji_text_button_builder.h"
#include "ui/emoji/emoji_text_util.h"
#include "ui/emoji/long_emoji_rows.h"
#include "ui/tests/fixed_width_layout.h"

namespace {

using EmojiTextSpace::EmojiInfo;
using EmojiTextSpace::EmojiTextButtonBuilder;
using EmojiTextSpace::EmojiTextSetting;
using EmojiTextSpace::EmojiTextUtil;
using EmojiTextSpace::LongEmojiRow;
using Runtime::Rect;
using Runtime::Vector2;

// Turns glyph rectangles into the clickable areas of a button span and tests points against them,
// and splits long emoji into atlas rows. A parse must come first: it records in the handle which
// glyph belongs to which button, and the builder looks that up through the handle set in SetUp.
// Text of more than one line also needs its layout on the handle, to tell where a line ends. A
// Rect here is left, top, width and height, with y growing upwards.
class EmojiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmojiTextUtil::BuildEmojiLookUp("header\n1\tsmile\t1\t0\t0\t0.0625\t0.0625\t1\n");
    handle = EmojiTextUtil::AllocEmojiTextHandle();
    buttons.SetEmojiHandleID(handle);
  }
  void TearDown() override {
    EmojiTextUtil::ReleaseEmojiTextHandle(handle);
    EmojiTextUtil::ResetEmojiLookUp();
  }
  // Glyph g of a mesh build: 10 pixels wide at x = 10 g on its line, `height` high.
  void AddGlyph(int glyph, int column, float top, float height) {
    const float left = 10.0f * static_cast<float>(column);
    // The index counts vertices, four to a glyph. The corners are scaled by 0.5, so a glyph 10
    // wide gives a rectangle 5 wide.
    buttons.AddButtonRect(glyph * 4, {left, top}, {left + 10.0f, top - height}, 0.5f);
  }

  std::int32_t handle = -1;
  EmojiTextButtonBuilder buttons;
  EmojiTest::FixedWidthLayout layout{3};
};

TEST_F(EmojiTextTest, ButtonRectanglesMergeOnALineAndSplitAcrossLines) {
  EmojiTextSetting setting;
  ASSERT_EQ(EmojiTextUtil::ParseText("x<button><3>abcd</button>", setting, handle), "xabcd");
  layout.Layout("xabcd", 0.0f, 0.0f);  // "xab" and "cd"
  ASSERT_TRUE(EmojiTextUtil::SetTextGenerator(handle, &layout));
  AddGlyph(0, 0, 0.0f, 10.0f);  // not in the span
  AddGlyph(1, 1, 0.0f, 10.0f);
  AddGlyph(2, 2, 4.0f, 14.0f);  // taller
  AddGlyph(3, 0, -20.0f, 10.0f);
  AddGlyph(4, 1, -20.0f, 10.0f);
  buttons.AddButtonRect(4 * 4, {30.0f, 0.0f}, {30.0f, -10.0f}, 0.5f);  // no width
  EXPECT_EQ(buttons.ButtonCount(), 1u);
  // Glyphs 1 and 2 span x 10 to 30 and y 4 to -10, halved to left 5, top 2, width 10, height 7.
  // Glyph 3 starts the second line and with it a new rectangle. The glyph without width adds
  // nothing.
  EXPECT_EQ(buttons.RectsOf(3), (std::vector<Rect>{{5.0f, 2.0f, 10.0f, 7.0f}, {0.0f, -10.0f, 10.0f, 5.0f}}));
  EXPECT_TRUE(buttons.RectsOf(-1).empty());

  std::int32_t index = 0;
  EXPECT_TRUE(buttons.IsClickButton({7.0f, 0.0f}, {1.0f, 1.0f}, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(buttons.IsClickButton({1.0f, 0.0f}, {1.0f, 1.0f}, index));  // the plain glyph
  // A miss overwrites the 3 left by the hit.
  EXPECT_EQ(index, -1);

  buttons.Clear();
  EXPECT_EQ(buttons.ButtonCount(), 0u);
  EXPECT_FALSE(buttons.IsClickButton({7.0f, 0.0f}, {1.0f, 1.0f}, index));
  EmojiTextUtil::SetTextGenerator(handle, nullptr);
}

TEST_F(EmojiTextTest, AScaledRectangleAcceptsHalfItsGrowthOnEverySide) {
  EmojiTextSetting setting;
  EmojiTextUtil::ParseText("<button><1>a</button>", setting, handle);
  buttons.AddButtonRect(0, {0.0f, 20.0f}, {20.0f, 0.0f}, 0.5f);  // 10 x 10, top-left (0, 10)
  ASSERT_EQ(buttons.RectsOf(1), (std::vector<Rect>{Rect{0.0f, 10.0f, 10.0f, 10.0f}}));
  struct Case {
    Vector2 point;
    bool hit;
  };
  // At scale 2 the 10 x 10 rectangle grows by 10 each way, 5 on every side, so x and y both run
  // from -5 to 15. Points on the border count as hits.
  for (const Case& c : {Case{{-5.0f, 15.0f}, true}, Case{{15.0f, -5.0f}, true}, Case{{5.0f, 5.0f}, true},
                        Case{{-5.1f, 5.0f}, false}, Case{{5.0f, 15.1f}, false}, Case{{15.1f, 5.0f}, false},
                        Case{{5.0f, -5.1f}, false}}) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
    std::int32_t index = -1;
    EXPECT_EQ(buttons.IsClickButton(c.point, {2.0f, 2.0f}, index), c.hit);
    EXPECT_EQ(index, c.hit ? 1 : -1);
  }
  std::int32_t index = -1;
  EXPECT_FALSE(buttons.IsClickButton({-5.0f, 15.0f}, {1.0f, 1.0f}, index));
}

TEST(LongEmojiRowsTest, CellsContinueOnTheNextAtlasRow) {
  constexpr float s = 0.0625f;
  constexpr float m = s / 64.0f;
  std::vector<LongEmojiRow> rows;
  // Five cells from the second-to-last column: two, then three from the next row.
  LongEmojiRows({14 * s, s, s, s, 5, EmojiInfo::kLong}, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells, 2);
  // The margin m pulls the edges in by 1/64 of a cell at the two ends of a row, not between its
  // cells: two cells give a width of 2s - 2m.
  EXPECT_FLOAT_EQ(rows[0].uvLeft, 14 * s + m);
  EXPECT_FLOAT_EQ(rows[0].uvRight, 14 * s - m + 2 * s);
  EXPECT_FLOAT_EQ(rows[0].uvBottom, s + m);
  EXPECT_FLOAT_EQ(rows[0].uvTop, 2 * s - m);
  EXPECT_EQ(rows[1].cells, 3);
  EXPECT_FLOAT_EQ(rows[1].uvLeft, m);
  EXPECT_FLOAT_EQ(rows[1].uvRight, 3 * s - m);
  EXPECT_FLOAT_EQ(rows[1].uvBottom, 2 * s + m);
  EXPECT_FLOAT_EQ(rows[1].uvTop, 3 * s - m);

  LongEmojiRows({0, 0, s, s, 3, EmojiInfo::kLong}, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells, 3);
  // Cells half the atlas wide: 2 + 2 + 1 makes three rows.
  LongEmojiRows({0, 0, 0.5f, 0.5f, 5, EmojiInfo::kLong}, rows);  // two a row
  EXPECT_EQ(rows.size(), 3u);

  // Entries whose walk would not end give no rows.
  for (const EmojiInfo& bad : {EmojiInfo{0, 0, s, s, 0, 4}, EmojiInfo{0, 0, 0, s, 2, 4},
                               EmojiInfo{0, 0, 1.5f, s, 2, 4}, EmojiInfo{1, 0, s, s, 2, 4}}) {
    // The vector still holds the previous result, so the call has to clear it even for an entry it
    // refuses.
    LongEmojiRows(bad, rows);
    EXPECT_TRUE(rows.empty());
  }
}

}  // namespace
