// A free-fly camera for looking around a running scene: drag with the
// primary pointer to turn; while dragging, W/A/S/D (or two touches) move,
// left Shift accelerates and Space keeps the height. Also SRPBatcherProfiler,
// an empty marker component.
#pragma once

#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP::Analyze {

class FlyCamera final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(FlyCamera, Runtime::MonoBehaviour)
 public:
  FlyCamera() = default;
  FlyCamera(const FlyCamera&) = default;

  float mainSpeed = 100;
  float shiftAdd = 250;
  float maxShift = 1000;
  float camSens = 0.25f;
  Runtime::Vector2 lastMouse{255, 255};
  float totalRun = 1;

  void Update() override;
  static Runtime::Vector2 GetInputPosition();
  static Runtime::Vector3 GetBaseInput();
};

}  // namespace Qel::Rendering::SRP::Analyze

namespace SrpEngine::Analyze {
// The module engine's name for the same component.
using FlyCamera = Qel::Rendering::SRP::Analyze::FlyCamera;

class SRPBatcherProfiler final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SRPBatcherProfiler, Runtime::MonoBehaviour)
 public:
  SRPBatcherProfiler() = default;
  SRPBatcherProfiler(const SRPBatcherProfiler&) = default;
};
}  // namespace SrpEngine::Analyze
