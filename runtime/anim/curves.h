// Animation curves (keys with Hermite tangents) and the particle system's
// min-max curve. Value types; main thread or not, they hold no engine state.
#pragma once

#include <span>
#include <vector>

namespace Runtime {

struct Keyframe {
  float time = 0;
  float value = 0;
  // Slopes on either side of the key; an infinite slope holds the value (a step).
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are kept sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  const std::vector<Keyframe>& keys() const { return keys_; }
  void SetKeys(std::vector<Keyframe> keys);
  int length() const { return static_cast<int>(keys_.size()); }
  const Keyframe& operator[](int index) const { return keys_.at(static_cast<std::size_t>(index)); }
  // Inserts in time order; -1 (nothing added) when a key has that time already.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  // Ignores an index out of range.
  void RemoveKey(int index);

  // Hermite interpolation between neighbouring keys; before the first key
  // and after the last the end values hold. 0 for a curve without keys.
  float Evaluate(float time) const;
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

enum class ParticleSystemCurveMode : int { Constant = 0, Curve = 1, TwoCurves = 2, TwoConstants = 3 };

// A particle property given as a constant, a curve, a random pick between
// two curves or between two constants. As in the engine, `constant` is the
// same value as `constantMax` and `curve` the same curve as `curveMax`.
struct MinMaxCurve {
  ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
  float curveMultiplier = 1;
  float constantMin = 0;
  float constantMax = 0;
  AnimationCurve curveMin;
  AnimationCurve curveMax;

  static MinMaxCurve FromConstant(float value);
  static MinMaxCurve FromTwoConstants(float min, float max);
  static MinMaxCurve FromCurve(float multiplier, AnimationCurve curve);
  static MinMaxCurve FromTwoCurves(float multiplier, AnimationCurve min, AnimationCurve max);

  float constant() const { return constantMax; }
  void SetConstant(float value) { constantMax = value; }
  const AnimationCurve& curve() const { return curveMax; }
  void SetCurve(AnimationCurve value) { curveMax = std::move(value); }

  // The value at `time` for a random pick `lerpFactor` in [0, 1] (curves
  // scaled by the multiplier; constants are not).
  float Evaluate(float time, float lerpFactor = 1.0f) const;
};

}  // namespace Runtime
