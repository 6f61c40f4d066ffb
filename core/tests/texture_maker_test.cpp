/*
 * Checks small generated textures pixel by pixel against a rule written as a lambda over x and y.
 * The shared helper also verifies size, format, filter and wrap mode, and that the pixels were
 * applied exactly once with nothing left pending. Shapes are built around h, the size divided by
 * two as an integer, so the strict comparisons against h decide where the edge pixels go.
 */
#include "core/texture_util/texture_maker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace Runtime;
using Vantor::TextureMaker;

const Color kFg{1, 0, 0, 1};
// Half transparent, so a maker that drops or forces alpha fails the comparison.
const Color kBg{0, 0, 1, 0.5f};

class TextureMakerTest : public ::testing::Test {
 protected:
  // The makers hand out plain pointers that the tests never delete; the registry destroys the
  // textures after each test.
  void TearDown() override { ObjectRegistry::DestroyAll(); }

  // Every pixel read back, compared with the rule; the texture's settings too.
  static void ExpectPixels(Texture2D* tex, int size, FilterMode filter,
                           const std::function<bool(int, int)>& isForeground) {
    // A failed ASSERT leaves this helper but not the calling test, which carries on with its next
    // texture.
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), size);
    EXPECT_EQ(tex->height(), size);
    EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
    EXPECT_EQ(tex->mipmapCount(), 1);
    EXPECT_EQ(tex->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_EQ(tex->filterMode(), filter);
    EXPECT_EQ(tex->applyCount(), 1);
    EXPECT_FALSE(tex->hasPendingChanges());
    // Colours are compared as 8-bit values because the texture stores them that way: an alpha of
    // 0.5 reads back as 128 / 255.
    const Color32 fg = Color32::FromColor(kFg), bg = Color32::FromColor(kBg);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        EXPECT_EQ(Color32::FromColor(tex->GetPixel(x, y)), isForeground(x, y) ? fg : bg) << x << "," << y;
  }
};

TEST_F(TextureMakerTest, PlainColours) {
  ExpectPixels(TextureMaker::Monochromatic(kFg), 1, FilterMode::Point, [](int, int) { return true; });
  // The form with a size filters bilinearly, while the single-pixel form uses point filtering.
  ExpectPixels(TextureMaker::Monochromatic(3, kFg), 3, FilterMode::Bilinear, [](int, int) { return true; });
  auto* gray = TextureMaker::Gray(0.5f);
  // 0.5 * 255 is 127.5, rounded up to 128. Likewise 0.25 * 255 is 63.75 and gives 64 below.
  EXPECT_EQ(Color32::FromColor(gray->GetPixel(0, 0)), (Color32{128, 128, 128, 255}));
  EXPECT_EQ(gray->filterMode(), FilterMode::Point);
  auto* grays = TextureMaker::Gray(2, 0.25f);
  EXPECT_EQ(grays->filterMode(), FilterMode::Bilinear);
  EXPECT_EQ(Color32::FromColor(grays->GetPixel(1, 1)), (Color32{64, 64, 64, 255}));
}

// In the dot of size 8, pixel (1, 4) has a squared distance of 9 and is inside, while (0, 4) has
// exactly 16 and is outside. The shape therefore reaches column 7 but not column 0.
TEST_F(TextureMakerTest, DotCornersAndCross) {
  // h = 4: squared distance from (4, 4) below 16.
  ExpectPixels(TextureMaker::Dot(8, kFg, kBg), 8, FilterMode::Bilinear,
               [](int x, int y) { return (x - 4) * (x - 4) + (y - 4) * (y - 4) < 16; });
  // Odd size: h = 7 / 2 = 3.
  ExpectPixels(TextureMaker::Dot(7, kFg, kBg), 7, FilterMode::Bilinear,
               [](int x, int y) { return (x - 3) * (x - 3) + (y - 3) * (y - 3) < 9; });
  // With h = 3 and strict comparisons the four corners differ in size: the top left covers 3 by 2
  // pixels, the top right 2 by 2, the bottom left 3 by 3 and the bottom right 2 by 3.
  ExpectPixels(TextureMaker::CornerTopLeft(6, kFg, kBg), 6, FilterMode::Bilinear,
               [](int x, int y) { return x < 3 && y > 3; });
  ExpectPixels(TextureMaker::CornerTopRight(6, kFg, kBg), 6, FilterMode::Bilinear,
               [](int x, int y) { return x > 3 && y > 3; });
  ExpectPixels(TextureMaker::CornerBottomLeft(6, kFg, kBg), 6, FilterMode::Bilinear,
               [](int x, int y) { return x < 3 && y < 3; });
  ExpectPixels(TextureMaker::CornerBottomRight(6, kFg, kBg), 6, FilterMode::Bilinear,
               [](int x, int y) { return x > 3 && y < 3; });
  // Row and column 3 belong to the background in every corner texture; y counts from the bottom.
  auto* topLeft = TextureMaker::CornerTopLeft(6, kFg, kBg);
  EXPECT_EQ(Color32::FromColor(topLeft->GetPixel(0, 5)), Color32::FromColor(kFg));
  EXPECT_EQ(Color32::FromColor(topLeft->GetPixel(0, 0)), Color32::FromColor(kBg));
  EXPECT_EQ(Color32::FromColor(topLeft->GetPixel(3, 5)), Color32::FromColor(kBg));

  // Thickness 0: one-pixel diagonals, the second one along x + y == size.
  ExpectPixels(TextureMaker::Cross(5, 0, kFg, kBg), 5, FilterMode::Bilinear,
               [](int x, int y) { return x == y || x + y == 5; });
  // Thickness widens each diagonal by that many pixels to both sides. The second band covers sums
  // from 5 to 7, so the corner pixels (0, 5) and (5, 0) belong to it, which the bare line x + y ==
  // 6 would miss.
  ExpectPixels(TextureMaker::Cross(6, 1, kFg, kBg), 6, FilterMode::Bilinear,
               [](int x, int y) { return std::abs(x - y) <= 1 || std::abs(x + y - 6) <= 1; });
}

}  // namespace
