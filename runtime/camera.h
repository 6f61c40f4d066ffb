// Cameras. The frame driver hands the enabled ones, by depth, to the render hook.
#pragma once

#include "runtime/component.h"

namespace Runtime {

class Camera : public Behaviour {
  RUNTIME_OBJECT(Camera, Behaviour)
 public:
  Camera() = default;
  Camera(const Camera& other) : Behaviour(other), depth_(other.depth_) {}

  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }

  // Every camera, enabled or not, in creation order.
  static std::vector<Camera*> allCameras();
  // The first enabled camera tagged "MainCamera", else null.
  static Camera* main();

  void Awake() override;
  void OnDestroy() override;

 private:
  float depth_ = 0.0f;
  bool registered_ = false;
};

}  // namespace Runtime
