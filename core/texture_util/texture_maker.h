// Small procedural textures: square, RGBA32, no mipmaps, clamped edges,
// filled pixel by pixel and uploaded before they are returned. Pixel (x, y)
// counts x from the left and y from the bottom row. The textures are new
// assets owned by the runtime; sizes the runtime refuses give an empty
// texture (logged by the runtime).
#pragma once

#include "runtime/math.h"
#include "runtime/render/texture.h"

namespace Vantor {

class TextureMaker {
 public:
  // 1 x 1, point filtering.
  static Runtime::Texture2D* Monochromatic(const Runtime::Color& color);
  static Runtime::Texture2D* Gray(float g) { return Monochromatic({g, g, g, 1}); }
  // The sized textures use bilinear filtering.
  static Runtime::Texture2D* Monochromatic(int size, const Runtime::Color& color);
  static Runtime::Texture2D* Gray(int size, float g) { return Monochromatic(size, {g, g, g, 1}); }
  // With h = size / 2 (whole numbers): fg where (x - h)^2 + (y - h)^2 < h^2.
  static Runtime::Texture2D* Dot(int size, const Runtime::Color& fg, const Runtime::Color& bg);
  // fg in one quadrant; the row and column at h belong to bg.
  static Runtime::Texture2D* CornerTopLeft(int size, const Runtime::Color& fg, const Runtime::Color& bg);
  static Runtime::Texture2D* CornerTopRight(int size, const Runtime::Color& fg, const Runtime::Color& bg);
  static Runtime::Texture2D* CornerBottomLeft(int size, const Runtime::Color& fg, const Runtime::Color& bg);
  static Runtime::Texture2D* CornerBottomRight(int size, const Runtime::Color& fg, const Runtime::Color& bg);
  // fg where |x - y| <= thickness or |x + y - size| <= thickness.
  static Runtime::Texture2D* Cross(int size, int thickness, const Runtime::Color& fg,
                                   const Runtime::Color& bg);
};

}  // namespace Vantor
