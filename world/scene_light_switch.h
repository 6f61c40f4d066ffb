// Two lighting presets of a scene, warm and cool: switching hides the other
// preset's light group, sets the scene's ambient light, reflection and fog
// from the chosen one and shows its light group.
#pragma once

#include "runtime/math.h"
#include "runtime/render/light.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {
class GameObject;
class Texture;
}  // namespace Runtime

class SceneLightSwitch final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SceneLightSwitch, Runtime::MonoBehaviour)
 public:
  struct LightData {
    Runtime::AmbientMode ambientMode = Runtime::AmbientMode::Skybox;
    float ambientIntensity = 1.0f;
    Runtime::Color ambientLight{0, 0, 0, 1};
    Runtime::Color ambientSkyColor{0, 0, 0, 1};
    Runtime::Color ambientEquatorColor{0, 0, 0, 1};
    Runtime::Color ambientGroundColor{0, 0, 0, 1};
    Runtime::Ref<Runtime::Texture> customReflection;
    bool fog = false;
    Runtime::Ref<Runtime::GameObject> lightGroup;
  };

  SceneLightSwitch() = default;
  SceneLightSwitch(const SceneLightSwitch& other) : Runtime::MonoBehaviour(other), warm(other.warm), cool(other.cool) {}

  void ActiveWarm();
  void ActiveCool();

  LightData warm;
  LightData cool;

 private:
  static void Deactivate(const LightData& preset);
  static void Activate(const LightData& preset);
};

// Spins its object about its own axes by (x, y, z) degrees a second.
class SelfRotate final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SelfRotate, Runtime::MonoBehaviour)
 public:
  SelfRotate() = default;
  SelfRotate(const SelfRotate& other) : Runtime::MonoBehaviour(other), x(other.x), y(other.y), z(other.z) {}
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "x", x);
    Runtime::Visit(v, "y", y);
    Runtime::Visit(v, "z", z);
  }
  void Update() override;
};
