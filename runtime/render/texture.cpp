/*
 * Keeps a texture's pixels as packed bytes and converts them to and from float colours, with PNG
 * reading and writing on top. A format table gives the bytes per pixel, which size the buffer in
 * Reinitialize and drive the offsets; Encode and Decode hold the matching byte layouts. Pixel
 * calls first pass CheckAccess, which turns away dropped copies and formats without accessible
 * pixels. Writes mark the texture dirty until Apply, and Apply can also drop the bytes, after
 * which Reinitialize or LoadImage makes the texture readable again.
 */
#include "runtime/render/texture.h"

#include <png.h>

#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/packing.hpp>

#include "runtime/log.h"

namespace Runtime {
namespace {

// One table row. A nonzero bytesPerPixel must equal the number of bytes Encode writes and Decode
// reads for that format, or neighbouring pixels overlap and the last one runs past the buffer.
struct FormatInfo {
  TextureFormat format;
  const char* name;
  int bytesPerPixel;  // 0: no accessible pixels
};

// Stringises the enumerator, so the name and the value in a row can't drift apart.
#define FORMAT(name, bytes)           \
  FormatInfo {                        \
    TextureFormat::name, #name, bytes \
  }
// Rows stand in id order, which AllTextureFormats passes on to its callers. A new accessible
// format needs a row here and a case in both Encode and Decode.
constexpr std::array kFormats = {
    FORMAT(Alpha8, 1),
    FORMAT(ARGB4444, 2),
    FORMAT(RGB24, 3),
    FORMAT(RGBA32, 4),
    FORMAT(ARGB32, 4),
    FORMAT(RGB565, 2),
    FORMAT(R16, 2),
    FORMAT(DXT1, 0),
    FORMAT(DXT5, 0),
    FORMAT(RGBA4444, 2),
    FORMAT(BGRA32, 4),
    FORMAT(RHalf, 2),
    FORMAT(RGHalf, 4),
    FORMAT(RGBAHalf, 8),
    FORMAT(RFloat, 4),
    FORMAT(RGFloat, 8),
    FORMAT(RGBAFloat, 16),
    FORMAT(YUY2, 0),
    FORMAT(RGB9e5Float, 0),
    FORMAT(BC6H, 0),
    FORMAT(BC7, 0),
    FORMAT(BC4, 0),
    FORMAT(BC5, 0),
    FORMAT(DXT1Crunched, 0),
    FORMAT(DXT5Crunched, 0),
    FORMAT(PVRTC_RGB2, 0),
    FORMAT(PVRTC_RGBA2, 0),
    FORMAT(PVRTC_RGB4, 0),
    FORMAT(PVRTC_RGBA4, 0),
    FORMAT(ETC_RGB4, 0),
    FORMAT(EAC_R, 0),
    FORMAT(EAC_R_SIGNED, 0),
    FORMAT(EAC_RG, 0),
    FORMAT(EAC_RG_SIGNED, 0),
    FORMAT(ETC2_RGB, 0),
    FORMAT(ETC2_RGBA1, 0),
    FORMAT(ETC2_RGBA8, 0),
    FORMAT(ASTC_4x4, 0),
    FORMAT(ASTC_5x5, 0),
    FORMAT(ASTC_6x6, 0),
    FORMAT(ASTC_8x8, 0),
    FORMAT(ASTC_10x10, 0),
    FORMAT(ASTC_12x12, 0),
    FORMAT(ASTC_RGBA_4x4, 0),
    FORMAT(ASTC_RGBA_5x5, 0),
    FORMAT(ASTC_RGBA_6x6, 0),
    FORMAT(ASTC_RGBA_8x8, 0),
    FORMAT(ASTC_RGBA_10x10, 0),
    FORMAT(ASTC_RGBA_12x12, 0),
    FORMAT(ETC_RGB4_3DS, 0),
    FORMAT(ETC_RGBA8_3DS, 0),
    FORMAT(RG16, 2),
    FORMAT(R8, 1),
    FORMAT(ETC_RGB4Crunched, 0),
    FORMAT(ETC2_RGBA8Crunched, 0),
    FORMAT(ASTC_HDR_4x4, 0),
    FORMAT(ASTC_HDR_5x5, 0),
    FORMAT(ASTC_HDR_6x6, 0),
    FORMAT(ASTC_HDR_8x8, 0),
    FORMAT(ASTC_HDR_10x10, 0),
    FORMAT(ASTC_HDR_12x12, 0),
    FORMAT(RG32, 4),
    FORMAT(RGB48, 6),
    FORMAT(RGBA64, 8),
};
#undef FORMAT

// A span of formats needs them side by side in memory, so they are copied out of the rows at
// compile time. Static storage keeps the returned span valid for the whole run.
constexpr std::array<TextureFormat, kFormats.size()> kFormatList = [] {
  std::array<TextureFormat, kFormats.size()> out{};
  for (std::size_t i = 0; i < kFormats.size(); ++i) out[i] = kFormats[i].format;
  return out;
}();

// Linear search; null for an id without a row, such as the gap at 6.
const FormatInfo* Find(TextureFormat format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Maps 0..1 onto 0..2^bits - 1, rounding to nearest: 0.5 in 8 bits is 127.5 and becomes 128. The
// negated test also sends NaN to 0, and clamping first keeps the result inside its bit field, so
// callers can OR fields together without masking.
std::uint32_t QuantizeBits(float v, int bits) {
  const std::uint32_t max = (1u << bits) - 1;
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return max;
  return static_cast<std::uint32_t>(std::lround(static_cast<double>(v) * max));
}
// The inverse scale of QuantizeBits: the largest field value gives exactly 1, so 15 in 4 bits is
// 15 / 15.
float Unit(std::uint32_t value, int bits) {
  return static_cast<float>(value) / ((1u << bits) - 1);
}

// Low byte first whatever the host's order: 0xF800 is stored as 00 F8.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t Get16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
void PutHalf(std::uint8_t* p, float v) {
  Put16(p, glm::packHalf1x16(v));
}
float GetHalf(const std::uint8_t* p) {
  return glm::unpackHalf1x16(static_cast<std::uint16_t>(Get16(p)));
}
// memcpy moves the bits without reading the byte buffer through a float pointer, which the
// aliasing rules forbid.
void PutFloat(std::uint8_t* p, float v) {
  std::memcpy(p, &v, 4);
}
float GetFloat(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Writes one pixel at `p`, which must have room for the format's bytes per pixel. Channels the
// format lacks are dropped. A format without accessible pixels falls to the default and writes
// nothing.
void Encode(TextureFormat format, const Color& c, std::uint8_t* p) {
  auto q8 = [](float v) { return static_cast<std::uint8_t>(QuantizeBits(v, 8)); };
  switch (format) {
    case TextureFormat::Alpha8: p[0] = q8(c.a); break;
    case TextureFormat::R8: p[0] = q8(c.r); break;
    case TextureFormat::RG16: p[0] = q8(c.r), p[1] = q8(c.g); break;
    case TextureFormat::RGB24: p[0] = q8(c.r), p[1] = q8(c.g), p[2] = q8(c.b); break;
    case TextureFormat::RGBA32: p[0] = q8(c.r), p[1] = q8(c.g), p[2] = q8(c.b), p[3] = q8(c.a); break;
    case TextureFormat::ARGB32: p[0] = q8(c.a), p[1] = q8(c.r), p[2] = q8(c.g), p[3] = q8(c.b); break;
    case TextureFormat::BGRA32: p[0] = q8(c.b), p[1] = q8(c.g), p[2] = q8(c.r), p[3] = q8(c.a); break;
    case TextureFormat::ARGB4444:
      // The first-named channel takes the top four bits. Opaque half red (a 1, r 0.5) gives 15 <<
      // 12 | 8 << 8 = 0xF800.
      Put16(p, QuantizeBits(c.a, 4) << 12 | QuantizeBits(c.r, 4) << 8 | QuantizeBits(c.g, 4) << 4 |
                   QuantizeBits(c.b, 4));
      break;
    case TextureFormat::RGBA4444:
      Put16(p, QuantizeBits(c.r, 4) << 12 | QuantizeBits(c.g, 4) << 8 | QuantizeBits(c.b, 4) << 4 |
                   QuantizeBits(c.a, 4));
      break;
    case TextureFormat::RGB565:
      // Green has six bits, the others five: pure red is 31 << 11 = 0xF800 and pure green 63 << 5
      // = 0x07E0.
      Put16(p, QuantizeBits(c.r, 5) << 11 | QuantizeBits(c.g, 6) << 5 | QuantizeBits(c.b, 5));
      break;
    case TextureFormat::R16: Put16(p, QuantizeBits(c.r, 16)); break;
    case TextureFormat::RG32: Put16(p, QuantizeBits(c.r, 16)), Put16(p + 2, QuantizeBits(c.g, 16)); break;
    case TextureFormat::RGB48:
    case TextureFormat::RGBA64: {
      const float v[4] = {c.r, c.g, c.b, c.a};
      const int n = format == TextureFormat::RGB48 ? 3 : 4;
      for (int i = 0; i < n; ++i) Put16(p + 2 * i, QuantizeBits(v[i], 16));
      break;
    }
    // The half and float formats bypass QuantizeBits, so values below 0 or above 1 are not
    // clamped.
    case TextureFormat::RHalf: PutHalf(p, c.r); break;
    case TextureFormat::RGHalf: PutHalf(p, c.r), PutHalf(p + 2, c.g); break;
    case TextureFormat::RGBAHalf:
      PutHalf(p, c.r), PutHalf(p + 2, c.g), PutHalf(p + 4, c.b), PutHalf(p + 6, c.a);
      break;
    case TextureFormat::RFloat: PutFloat(p, c.r); break;
    case TextureFormat::RGFloat: PutFloat(p, c.r), PutFloat(p + 4, c.g); break;
    case TextureFormat::RGBAFloat:
      PutFloat(p, c.r), PutFloat(p + 4, c.g), PutFloat(p + 8, c.b), PutFloat(p + 12, c.a);
      break;
    default: break;
  }
}

// Reads back the layout Encode writes. Missing colour channels come out as 0 and missing alpha as
// 1, except that Alpha8 gives white.
Color Decode(TextureFormat format, const std::uint8_t* p) {
  auto u8 = [](std::uint8_t v) { return v / 255.0f; };
  switch (format) {
    case TextureFormat::Alpha8: return {1, 1, 1, u8(p[0])};
    case TextureFormat::R8: return {u8(p[0]), 0, 0, 1};
    case TextureFormat::RG16: return {u8(p[0]), u8(p[1]), 0, 1};
    case TextureFormat::RGB24: return {u8(p[0]), u8(p[1]), u8(p[2]), 1};
    case TextureFormat::RGBA32: return {u8(p[0]), u8(p[1]), u8(p[2]), u8(p[3])};
    case TextureFormat::ARGB32: return {u8(p[1]), u8(p[2]), u8(p[3]), u8(p[0])};
    case TextureFormat::BGRA32: return {u8(p[2]), u8(p[1]), u8(p[0]), u8(p[3])};
    case TextureFormat::ARGB4444: {
      const std::uint32_t v = Get16(p);
      return {Unit(v >> 8 & 15, 4), Unit(v >> 4 & 15, 4), Unit(v & 15, 4), Unit(v >> 12, 4)};
    }
    case TextureFormat::RGBA4444: {
      const std::uint32_t v = Get16(p);
      return {Unit(v >> 12, 4), Unit(v >> 8 & 15, 4), Unit(v >> 4 & 15, 4), Unit(v & 15, 4)};
    }
    case TextureFormat::RGB565: {
      const std::uint32_t v = Get16(p);
      // Red needs no mask because Get16 returns at most 16 bits, leaving five after the shift.
      return {Unit(v >> 11, 5), Unit(v >> 5 & 63, 6), Unit(v & 31, 5), 1};
    }
    case TextureFormat::R16: return {Unit(Get16(p), 16), 0, 0, 1};
    case TextureFormat::RG32: return {Unit(Get16(p), 16), Unit(Get16(p + 2), 16), 0, 1};
    case TextureFormat::RGB48: return {Unit(Get16(p), 16), Unit(Get16(p + 2), 16), Unit(Get16(p + 4), 16), 1};
    case TextureFormat::RGBA64:
      return {Unit(Get16(p), 16), Unit(Get16(p + 2), 16), Unit(Get16(p + 4), 16), Unit(Get16(p + 6), 16)};
    case TextureFormat::RHalf: return {GetHalf(p), 0, 0, 1};
    case TextureFormat::RGHalf: return {GetHalf(p), GetHalf(p + 2), 0, 1};
    case TextureFormat::RGBAHalf: return {GetHalf(p), GetHalf(p + 2), GetHalf(p + 4), GetHalf(p + 6)};
    case TextureFormat::RFloat: return {GetFloat(p), 0, 0, 1};
    case TextureFormat::RGFloat: return {GetFloat(p), GetFloat(p + 4), 0, 1};
    case TextureFormat::RGBAFloat: return {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8), GetFloat(p + 12)};
    default: return {0, 0, 0, 0};
  }
}

// Brings a coordinate into 0..size - 1. `size` must be above 0, since the modulo would otherwise
// divide by zero; SetPixel and GetPixel return early for empty textures.
int Wrap(int v, int size, TextureWrapMode mode) {
  switch (mode) {
    case TextureWrapMode::Repeat: {
      // C++ remainders take the sign of the dividend: with size 4, -1 % 4 is -1, and adding 4
      // gives 3.
      const int m = v % size;
      return m < 0 ? m + size : m;
    }
    case TextureWrapMode::Mirror: {
      // One period is the texture followed by its mirror image, with the edge pixel repeated. With
      // size 4 the period is 8: 4 maps to 8 - 1 - 4 = 3, and -1 becomes 7, then 0.
      const std::int64_t period = 2 * static_cast<std::int64_t>(size);
      std::int64_t m = v % period;
      if (m < 0) m += period;
      return static_cast<int>(m < size ? m : period - 1 - m);
    }
    case TextureWrapMode::MirrorOnce:
      // Reflects once about the lower edge, then clamps. With size 4, -1 becomes 0, -3 becomes 2
      // and -9 becomes 8, clamped to 3. Adding 1 before negating keeps the smallest int from
      // overflowing.
      if (v < 0) v = -(v + 1);
      [[fallthrough]];
    case TextureWrapMode::Clamp:
    default: return v < 0 ? 0 : (v >= size ? size - 1 : v);
  }
}

bool SizeOk(int width, int height) {
  return width >= 0 && height >= 0 && width <= Texture2D::kMaxSize && height <= Texture2D::kMaxSize;
}

}  // namespace

std::span<const TextureFormat> AllTextureFormats() {
  return kFormatList;
}

const char* TextureFormatName(TextureFormat format) {
  const FormatInfo* info = Find(format);
  return info ? info->name : "";
}

bool IsTextureFormatId(int id) {
  // The enum has int as its fixed underlying type, so casting an arbitrary id is well defined and
  // the table decides.
  return Find(static_cast<TextureFormat>(id)) != nullptr;
}

int TextureFormatBytesPerPixel(TextureFormat format) {
  const FormatInfo* info = Find(format);
  return info ? info->bytesPerPixel : 0;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : format_(format), mipChain_(mipChain), linear_(linear) {
  // The 0 x 0 fallback is within limits and can't fail. Either way Reinitialize sets the dirty
  // flag, so a new texture starts with changes pending.
  if (!Reinitialize(width, height, format, mipChain)) Reinitialize(0, 0, format, mipChain);
}

int Texture2D::mipmapCount() const {
  if (!mipChain_) return 1;
  int levels = 1;
  // Halves the larger side down to 1, rounding down: 5 x 3 goes 5, 2, 1, which is 3 levels. An
  // empty texture reports 1.
  for (int size = std::max(width_, height_); size > 1; size >>= 1) ++levels;
  return levels;
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  // Checked before a member is touched, so a refused size leaves the texture intact.
  if (!SizeOk(width, height)) {
    Debug::LogError(Format("Texture2D: invalid size {0}x{1}", width, height));
    return false;
  }
  width_ = width;
  height_ = height;
  format_ = format;
  mipChain_ = mipChain;
  // A new buffer exists from here on, so a texture whose copy was dropped can be read again.
  readable_ = true;
  dirty_ = true;
  const auto bytes = static_cast<std::size_t>(TextureFormatBytesPerPixel(format));
  // The product is taken in size_t because 16384 x 16384 pixels of 16 bytes come to 2^32, too much
  // for int. Formats with 0 bytes per pixel get an empty buffer but keep their size.
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytes, 0);
  return true;
}

// Gate for the pixel methods. Passing it guarantees a nonzero bytes-per-pixel, which GetPixels and
// SetPixels divide by. Readability is tested first, so a failing call logs a single line.
bool Texture2D::CheckAccess(const char* operation) const {
  if (!readable_) {
    Debug::LogError(Format("Texture '{0}' is not readable: Texture2D.{1} is refused", name(), operation));
    return false;
  }
  if (TextureFormatBytesPerPixel(format_) == 0) {
    Debug::LogError(
        Format("Texture2D.{0}: unsupported texture format {1}", operation, TextureFormatName(format_)));
    return false;
  }
  return true;
}

// Byte position of a pixel after wrapping each axis by its own mode. In a 4-wide RGBA32 texture,
// (1, 2) is at (2 * 4 + 1) * 4 = 36. Needs a texture that isn't empty.
std::size_t Texture2D::Offset(int x, int y) const {
  const int cx = Wrap(x, width_, wrapModeU());
  const int cy = Wrap(y, height_, wrapModeV());
  return (static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(cx)) *
         static_cast<std::size_t>(TextureFormatBytesPerPixel(format_));
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
  if (!CheckAccess("SetPixel") || width_ == 0 || height_ == 0) return;
  Encode(format_, color, pixels_.data() + Offset(x, y));
  dirty_ = true;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (!CheckAccess("GetPixel") || width_ == 0 || height_ == 0) return {0, 0, 0, 0};
  return Decode(format_, pixels_.data() + Offset(x, y));
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  if (!CheckAccess("GetPixels")) return out;
  const auto bpp = static_cast<std::size_t>(TextureFormatBytesPerPixel(format_));
  out.reserve(pixels_.size() / bpp);
  for (std::size_t i = 0; i < pixels_.size(); i += bpp) out.push_back(Decode(format_, pixels_.data() + i));
  return out;
}

void Texture2D::SetPixels(std::span<const Color> colors) {
  if (!CheckAccess("SetPixels")) return;
  const auto bpp = static_cast<std::size_t>(TextureFormatBytesPerPixel(format_));
  // The count must match exactly; on a mismatch no pixel is written and the dirty flag stays as it
  // was.
  if (colors.size() != pixels_.size() / bpp) {
    Debug::LogError(
        Format("Texture2D.SetPixels: {0} colours for {1} pixels", colors.size(), pixels_.size() / bpp));
    return;
  }
  for (std::size_t i = 0; i < colors.size(); ++i) Encode(format_, colors[i], pixels_.data() + i * bpp);
  dirty_ = true;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out;
  for (const Color& c : GetPixels()) out.push_back(Color32::FromColor(c));
  return out;
}

// Goes through SetPixels, so access and length errors are logged there, under that name.
void Texture2D::SetPixels32(std::span<const Color32> colors) {
  std::vector<Color> converted;
  converted.reserve(colors.size());
  for (const Color32& c : colors) converted.push_back(c.ToColor());
  SetPixels(converted);
}

// Works on unreadable textures too, where it still counts. The mip argument has no effect, as just
// level 0 is stored.
void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
  ++applyCount_;
  dirty_ = false;
  if (makeNoLongerReadable) {
    readable_ = false;
    pixels_.clear();
    // clear alone would keep the capacity; shrinking asks for the memory back. Size and format
    // stay as they were.
    pixels_.shrink_to_fit();
  }
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data, bool markNonReadable) {
  png_image image;
  // libpng's simplified API expects a zeroed struct with the version set. The zeroed state also
  // makes png_image_free do nothing when empty data skips the read call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (data.empty() || !png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    Debug::LogError(Format("Texture2D.LoadImage: not a readable PNG ({0} bytes)", data.size()));
    png_image_free(&image);
    return false;
  }
  const std::int64_t pixels = static_cast<std::int64_t>(image.width) * image.height;
  // The header's size is checked before the buffer is allocated. Both limits matter: 16384 x 16384
  // passes the side limit but has 2^28 pixels, over the 2^26 allowed, while 16384 x 4096 just
  // fits.
  if (image.width > static_cast<png_uint_32>(kMaxSize) || image.height > static_cast<png_uint_32>(kMaxSize) ||
      pixels > kMaxPicturePixels) {
    Debug::LogError(Format("Texture2D.LoadImage: picture too large ({0}x{1})", image.width, image.height));
    png_image_free(&image);
    return false;
  }
  // Asks libpng for 8-bit RGBA whatever the file holds, so the copy loop handles a single source
  // layout.
  image.format = PNG_FORMAT_RGBA;
  const auto stride = static_cast<png_int_32>(image.width * 4);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixels) * 4);
  // A negative stride puts the bottom row first, as textures keep their rows.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), -stride, nullptr)) {
    Debug::LogError(Format("Texture2D.LoadImage: {0}", image.message));
    png_image_free(&image);
    return false;
  }
  TextureFormat target = format_;
  if (target != TextureFormat::RGBA32 && target != TextureFormat::ARGB32 && target != TextureFormat::BGRA32 &&
      target != TextureFormat::RGB24)
    target = TextureFormat::RGBA32;
  // The first change to the texture; the failures above return before it. The size has already
  // passed the same side limit, and the buffer now fits `target`.
  Reinitialize(static_cast<int>(image.width), static_cast<int>(image.height), target, mipChain_);
  const auto bpp = static_cast<std::size_t>(TextureFormatBytesPerPixel(target));
  // Bytes are only reordered, with no trip through float colours.
  for (std::size_t i = 0, n = static_cast<std::size_t>(pixels); i < n; ++i) {
    const std::uint8_t* s = rgba.data() + i * 4;
    std::uint8_t* d = pixels_.data() + i * bpp;
    switch (target) {
      case TextureFormat::RGB24: d[0] = s[0], d[1] = s[1], d[2] = s[2]; break;
      case TextureFormat::ARGB32: d[0] = s[3], d[1] = s[0], d[2] = s[1], d[3] = s[2]; break;
      case TextureFormat::BGRA32: d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3]; break;
      default: std::memcpy(d, s, 4); break;
    }
  }
  // Clears the dirty flag Reinitialize set and counts as one upload.
  Apply(true, markNonReadable);
  return true;
}

// Pixels pass through Color32, so 16-bit and float formats are reduced to 8 bits per channel. An
// empty result also covers an empty texture or a libpng failure.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<std::uint8_t> out;
  if (!CheckAccess("EncodeToPNG") || width_ == 0 || height_ == 0) return out;
  const bool rgb = format_ == TextureFormat::RGB24;
  const int channels = rgb ? 3 : 4;
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(width_) * height_ * channels);
  for (const Color32& c : GetPixels32()) {
    raw.push_back(c.r), raw.push_back(c.g), raw.push_back(c.b);
    if (!rgb) raw.push_back(c.a);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  // Rows are stored bottom first while PNG starts at the top, so the stride is passed negated
  // below, as in LoadImage.
  const auto stride = static_cast<png_int_32>(width_ * channels);
  png_alloc_size_t size = 0;
  // This first pass just measures the size; the second call writes the data and updates `size` to
  // the bytes used.
  if (!png_image_write_get_memory_size(image, size, 0, raw.data(), -stride, nullptr)) return out;
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), -stride, nullptr)) {
    out.clear();
    return out;
  }
  out.resize(size);
  return out;
}

}  // namespace Runtime
