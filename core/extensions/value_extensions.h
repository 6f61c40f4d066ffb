// Helpers on colours, meshes, UI rectangles and textures.
#pragma once

#include <span>

#include "runtime/math.h"
#include "runtime/render/mesh.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/render/texture.h"

namespace Vantor {

class ColorExtensions {
 public:
  // Sets the alpha of every colour in place; returns the same span.
  static std::span<Runtime::Color> SetAlpha(std::span<Runtime::Color> colors, float alpha);
  static Runtime::Color SetAlpha(Runtime::Color color, float alpha);
  // Each channel: NaN and -infinity give 0, +infinity 1, others clamp to [0, 1].
  static Runtime::Color Clamp(Runtime::Color color);
  // 0.3 red + 0.59 green + 0.11 blue.
  static float Luminance(const Runtime::Color& color);
  // Red, green and blue from a to b with t clamped to [0, 1]; a's alpha.
  static Runtime::Color LerpRGB(const Runtime::Color& a, const Runtime::Color& b, float t);
};

class MeshExtensions {
 public:
  // A new mesh named "<name> (Clone)" with copies of every stream, each
  // sub-mesh's own triangles, the bounds and the bind poses. Null for null.
  static Runtime::Mesh* Duplicate(const Runtime::Mesh* mesh);
};

class RectTransformExtensions {
 public:
  // Midpoint of the bottom-left and top-right world corners; zero for null.
  static Runtime::Vector3 GetWorldCenter(const Runtime::RectTransform* rt);
  static float GetWorldCenterX(const Runtime::RectTransform* rt) { return GetWorldCenter(rt).x; }
  static float GetWorldCenterY(const Runtime::RectTransform* rt) { return GetWorldCenter(rt).y; }
  static float GetWorldCenterZ(const Runtime::RectTransform* rt) { return GetWorldCenter(rt).z; }
};

class Texture2DExtensions {
 public:
  // Whether the pixel format carries alpha; false for null.
  static bool HasAlpha(const Runtime::Texture2D* texture);
  static bool HasAlpha(Runtime::TextureFormat format);
};

}  // namespace Vantor
