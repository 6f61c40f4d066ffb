// A colour gradient as the engine keeps one: up to eight colour keys and
// eight alpha keys, each at a time in [0, 1], evaluated by blending
// linearly between the keys around t and holding the end keys beyond them.
// A plain value (no allocation), so a copy is cheap.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "runtime/math.h"

namespace Runtime {

struct GradientColorKey {
  Color color;  // alpha unused
  float time = 0.0f;
  bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
  bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
 public:
  static constexpr std::size_t kMaxKeys = 8;

  // The engine's default: white at both ends, opaque at both ends.
  Gradient();

  // Keys are kept sorted by time (ties keep their order), times clamped to
  // [0, 1]. More than eight of a kind: the first eight are kept and an
  // error line says so. An empty list leaves that kind with no keys, which
  // evaluates as white or opaque.
  void SetKeys(std::span<const GradientColorKey> colorKeys, std::span<const GradientAlphaKey> alphaKeys);
  // The keys of `other`, as SetKeys would take them.
  void CopyKeysFrom(const Gradient& other) { *this = other; }
  std::span<const GradientColorKey> colorKeys() const { return {colors_.data(), colorCount_}; }
  std::span<const GradientAlphaKey> alphaKeys() const { return {alphas_.data(), alphaCount_}; }

  // The colour at t (clamped to [0, 1]) with the alpha at t.
  Color Evaluate(float t) const;

  bool operator==(const Gradient& other) const;

 private:
  std::array<GradientColorKey, kMaxKeys> colors_{};
  std::array<GradientAlphaKey, kMaxKeys> alphas_{};
  std::size_t colorCount_ = 0;
  std::size_t alphaCount_ = 0;
};

}  // namespace Runtime
