/*
 * Ties a layer-draw feature to the camera on the component's own object. The base class does the
 * registering and letting go, while each subclass supplies the pass event, the switch name and the
 * feature through MakeFeature. The scene shadow component also publishes a global shadow direction
 * before it registers.
 */
#include "render/features/layer_draw_components.h"

#include <cmath>

#include "core/shader_ids/shader_property.h"
#include "render/features/sun_light.h"
#include "render/pipeline/feature_settings.h"
#include "runtime/render/camera.h"
#include "runtime/render/material.h"
#include "runtime/scene/transform.h"

using namespace Qel::Rendering::SRP;

void LayerDrawCom::OnEnable() {
  // This comes before the camera check, so the shadow direction is published even on an object
  // without a camera.
  BeforeRegister();
  Runtime::Camera* camera = gameObject()->GetComponent<Runtime::Camera>();
  if (!camera) return;
  if (!feature_) feature_ = MakeFeature();
  Features::Instance().AddFeature(feature_.get(), camera, passEvent_, featureName_, isExecuteInEditMode_, nullptr);
}

void LayerDrawCom::OnDisable() { Drop(); }

LayerDrawCom::~LayerDrawCom() { Drop(); }

// Reached from both OnDisable and the destructor; the move empties feature_, so a second call
// returns at once.
void LayerDrawCom::Drop() {
  if (!feature_) return;
  Features::Instance().RemoveFeature(feature_.get());
  Features::Instance().Retire(std::move(feature_));
}

// The base keeps the name by reference, so the string passed here must outlive the component.
OutlineCom::OutlineCom() : LayerDrawCom(PassEvent::AfterRenderingOpaques, FeaturesName::Outline, true) {}
std::unique_ptr<IFeature> OutlineCom::MakeFeature() const { return std::make_unique<Outline>(); }

PlanarShadowCom::PlanarShadowCom()
    : LayerDrawCom(PassEvent::AfterRenderingTransparents, FeaturesName::PlanarShadow, false) {}
std::unique_ptr<IFeature> PlanarShadowCom::MakeFeature() const { return std::make_unique<PlanarShadow>(); }

ScenePlanarShadowCom::ScenePlanarShadowCom()
    : LayerDrawCom(PassEvent::AfterRenderingTransparents, FeaturesName::ScenePlanarShadow, false) {}
std::unique_ptr<IFeature> ScenePlanarShadowCom::MakeFeature() const { return std::make_unique<ScenePlanarShadow>(); }

RoleOcclusionCom::RoleOcclusionCom()
    : LayerDrawCom(PassEvent::AfterRenderingOpaques, FeaturesName::RoleOcclusion, false) {}
std::unique_ptr<IFeature> RoleOcclusionCom::MakeFeature() const { return std::make_unique<RoleOcclusion>(); }

Runtime::GameObject* ScenePlanarShadowCom::FindLightGameObj() const { return FindSunLightObject(); }

void ScenePlanarShadowCom::UpdateShadowDirection() {
  Runtime::GameObject* light = FindLightGameObj();
  if (!light) return;
  // The light's Euler angles in radians, turned back into a rotation in
  // the engine's order (Z, then X, then Y), applied to forward.
  constexpr float kDegToRad = 0.017453292f;
  const Runtime::Vector3 radians = light->transform()->eulerAngles() * kDegToRad;
  // The product applies from right to left, so Z turns first and Y last; swapping factors would
  // change the direction for lights turned about more than one axis.
  const Runtime::Quaternion rotation = glm::angleAxis(radians.y, Runtime::Vector3(0, 1, 0)) *
                                       glm::angleAxis(radians.x, Runtime::Vector3(1, 0, 0)) *
                                       glm::angleAxis(radians.z, Runtime::Vector3(0, 0, 1));
  const Runtime::Vector3 d = rotation * Runtime::Vector3(0, 0, 1);
  // The negated forward points back towards the light. A light at Euler (90, 0, 0) shines along
  // (0, -1, 0), so with strength 0.5 the shaders get (0, 1, 0, 0.5).
  Runtime::Shader::SetGlobalVector(ShaderProperty::PlanarShadowDirection(),
                                   Runtime::Vector4(-d.x, -d.y, -d.z, shadowStrength));
}
