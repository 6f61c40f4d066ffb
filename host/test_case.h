// A component for trying things out in a scene; it does nothing at run time.
#pragma once

#include "runtime/scene/component.h"

class TestCase final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(TestCase, Runtime::MonoBehaviour)
 protected:
  void Start() override {}
  void Update() override {}
};
