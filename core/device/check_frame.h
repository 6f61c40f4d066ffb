// A component that removes itself in its second per-frame step (at the end
// of that frame, as every destroy does).
#pragma once

#include <cstdint>

#include "runtime/scene/component.h"

class CheckFrame : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CheckFrame, Runtime::MonoBehaviour)
 public:
  CheckFrame() = default;
  std::int32_t frameCnt = 0;  // per-frame steps seen

  void Update() override {
    if (++frameCnt == 2) Destroy(this);
  }
};
