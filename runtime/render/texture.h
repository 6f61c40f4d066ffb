// Textures: the pixel-format enumeration with the engine's numeric ids,
// filter and wrap modes, and Texture2D with a CPU copy of its pixels.
//
// Nothing is rasterised: Apply only counts uploads and clears the pending
// flag, so tests can see that a texture was "uploaded". Row 0 is the bottom
// row, as in the engine. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "runtime/color32.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"

namespace Runtime {

// Pixel formats by the engine's ids. The ASTC formats 48-53 are the ones
// without "RGBA" in their name; 54-59 are the older RGBA-named variants.
enum class TextureFormat : int {
  Alpha8 = 1,
  ARGB4444 = 2,
  RGB24 = 3,
  RGBA32 = 4,
  ARGB32 = 5,
  RGB565 = 7,
  R16 = 9,
  DXT1 = 10,
  DXT5 = 12,
  RGBA4444 = 13,
  BGRA32 = 14,
  RHalf = 15,
  RGHalf = 16,
  RGBAHalf = 17,
  RFloat = 18,
  RGFloat = 19,
  RGBAFloat = 20,
  YUY2 = 21,
  RGB9e5Float = 22,
  BC6H = 24,
  BC7 = 25,
  BC4 = 26,
  BC5 = 27,
  DXT1Crunched = 28,
  DXT5Crunched = 29,
  PVRTC_RGB2 = 30,
  PVRTC_RGBA2 = 31,
  PVRTC_RGB4 = 32,
  PVRTC_RGBA4 = 33,
  ETC_RGB4 = 34,
  EAC_R = 41,
  EAC_R_SIGNED = 42,
  EAC_RG = 43,
  EAC_RG_SIGNED = 44,
  ETC2_RGB = 45,
  ETC2_RGBA1 = 46,
  ETC2_RGBA8 = 47,
  ASTC_4x4 = 48,
  ASTC_5x5 = 49,
  ASTC_6x6 = 50,
  ASTC_8x8 = 51,
  ASTC_10x10 = 52,
  ASTC_12x12 = 53,
  ASTC_RGBA_4x4 = 54,
  ASTC_RGBA_5x5 = 55,
  ASTC_RGBA_6x6 = 56,
  ASTC_RGBA_8x8 = 57,
  ASTC_RGBA_10x10 = 58,
  ASTC_RGBA_12x12 = 59,
  ETC_RGB4_3DS = 60,
  ETC_RGBA8_3DS = 61,
  RG16 = 62,
  R8 = 63,
  ETC_RGB4Crunched = 64,
  ETC2_RGBA8Crunched = 65,
  ASTC_HDR_4x4 = 66,
  ASTC_HDR_5x5 = 67,
  ASTC_HDR_6x6 = 68,
  ASTC_HDR_8x8 = 69,
  ASTC_HDR_10x10 = 70,
  ASTC_HDR_12x12 = 71,
  RG32 = 72,
  RGB48 = 73,
  RGBA64 = 74,
};

// Every format above, in id order.
std::span<const TextureFormat> AllTextureFormats();
// The enumerator's name ("RGBA32"), or "" for an id that is not a format.
const char* TextureFormatName(TextureFormat format);
// True when `id` is one of the enumeration's ids.
bool IsTextureFormatId(int id);
// Bytes per pixel of the formats whose pixels the CPU copy can hold; 0 for
// block-compressed and packed-video formats (their pixels are not accessible).
int TextureFormatBytesPerPixel(TextureFormat format);

enum class FilterMode : int { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

// The base of every texture: size, sampling state.
class Texture : public Object {
  RUNTIME_TYPE(Texture, Object)
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
  // The horizontal mode; setting it sets both directions.
  TextureWrapMode wrapMode() const { return wrapModeU_; }
  void SetWrapMode(TextureWrapMode mode) { wrapModeU_ = wrapModeV_ = mode; }
  TextureWrapMode wrapModeU() const { return wrapModeU_; }
  TextureWrapMode wrapModeV() const { return wrapModeV_; }
  void SetWrapModeU(TextureWrapMode mode) { wrapModeU_ = mode; }
  void SetWrapModeV(TextureWrapMode mode) { wrapModeV_ = mode; }
  int anisoLevel() const { return anisoLevel_; }
  void SetAnisoLevel(int level) { anisoLevel_ = level; }
  // Added to the mip level the sampler picks; negative keeps it sharper.
  float mipMapBias() const { return mipMapBias_; }
  void SetMipMapBias(float bias) { mipMapBias_ = bias; }
  virtual int mipmapCount() const { return 1; }

 protected:
  explicit Texture(std::string name = {}) : Object(std::move(name)) {}
  Texture(const Texture&) = default;

  int width_ = 0;
  int height_ = 0;

 private:
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapModeU_ = TextureWrapMode::Repeat;
  TextureWrapMode wrapModeV_ = TextureWrapMode::Repeat;
  int anisoLevel_ = 1;
  float mipMapBias_ = 0.0f;
};

class Texture2D : public Texture {
  RUNTIME_OBJECT(Texture2D, Texture)
 public:
  // Largest width or height accepted; larger sizes are refused with an error line.
  static constexpr int kMaxSize = 16384;
  // Largest pixel count a decoded picture may have.
  static constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

  // A readable texture of transparent black pixels. A size outside
  // 0..kMaxSize is logged and gives an empty (0 x 0) texture.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
            bool linear = false);
  Texture2D(const Texture2D&) = default;

  TextureFormat format() const { return format_; }
  // 1 + floor(log2(max(width, height))) with a mip chain, else 1. Only
  // level 0 keeps pixels.
  int mipmapCount() const override;
  bool isLinear() const { return linear_; }
  // False after Apply(..., makeNoLongerReadable = true): the CPU copy is gone.
  bool isReadable() const { return readable_; }

  // Coordinates outside the texture wrap by the texture's wrap modes. On an
  // unreadable texture or a format without accessible pixels, both log one
  // error line; SetPixel then does nothing and GetPixel returns (0, 0, 0, 0).
  // Values are stored at the format's precision (8-bit channels clamp to
  // [0, 1]); channels the format lacks read as 0, alpha as 1 (Alpha8 reads
  // white with its alpha).
  void SetPixel(int x, int y, const Color& color);
  Color GetPixel(int x, int y) const;
  // Row by row from the bottom; a span of the wrong length is refused with an error line.
  std::vector<Color> GetPixels() const;
  void SetPixels(std::span<const Color> colors);
  std::vector<Color32> GetPixels32() const;
  void SetPixels32(std::span<const Color32> colors);
  // The CPU copy in the format's byte layout (little-endian words), bottom row first.
  std::span<const std::uint8_t> GetRawTextureData() const { return pixels_; }

  // "Uploads": counts the call and clears the pending-change flag.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  int applyCount() const { return applyCount_; }
  // True when pixels changed since the last Apply.
  bool hasPendingChanges() const { return dirty_; }

  // New size and format with transparent black pixels; false (and nothing
  // changed) for a size out of range.
  bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);
  bool Reinitialize(int width, int height) { return Reinitialize(width, height, format_, mipChain_); }

  // Decodes PNG bytes into this texture, which takes the picture's size.
  // RGBA32, ARGB32, BGRA32 and RGB24 keep their format (RGB24 drops alpha);
  // any other format becomes RGBA32. The result is uploaded (and the copy
  // dropped when markNonReadable). Bytes that are not a readable PNG, or a
  // picture larger than kMaxSize or kMaxPicturePixels, give false with one
  // error line and leave the texture as it was.
  bool LoadImage(std::span<const std::uint8_t> data, bool markNonReadable = false);
  // 8-bit RGBA PNG of the pixels (RGB for RGB24); empty when not readable.
  std::vector<std::uint8_t> EncodeToPNG() const;

 private:
  bool CheckAccess(const char* operation) const;
  std::size_t Offset(int x, int y) const;

  TextureFormat format_;
  bool mipChain_;
  bool linear_;
  bool readable_ = true;
  bool dirty_ = false;
  int applyCount_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace Runtime
