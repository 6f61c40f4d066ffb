/*
 * Builds every texture through Make, which asks a callable for the colour of each pixel; the
 * public methods differ in that callable, the size and the filter. Corner adds a layer that turns
 * a yes/no test into one of two colours.
 */
#include "core/texture_util/texture_maker.h"

#include <cstdint>
#include <cstdlib>

namespace Vantor {
namespace {

using Runtime::Color;
using Runtime::Texture2D;

template <class Pick>
Texture2D* Make(int size, Runtime::FilterMode filter, Pick pick) {
  auto* tex = Runtime::New<Texture2D>(size, size, Runtime::TextureFormat::RGBA32, false);
  tex->SetFilterMode(filter);
  tex->SetWrapMode(Runtime::TextureWrapMode::Clamp);
  // The bounds come from the texture and not from size, so an empty texture gets no writes.
  // Coordinates are passed as 64-bit values to keep the callables' squares and sums from
  // overflowing int.
  for (int y = 0; y < tex->height(); ++y)
    for (int x = 0; x < tex->width(); ++x) tex->SetPixel(x, y, pick(std::int64_t{x}, std::int64_t{y}));
  tex->Apply();
  return tex;
}

template <class Inside>
Texture2D* Corner(int size, const Color& fg, const Color& bg, Inside inside) {
  const std::int64_t h = size / 2;
  return Make(size, Runtime::FilterMode::Bilinear,
              [&](std::int64_t x, std::int64_t y) { return inside(x, y, h) ? fg : bg; });
}

}  // namespace

Texture2D* TextureMaker::Monochromatic(const Color& color) {
  return Make(1, Runtime::FilterMode::Point, [&](std::int64_t, std::int64_t) { return color; });
}

Texture2D* TextureMaker::Monochromatic(int size, const Color& color) {
  return Make(size, Runtime::FilterMode::Bilinear, [&](std::int64_t, std::int64_t) { return color; });
}

Texture2D* TextureMaker::Dot(int size, const Color& fg, const Color& bg) {
  const std::int64_t h = size / 2;
  return Make(size, Runtime::FilterMode::Bilinear, [&](std::int64_t x, std::int64_t y) {
    // For size 8, h is 4: in row 4, column 1 is fg (9 < 16) and column 0 is bg (16 < 16 fails).
    // Size 1 has h = 0 and is all bg.
    return (x - h) * (x - h) + (y - h) * (y - h) < h * h ? fg : bg;
  });
}

Texture2D* TextureMaker::CornerTopLeft(int size, const Color& fg, const Color& bg) {
  // y counts upward, so the top half is y > h. Size 5 (h = 2) gives 2 x 2 pixels in each corner;
  // size 4 (also h = 2) gives 2 x 1 here but 2 x 2 at bottom left.
  return Corner(size, fg, bg, [](std::int64_t x, std::int64_t y, std::int64_t h) { return x < h && y > h; });
}
Texture2D* TextureMaker::CornerTopRight(int size, const Color& fg, const Color& bg) {
  return Corner(size, fg, bg, [](std::int64_t x, std::int64_t y, std::int64_t h) { return x > h && y > h; });
}
Texture2D* TextureMaker::CornerBottomLeft(int size, const Color& fg, const Color& bg) {
  return Corner(size, fg, bg, [](std::int64_t x, std::int64_t y, std::int64_t h) { return x < h && y < h; });
}
Texture2D* TextureMaker::CornerBottomRight(int size, const Color& fg, const Color& bg) {
  return Corner(size, fg, bg, [](std::int64_t x, std::int64_t y, std::int64_t h) { return x > h && y < h; });
}

Texture2D* TextureMaker::Cross(int size, int thickness, const Color& fg, const Color& bg) {
  return Make(size, Runtime::FilterMode::Bilinear, [&](std::int64_t x, std::int64_t y) {
    // Each band covers up to 2 * thickness + 1 pixels of a row; a negative thickness leaves only
    // bg.
    return std::llabs(x - y) <= thickness || std::llabs(x + y - size) <= thickness ? fg : bg;
  });
}

}  // namespace Vantor
