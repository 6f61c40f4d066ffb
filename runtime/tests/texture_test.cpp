/*
 * Exercises Texture2D from the outside: pixel storage in different formats, coordinate wrapping,
 * Apply and the readable copy, refused input, PNG loading and encoding, and cloning. The pictures
 * to decode come from MakePng, which calls libpng directly, so LoadImage is checked against bytes
 * that EncodeToPNG had no part in. Textures are made with New and not deleted by the tests; the
 * fixture clears the object registry after each one. Failure paths are checked by counting
 * captured log messages, so the wording and number of errors matter here.
 */
#include "runtime/render/texture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/log.h"

namespace {

using namespace Runtime;

void ExpectColorNear(const Color& a, const Color& b, float eps) {
  EXPECT_NEAR(a.r, b.r, eps);
  EXPECT_NEAR(a.g, b.g, eps);
  EXPECT_NEAR(a.b, b.b, eps);
  EXPECT_NEAR(a.a, b.a, eps);
}

// A PNG written straight with libpng, rows given top row first.
std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<std::uint8_t>& rgbaTopFirst) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // This libpng name is a macro that takes image and size themselves and adds the address
  // operators. It does a dry run that only sets size. The row stride of 0 means tightly packed
  // rows, top row first.
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, rgbaTopFirst.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgbaTopFirst.data(), 0, nullptr));
  // The write stores the number of bytes it really used in size, so the buffer is cut to that
  // length and carries no stray tail.
  out.resize(size);
  return out;
}

class TextureTest : public ::testing::Test {
 protected:
  void TearDown() override { ObjectRegistry::DestroyAll(); }
};

TEST_F(TextureTest, FormatIdsAndNames) {
  // Ids that other code keys on.
  struct Case {
    TextureFormat format;
    int id;
    const char* name;
  } cases[] = {
      {TextureFormat::ARGB4444, 2, "ARGB4444"},
      {TextureFormat::RGB24, 3, "RGB24"},
      {TextureFormat::RGBA32, 4, "RGBA32"},
      {TextureFormat::ARGB32, 5, "ARGB32"},
      {TextureFormat::RGB565, 7, "RGB565"},
      {TextureFormat::DXT1, 10, "DXT1"},
      {TextureFormat::DXT5, 12, "DXT5"},
      {TextureFormat::DXT1Crunched, 28, "DXT1Crunched"},
      {TextureFormat::DXT5Crunched, 29, "DXT5Crunched"},
      {TextureFormat::ASTC_4x4, 48, "ASTC_4x4"},
      {TextureFormat::ASTC_12x12, 53, "ASTC_12x12"},
      {TextureFormat::ASTC_RGBA_4x4, 54, "ASTC_RGBA_4x4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.format), c.id) << c.name;
    EXPECT_STREQ(TextureFormatName(c.format), c.name);
  }
  std::set<int> ids;
  std::set<std::string> names;
  // Starting from 0 and demanding a strictly larger id each time proves the ids are positive,
  // ascending and free of duplicates. The set sizes compared below can then differ only if two
  // formats share a name.
  int previous = 0;
  for (TextureFormat f : AllTextureFormats()) {
    const int id = static_cast<int>(f);
    EXPECT_GT(id, previous);
    previous = id;
    EXPECT_TRUE(IsTextureFormatId(id));
    ids.insert(id);
    names.insert(TextureFormatName(f));
  }
  EXPECT_EQ(names.size(), ids.size());
  EXPECT_FALSE(IsTextureFormatId(0));
  EXPECT_FALSE(IsTextureFormatId(6));
  EXPECT_STREQ(TextureFormatName(static_cast<TextureFormat>(999)), "");
}

TEST_F(TextureTest, PixelsKeepTheFormatsPrecisionAndDefaults) {
  const Color in{0.2f, 0.4f, 0.6f, 0.8f};
  // Each eps allows half a step of the channel's precision, so storing must round to nearest. In
  // RGB565 blue 0.6 * 31 = 18.6 becomes 19 / 31 = 0.613, which is within 0.5 / 31 = 0.016; cutting
  // down to 18 would give 0.581 and fail. Channels a format lacks read back as its defaults.
  struct Case {
    TextureFormat format;
    Color expected;
    float eps;
  } cases[] = {
      {TextureFormat::RGBA32, in, 0.5f / 255},
      {TextureFormat::ARGB32, in, 0.5f / 255},
      {TextureFormat::BGRA32, in, 0.5f / 255},
      {TextureFormat::RGB24, {0.2f, 0.4f, 0.6f, 1}, 0.5f / 255},
      {TextureFormat::Alpha8, {1, 1, 1, 0.8f}, 0.5f / 255},
      {TextureFormat::R8, {0.2f, 0, 0, 1}, 0.5f / 255},
      {TextureFormat::RG16, {0.2f, 0.4f, 0, 1}, 0.5f / 255},
      {TextureFormat::ARGB4444, in, 0.5f / 15},
      {TextureFormat::RGBA4444, in, 0.5f / 15},
      {TextureFormat::RGB565, {0.2f, 0.4f, 0.6f, 1}, 0.5f / 31},
      {TextureFormat::R16, {0.2f, 0, 0, 1}, 1e-4f},
      {TextureFormat::RGBA64, in, 1e-4f},
      {TextureFormat::RGBAHalf, in, 1e-3f},
      {TextureFormat::RGBAFloat, in, 0},
      {TextureFormat::RGFloat, {0.2f, 0.4f, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextureFormatName(c.format));
    auto* tex = New<Texture2D>(2, 2, c.format, false);
    tex->SetPixel(1, 0, in);
    ExpectColorNear(tex->GetPixel(1, 0), c.expected, c.eps);
    // Four pixels and no mipmaps, so the raw data must be tightly packed: RGB24 gives 4 * 3 = 12
    // bytes, with no row padding.
    EXPECT_EQ(static_cast<int>(tex->GetRawTextureData().size()), 4 * TextureFormatBytesPerPixel(c.format));
  }
  // 8-bit channels clamp; float channels keep values beyond 1.
  auto* rgba = New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  rgba->SetPixel(0, 0, {2.0f, -1.0f, 0.5f, 1.0f});
  // 0.5 * 255 = 127.5 has to round up to 128; the tolerance is far too small to accept 127.
  ExpectColorNear(rgba->GetPixel(0, 0), {1, 0, 128 / 255.0f, 1}, 1e-6f);
  auto* hdr = New<Texture2D>(1, 1, TextureFormat::RGBAFloat, false);
  hdr->SetPixel(0, 0, {4.0f, -1.0f, 0.5f, 1.0f});
  // A tolerance of 0 asks for exact equality, so the float format may not convert or clamp on the
  // way.
  ExpectColorNear(hdr->GetPixel(0, 0), {4.0f, -1.0f, 0.5f, 1.0f}, 0);
}

TEST_F(TextureTest, CoordinatesWrapByTheWrapMode) {
  auto* tex = New<Texture2D>(4, 1, TextureFormat::R8, false);
  for (int x = 0; x < 4; ++x) tex->SetPixel(x, 0, {x / 4.0f, 0, 0, 1});
  // Turns a stored red value back into the column it was written to. Column 3 holds 0.75, stored
  // as 191 / 255, and 191 / 255 * 4 + 0.5 = 3.496 is cut to 3, so the 8-bit rounding does no harm.
  auto column = [&](int x) { return static_cast<int>(tex->GetPixel(x, 0).r * 4 + 0.5f); };
  struct Case {
    TextureWrapMode mode;
    std::vector<int> xs, expected;
  } cases[] = {
      {TextureWrapMode::Clamp, {-3, -1, 4, 9}, {0, 0, 3, 3}},
      {TextureWrapMode::Repeat, {-1, -5, 4, 9}, {3, 3, 0, 1}},
      {TextureWrapMode::Mirror, {-1, -4, 4, 7, 8}, {0, 3, 3, 0, 0}},
      {TextureWrapMode::MirrorOnce, {-1, -4, -9, 6}, {0, 3, 3, 3}},
  };
  // With width 4, Repeat takes x modulo 4, so -5 lands on 3. Mirror has a period of 8: 4 reads 3,
  // 7 reads 0 and 8 starts again at 0. MirrorOnce reflects about zero and then clamps: -4 reads 3,
  // and -9 reflects to 8 and stops at 3.
  for (const Case& c : cases) {
    tex->SetWrapMode(c.mode);
    for (std::size_t i = 0; i < c.xs.size(); ++i)
      EXPECT_EQ(column(c.xs[i]), c.expected[i]) << "mode " << static_cast<int>(c.mode) << " x " << c.xs[i];
  }
  // Writes wrap too: x = 5 repeats onto column 1.
  tex->SetWrapMode(TextureWrapMode::Repeat);
  tex->SetPixel(5, 0, {1, 0, 0, 1});
  EXPECT_FLOAT_EQ(tex->GetPixel(1, 0).r, 1.0f);
}

TEST_F(TextureTest, ApplyCountsUploadsAndCanDropTheCopy) {
  auto* tex = New<Texture2D>(256, 64, TextureFormat::RGBA32, true);
  // The longer side sets the count: 256 halves eight times to reach 1, which makes nine levels,
  // though the side of 64 gets to 1 earlier.
  EXPECT_EQ(tex->mipmapCount(), 9);
  EXPECT_EQ(New<Texture2D>(256, 64, TextureFormat::RGBA32, false)->mipmapCount(), 1);
  EXPECT_EQ(tex->filterMode(), FilterMode::Bilinear);
  EXPECT_EQ(tex->wrapMode(), TextureWrapMode::Repeat);
  tex->SetPixel(0, 0, {1, 1, 1, 1});
  EXPECT_TRUE(tex->hasPendingChanges());
  tex->Apply();
  EXPECT_FALSE(tex->hasPendingChanges());
  EXPECT_EQ(tex->applyCount(), 1);

  LogCapture log;
  // The second argument gives up the readable copy. The pixel accessors must still be callable
  // afterwards: a read yields clear black and a write is dropped.
  tex->Apply(false, true);
  EXPECT_FALSE(tex->isReadable());
  EXPECT_TRUE(tex->GetRawTextureData().empty());
  ExpectColorNear(tex->GetPixel(0, 0), {0, 0, 0, 0}, 0);
  tex->SetPixel(0, 0, {1, 0, 0, 1});
  // The count is exact and covers everything since the capture began, so an accessor that starts
  // or stops logging breaks it.
  EXPECT_EQ(log.CountContaining(LogType::Error, "is not readable"), 2);
}

TEST_F(TextureTest, RefusedSizesAndFormatsLogAndHoldNothing) {
  LogCapture log;
  auto* huge = New<Texture2D>(Texture2D::kMaxSize + 1, 4);
  EXPECT_EQ(huge->width(), 0);
  // The height of 4 was valid by itself, but one refused dimension empties the whole texture.
  EXPECT_EQ(huge->height(), 0);
  auto* negative = New<Texture2D>(-1, 4);
  EXPECT_EQ(negative->width(), 0);
  EXPECT_EQ(log.CountContaining(LogType::Error, "invalid size"), 2);
  huge->SetPixel(0, 0, {1, 1, 1, 1});  // nothing to write, no crash
  EXPECT_TRUE(huge->GetPixels().empty());

  auto* compressed = New<Texture2D>(4, 4, TextureFormat::ASTC_6x6);
  compressed->SetPixel(0, 0, {1, 1, 1, 1});
  // Creating the texture and writing to it log this once between them, not once per call.
  EXPECT_EQ(log.CountContaining(LogType::Error, "unsupported texture format ASTC_6x6"), 1);

  auto* tex = New<Texture2D>(2, 2);
  tex->SetPixels(std::vector<Color>(3));
  EXPECT_EQ(log.CountContaining(LogType::Error, "3 colours for 4 pixels"), 1);
}

TEST_F(TextureTest, LoadImageDecodesPngBottomRowFirst) {
  // 2 x 2 picture: top row red, green; bottom row blue, half-transparent white.
  const std::vector<std::uint8_t> top_first = {255, 0, 0,   255, 0,   255, 0,   255,
                                               0,   0, 255, 255, 255, 255, 255, 128};
  const auto png = MakePng(2, 2, top_first);
  auto* tex = New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  ASSERT_TRUE(tex->LoadImage(png));
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(tex->height(), 2);
  EXPECT_EQ(tex->format(), TextureFormat::RGBA32);
  // LoadImage applies the new pixels itself; the caller does not have to call Apply.
  EXPECT_EQ(tex->applyCount(), 1);
  const auto pixels = tex->GetPixels32();
  EXPECT_EQ(pixels, (std::vector<Color32>{
                        {0, 0, 255, 255}, {255, 255, 255, 128}, {255, 0, 0, 255}, {0, 255, 0, 255}}));

  // RGB24 keeps its format and drops alpha; other formats become RGBA32.
  auto* rgb = New<Texture2D>(1, 1, TextureFormat::RGB24, false);
  ASSERT_TRUE(rgb->LoadImage(png));
  EXPECT_EQ(rgb->format(), TextureFormat::RGB24);
  // Index 1 is the bottom right pixel, whose alpha was 128 in the file; RGB24 cannot store it and
  // reads back 255.
  EXPECT_EQ(rgb->GetPixels32()[1], (Color32{255, 255, 255, 255}));
  auto* dxt = New<Texture2D>(4, 4, TextureFormat::DXT5);
  ASSERT_TRUE(dxt->LoadImage(png, true));
  EXPECT_EQ(dxt->format(), TextureFormat::RGBA32);
  EXPECT_FALSE(dxt->isReadable());

  // Our own encoder round-trips.
  auto* again = New<Texture2D>(1, 1);
  // The round trip only shows that encoder and loader agree on row order and alpha. Which order is
  // right was settled above against MakePng.
  ASSERT_TRUE(again->LoadImage(tex->EncodeToPNG()));
  EXPECT_EQ(again->GetPixels32(), pixels);
}

TEST_F(TextureTest, BadPictureBytesLeaveTheTextureAlone) {
  auto png = MakePng(1, 1, {1, 2, 3, 4});
  // A valid header that announces a picture far beyond the limits.
  auto huge = png;
  // PNG integers are big-endian, so the highest byte goes first: 20000 is written as 00 00 4E 20
  // in hex.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  // The signature takes 8 bytes, then the chunk's length and type take 4 each, which puts the
  // width at 16 and the height at 20.
  put32(16, 20000);  // IHDR width
  put32(20, 20000);  // IHDR height
  // The checksum covers the 4 type bytes and 13 data bytes from offset 12 and is stored right
  // after them at 29. With a stale checksum the picture could be refused as corrupt before its
  // size is looked at.
  put32(29, static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17)));
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};

  LogCapture log;
  for (const auto& bytes : {huge, truncated, garbage, std::vector<std::uint8_t>{}}) {
    // A fresh texture for each input, with size, format and one pixel unlike anything the input
    // holds, shows whether a failed load touched it.
    auto* tex = New<Texture2D>(3, 1, TextureFormat::RGB24, false);
    tex->SetPixel(2, 0, {1, 0, 0, 1});
    EXPECT_FALSE(tex->LoadImage(bytes));
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->format(), TextureFormat::RGB24);
    EXPECT_FLOAT_EQ(tex->GetPixel(2, 0).r, 1.0f);
  }
  EXPECT_EQ(log.CountContaining(LogType::Error, "too large (20000x20000)"), 1);
  // Four inputs, four messages: even the empty one must be reported.
  EXPECT_EQ(log.CountContaining(LogType::Error, "Texture2D.LoadImage"), 4);
}

TEST_F(TextureTest, CloneCopiesPixelsAndSettings) {
  auto* tex = New<Texture2D>(2, 1, TextureFormat::RGBA32, false);
  tex->SetName("dot");
  tex->SetFilterMode(FilterMode::Point);
  tex->SetWrapMode(TextureWrapMode::Clamp);
  tex->SetPixel(1, 0, {0, 1, 0, 1});
  auto* copy = static_cast<Texture2D*>(CloneAsset(tex));
  ASSERT_NE(copy, nullptr);
  // The clone is an object of its own, with its own id.
  EXPECT_NE(copy->GetInstanceID(), tex->GetInstanceID());
  EXPECT_EQ(copy->filterMode(), FilterMode::Point);
  EXPECT_EQ(copy->wrapMode(), TextureWrapMode::Clamp);
  EXPECT_EQ(copy->GetPixels32(), tex->GetPixels32());
  EXPECT_TRUE(copy->IsA<Texture>());
}

}  // namespace
