// Resets a UI rectangle's local scale to one and its local rotation to none;
// position, size and anchors stay.
#pragma once

#include "runtime/ui/rect_transform.h"

namespace Game {

class RectTransformExtensions {
 public:
  static void Reset(Runtime::RectTransform* rect) {
    if (!rect) return;
    rect->SetLocalScale({1, 1, 1});
    rect->SetLocalRotation(Runtime::Quaternion(1, 0, 0, 0));
  }
};

}  // namespace Game
