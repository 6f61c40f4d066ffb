/*
 * Implements small helpers on colours, meshes, UI rectangles and texture formats. Apart from
 * GetWorldCenter, which fills a scratch array shared by its calls, the methods keep no state
 * between calls. The span form of SetAlpha changes its caller's colours, while the other colour
 * methods return a new value.
 */
#include "core/extensions/value_extensions.h"

#include <cmath>

namespace Vantor {
namespace {

float ClampChannel(float v) {
  // NaN fails both comparisons below and would pass through unchanged without this test.
  if (std::isnan(v)) return 0;
  if (v < 0) return 0;
  if (v > 1) return 1;
  return v;
}

// Main thread only, like every caller: one scratch array for the corners.
Runtime::Vector3 cornerScratch[4];

}  // namespace

std::span<Runtime::Color> ColorExtensions::SetAlpha(std::span<Runtime::Color> colors, float alpha) {
  for (Runtime::Color& c : colors) c.a = alpha;
  return colors;
}

Runtime::Color ColorExtensions::SetAlpha(Runtime::Color color, float alpha) {
  color.a = alpha;
  return color;
}

Runtime::Color ColorExtensions::Clamp(Runtime::Color c) {
  return {ClampChannel(c.r), ClampChannel(c.g), ClampChannel(c.b), ClampChannel(c.a)};
}

float ColorExtensions::Luminance(const Runtime::Color& c) {
  // The weights add up to 1, so white gives 1 and pure green 0.59; the channels are not clamped
  // first.
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

Runtime::Color ColorExtensions::LerpRGB(const Runtime::Color& a, const Runtime::Color& b, float t) {
  // A NaN t fails both comparisons and becomes 0, which gives a's colour.
  t = t > 1 ? 1 : (t > 0 ? t : 0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

Runtime::Mesh* MeshExtensions::Duplicate(const Runtime::Mesh* mesh) {
  if (!mesh) return nullptr;
  auto* copy = Runtime::New<Runtime::Mesh>(mesh->name() + " (Clone)");
  copy->SetVertices(mesh->vertices());
  for (int channel = 0; channel < 4; ++channel) copy->SetUVs(channel, mesh->GetUVs(channel));
  copy->SetNormals(mesh->normals());
  copy->SetTangents(mesh->tangents());
  copy->SetColors(mesh->colors());
  copy->SetBoneWeights(mesh->boneWeights());
  copy->SetBindposes(mesh->bindposes());
  // Each sub-mesh keeps its own triangles (rather than all of them landing
  // in the first one).
  copy->SetSubMeshCount(mesh->subMeshCount());
  for (int i = 0; i < mesh->subMeshCount(); ++i) copy->SetTriangles(mesh->GetTriangles(i), i, false);
  // Set after the vertices and triangles, so the source's bounds are what the copy ends up with.
  copy->SetBounds(mesh->bounds());
  return copy;
}

Runtime::Vector3 RectTransformExtensions::GetWorldCenter(const Runtime::RectTransform* rt) {
  if (!rt) return Runtime::Vector3(0);
  rt->GetWorldCorners(cornerScratch);
  // Corners 0 and 2 are diagonal opposites, so their average is the centre even of a rotated
  // rectangle: (0, 0, 0) and (4, 2, 0) give (2, 1, 0).
  return (cornerScratch[0] + cornerScratch[2]) * 0.5f;
}

bool Texture2DExtensions::HasAlpha(const Runtime::Texture2D* texture) {
  return texture && HasAlpha(texture->format());
}

bool Texture2DExtensions::HasAlpha(Runtime::TextureFormat format) {
  using F = Runtime::TextureFormat;
  switch (format) {
    case F::Alpha8:
    case F::ARGB4444:
    case F::RGBA32:
    case F::ARGB32:
    case F::DXT5:
    case F::RGBA4444:
    case F::BGRA32:
    case F::RGBAHalf:
    case F::RGBAFloat:
    case F::BC6H:
    case F::BC7:
    case F::DXT5Crunched:
    case F::PVRTC_RGBA2:
    case F::PVRTC_RGBA4:
    case F::ETC2_RGBA1:
    case F::ETC2_RGBA8:
    case F::ASTC_4x4:
    case F::ASTC_5x5:
    case F::ASTC_6x6:
    case F::ASTC_8x8:
    case F::ASTC_10x10:
    case F::ASTC_12x12:
    // The RGBA-named ASTC variants carry alpha by name too.
    case F::ASTC_RGBA_4x4:
    case F::ASTC_RGBA_5x5:
    case F::ASTC_RGBA_6x6:
    case F::ASTC_RGBA_8x8:
    case F::ASTC_RGBA_10x10:
    case F::ASTC_RGBA_12x12: return true;
    // A format not listed above counts as having no alpha, so a new format with alpha needs its
    // own case.
    default: return false;
  }
}

}  // namespace Vantor
