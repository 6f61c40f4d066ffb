// An editor aid that draws a collider's box; at run time it removes itself
// as soon as it is created.
#pragma once

#include <cstdint>

#include "runtime/scene/component.h"
#include "runtime/math.h"

class DrawColorBoxColider final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(DrawColorBoxColider, Runtime::MonoBehaviour)
 public:
  std::int32_t _layer = 0;
  Runtime::Color Color{0, 0, 0, 1};

 protected:
  void Awake() override { Runtime::Object::Destroy(this); }
};
