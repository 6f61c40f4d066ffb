/*
 * Applies one of two lighting presets to the global render settings, so the last switch made
 * decides the look, and turns objects at a steady rate.
 */
#include "world/scene_light_switch.h"

#include "runtime/clock.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

void SceneLightSwitch::Deactivate(const LightData& preset) {
  if (Runtime::GameObject* group = preset.lightGroup.Get()) group->SetActive(false);
}

void SceneLightSwitch::Activate(const LightData& preset) {
  using Runtime::RenderSettings;
  RenderSettings::ambientMode = preset.ambientMode;
  RenderSettings::ambientIntensity = preset.ambientIntensity;
  RenderSettings::ambientLight = preset.ambientLight;
  RenderSettings::ambientSkyColor = preset.ambientSkyColor;
  RenderSettings::ambientEquatorColor = preset.ambientEquatorColor;
  RenderSettings::ambientGroundColor = preset.ambientGroundColor;
  RenderSettings::SetCustomReflection(preset.customReflection.Get());
  RenderSettings::fog = preset.fog;
  if (Runtime::GameObject* group = preset.lightGroup.Get()) group->SetActive(true);
}

void SceneLightSwitch::ActiveWarm() {
  // Hiding comes first: if both presets name the same light group, it still ends up shown.
  Deactivate(cool);
  Activate(warm);
}

void SceneLightSwitch::ActiveCool() {
  Deactivate(warm);
  Activate(cool);
}

void SelfRotate::Update() {
  // Scaling by the frame time makes the speed independent of the frame rate: 90 degrees a second
  // over 0.02 s turns 1.8 degrees.
  transform()->Rotate(Runtime::Vector3(x, y, z) * Runtime::Time::deltaTime());
}
