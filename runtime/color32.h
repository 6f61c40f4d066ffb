// Colours of 8 bits per channel, as textures and meshes store them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/math.h"

namespace Runtime {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color32&) const = default;

  // Each channel clamped to [0, 1], then scaled to 255 and rounded (half away from zero).
  static Color32 FromColor(const Color& c) {
    return {Quantize(c.r), Quantize(c.g), Quantize(c.b), Quantize(c.a)};
  }
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  // NaN reads as 0.
  static std::uint8_t Quantize(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
  }
};

}  // namespace Runtime
