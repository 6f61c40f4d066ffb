// Small library helpers kept beside the pipeline: bit packing as the
// shaders do it, the box of a set of positions, the smallest sphere around
// a set of points, and the shadow-atlas slice maths. All pure; nothing in
// the frame calls them.
#pragma once

#include <cstdint>
#include <span>

#include <glm/glm.hpp>

#include "runtime/math.h"

namespace Qel::Rendering::SRP {

// Integer fields in unsigned 32-bit words, shift counts taken modulo 32 as
// the GPU does (so 32 bits of width give the mask 0).
struct Packing {
  // x in the upper half, y's low 16 bits in the lower.
  static std::int32_t Pack1616To32(glm::ivec2 data);
  // The upper half keeps its sign; the lower half comes back unsigned.
  static glm::ivec2 UnPack32To1616(std::int32_t data);
  static std::uint32_t BitFieldExtract(std::uint32_t data, int offset, int numBits);
  // f in [0, 1] to the nearest of 2^numBits - 1 steps; values outside
  // saturate at 0 and at the largest word.
  static std::uint32_t UnpackInt(float f, int numBits);
  static std::uint32_t PackFloatToUInt(float src, int offset, int numBits);
  static float UnpackUIntToFloat(std::uint32_t src, int offset, int numBits);
  static std::uint32_t PackToR10G10B10A2(Runtime::Vector4 rgba);
  static Runtime::Vector4 UnpackFromR10G10B10A2(std::uint32_t rgba);
  // A normal of the upper hemisphere (z >= 0) in two numbers.
  static Runtime::Vector2 PackNormalHemiOctEncode(Runtime::Vector3 n);
  static Runtime::Vector3 UnpackNormalHemiOctEncode(Runtime::Vector2 f);
};

struct BoundsUtility {
  // The box of the positions' xyz; the empty box at the origin for none.
  static Runtime::Bounds CalcBoundsInPositions(std::span<const Runtime::Vector4> positions);
};

struct EnclocingSphere {
  struct Sphere {
    Runtime::Vector3 center{0.0f};
    float radius = 0.0f;
  };
  // The smallest sphere around the points (Welzl's algorithm with
  // move-to-front, in expected linear time), padded so that its support
  // points test inside: + 1e-5 for two of them, x (1 + 1e-5) for three or
  // four. A degenerate support set (three points on a line, four in a
  // plane) gives radius 0 at the origin; no points give the same.
  static Sphere GetEnclosingSphere(std::span<const Runtime::Vector3> points);
  // The sphere through one to four support points, padded as above.
  static Sphere FromSupport(std::span<const Runtime::Vector3> support);
  // A negative radius holds nothing.
  static bool Contains(const Sphere& sphere, const Runtime::Vector3& point) {
    const Runtime::Vector3 d = point - sphere.center;
    return sphere.radius >= 0.0f && glm::dot(d, d) <= sphere.radius * sphere.radius;
  }
};

// One slice of a shadow atlas.
struct ShadowSliceData {
  Runtime::Matrix4x4 viewMatrix{1.0f};
  Runtime::Matrix4x4 projectionMatrix{1.0f};
  Runtime::Matrix4x4 shadowTransform{1.0f};
  int offsetX = 0;
  int offsetY = 0;
  int resolution = 1024;

  ShadowSliceData() { Clear(); }
  void Clear();
};

struct ShadowUtils {
  // World to shadow-map texture space: T x proj x view, T mapping clip
  // space [-1, 1] to [0, 1]; with a reversed depth buffer the projection's
  // depth row is negated first.
  static Runtime::Matrix4x4 GetShadowTransform(Runtime::Matrix4x4 proj, const Runtime::Matrix4x4& view);
  // The largest power-of-two fraction of the smaller side such that the
  // atlas holds `tileCount` tiles of it; 0 when not even 1-pixel tiles
  // fit, the smaller side for a count of 0 or less.
  static int GetMaxTileResolutionInAtlas(int atlasWidth, int atlasHeight, int tileCount);
  // Moves the slice's transform into its place in the atlas.
  static void ApplySliceTransform(ShadowSliceData& shadowSliceData, int atlasWidth, int atlasHeight);
};

}  // namespace Qel::Rendering::SRP
