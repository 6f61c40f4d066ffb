/*
 * Finds the extremes of curves by scanning key values only, so an interpolated stretch that
 * overshoots its keys is not seen. The particle versions choose by mode and reuse the plain curve
 * scans.
 */
#include "core/extensions/curve_extensions.h"

#include <algorithm>
#include <limits>

namespace {

constexpr float kMaxFloat = std::numeric_limits<float>::max();

}  // namespace

float AnimationCurveExtensions::GetMaxValue(const Runtime::AnimationCurve& curve) {
  // Starts at the lowest finite value so that any finite key replaces it, including negative ones:
  // keys -3 and -1 give -1.
  float best = -kMaxFloat;
  for (const Runtime::Keyframe& k : curve.keys()) best = std::max(best, k.value);
  return best;
}

float AnimationCurveExtensions::GetMinValue(const Runtime::AnimationCurve& curve) {
  float best = kMaxFloat;
  for (const Runtime::Keyframe& k : curve.keys()) best = std::min(best, k.value);
  return best;
}

float MinMaxCurveExtensions::GetMaxValue(const Runtime::MinMaxCurve& curve) {
  using Mode = Runtime::ParticleSystemCurveMode;
  switch (curve.mode) {
    case Mode::Constant: return curve.constant();
    case Mode::Curve: return AnimationCurveExtensions::GetMaxValue(curve.curve());
    // A curve without keys passes its starting value through unchanged, here the lowest finite
    // float.
    case Mode::TwoCurves:
      // The curves are scanned separately and then compared: maxima of 2 and 5 give 5, whichever
      // curve holds the 5.
      return std::max(AnimationCurveExtensions::GetMaxValue(curve.curveMin),
                      AnimationCurveExtensions::GetMaxValue(curve.curveMax));
    case Mode::TwoConstants: return curve.constantMax;
  }
  // Reached only when the mode holds none of the four values handled above.
  return -1;
}

float MinMaxCurveExtensions::GetMinValue(const Runtime::MinMaxCurve& curve) {
  using Mode = Runtime::ParticleSystemCurveMode;
  switch (curve.mode) {
    case Mode::Constant: return curve.constant();
    case Mode::Curve: return AnimationCurveExtensions::GetMinValue(curve.curve());
    case Mode::TwoCurves:
      return std::min(AnimationCurveExtensions::GetMinValue(curve.curveMin),
                      AnimationCurveExtensions::GetMinValue(curve.curveMax));
    case Mode::TwoConstants: return curve.constantMin;
  }
  return -1;
}
