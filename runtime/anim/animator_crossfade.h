// What a fixed-time cross-fade was asked for, kept per animator so that
// callers' cross-fades can be read back (the blend itself is entered by
// the animator at once).
#pragma once

#include <limits>

namespace Runtime {

struct AnimatorCrossFade {
  int stateNameHash = 0;
  float fixedTransitionDuration = 0.0f;
  int layer = -1;
  float fixedTimeOffset = 0.0f;
  float normalizedTransitionTime = 0.0f;
};

}  // namespace Runtime
