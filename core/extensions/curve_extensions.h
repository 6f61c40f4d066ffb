// Extremes of animation curves and particle min-max curves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/anim/curves.h"

class AnimationCurveExtensions {
 public:
  // The largest key value; the lowest finite float (-3.4028235e38) without keys.
  static float GetMaxValue(const Runtime::AnimationCurve& curve);
  // The smallest key value; the highest finite float without keys.
  static float GetMinValue(const Runtime::AnimationCurve& curve);
};

class MinMaxCurveExtensions {
 public:
  // By mode: the constant; the curve's extreme key value; the larger
  // (smaller) of the two curves'; the upper (lower) constant. -1 for any
  // other mode. The curve multiplier plays no part.
  static float GetMaxValue(const Runtime::MinMaxCurve& curve);
  static float GetMinValue(const Runtime::MinMaxCurve& curve);
};

namespace Vantor {

// Serialised curves are not supported: always "" and always none.
class AnimationCurveExtensions {
 public:
  static std::string ToData(const Runtime::AnimationCurve&) { return {}; }
  static std::optional<Runtime::AnimationCurve> TryParseFromData(std::string_view) { return std::nullopt; }
};

}  // namespace Vantor
