// The animator's parameters and layer weights: the values of the
// controller's parameters (float, int, bool and trigger), found by the name's
// stable hash, and one weight per layer. Filled from the controller on first
// use and again after the controller changes. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/assets/animation_assets.h"
#include "runtime/scene/object.h"

namespace Runtime {

struct AnimatorParameter {
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float floatValue = 0.0f;
  int intValue = 0;
  bool boolValue = false;  // also a trigger's set flag
};

class AnimatorParameterStore {
 public:
  // Refills from the controller when it is another one than last time.
  void Sync(const AnimatorController* controller, int layerCount);
  AnimatorParameter* Find(int nameHash);
  const AnimatorParameter* Find(int nameHash) const;
  const std::vector<AnimatorParameter>& all() const { return values_; }
  std::vector<float>& weights() { return weights_; }

 private:
  InstanceId controller_ = 0;
  std::vector<AnimatorParameter> values_;
  std::vector<float> weights_;
};

}  // namespace Runtime
