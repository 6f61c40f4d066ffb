/*
 * Builds and samples keyframe curves, and picks particle values from constants or from such
 * curves. Evaluation searches the keys by bisection, so it relies on the time order that SetKeys
 * establishes and AddKey and RemoveKey preserve. MinMaxCurve samples its curves first, then blends
 * and scales the results.
 */
#include "runtime/anim/curves.h"

#include <algorithm>
#include <cmath>

namespace Runtime {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // One key avoids dividing by a zero time span; v1 is dropped.
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, value, 0, 0}});
  return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  // Stable, so keys with equal times stay in the order given; unlike AddKey, this keeps such
  // duplicates.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != keys_.end() && at->time == key.time) return -1;
  at = keys_.insert(at, key);
  // With keys at 0, 1 and 2, adding 1.5 returns 2, and the key at 2 moves to index 3.
  return static_cast<int>(at - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Written as a negation so that a NaN time also ends here, with the first value.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (!(time < keys_.back().time)) return keys_.back().value;
  // Time now lies strictly between the end keys, so a later key and one before it both exist.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float dt = k1.time - k0.time;
  if (!(dt > 0)) return k1.value;
  // An infinite slope would turn the sum below into infinity or NaN; the earlier value holds until
  // the next key instead.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Slopes are per unit of time while s runs 0 to 1, hence the dt factors. Linear(0, 0, 2, 4) at
  // time 1: 0 + 0.5 + 2 - 0.5 = 2.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

MinMaxCurve MinMaxCurve::FromConstant(float value) {
  MinMaxCurve c;
  c.constantMax = value;
  return c;
}

MinMaxCurve MinMaxCurve::FromTwoConstants(float min, float max) {
  MinMaxCurve c;
  c.mode = ParticleSystemCurveMode::TwoConstants;
  c.constantMin = min;
  c.constantMax = max;
  return c;
}

MinMaxCurve MinMaxCurve::FromCurve(float multiplier, AnimationCurve curve) {
  MinMaxCurve c;
  c.mode = ParticleSystemCurveMode::Curve;
  c.curveMultiplier = multiplier;
  c.curveMax = std::move(curve);
  return c;
}

MinMaxCurve MinMaxCurve::FromTwoCurves(float multiplier, AnimationCurve min, AnimationCurve max) {
  MinMaxCurve c;
  c.mode = ParticleSystemCurveMode::TwoCurves;
  c.curveMultiplier = multiplier;
  c.curveMin = std::move(min);
  c.curveMax = std::move(max);
  return c;
}

float MinMaxCurve::Evaluate(float time, float lerpFactor) const {
  switch (mode) {
    case ParticleSystemCurveMode::Constant: return constantMax;
    // Constants 2 and 6 with factor 0.25 give 3; the default factor of 1 gives the maximum.
    case ParticleSystemCurveMode::TwoConstants: return constantMin + (constantMax - constantMin) * lerpFactor;
    case ParticleSystemCurveMode::Curve: return curveMax.Evaluate(time) * curveMultiplier;
    case ParticleSystemCurveMode::TwoCurves: {
      const float lo = curveMin.Evaluate(time), hi = curveMax.Evaluate(time);
      return (lo + (hi - lo) * lerpFactor) * curveMultiplier;
    }
  }
  // Reached only when mode holds a value outside the enumerators.
  return 0;
}

}  // namespace Runtime
