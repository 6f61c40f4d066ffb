/*
 * Publishes per-frame and per-camera values as global shader vectors. Execute picks the group by
 * pipeline step, static helpers compute the values, and the setters send them under ids that the
 * constructor looked up. An instance must therefore be constructed before the setters run. Being
 * global, camera values stay in force until the next camera overwrites them.
 */
#include "render/pipeline/shader_constants.h"

#include "runtime/clock.h"
#include "runtime/render/light.h"
#include "runtime/render/material.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP {

using Runtime::Shader;
using Runtime::ShaderPropertyIds;
using Runtime::Vector4;

ShaderConstants::ShaderConstants() {
  // Zero in timeId means "not looked up yet" and answers for all five ids, so a new id belongs
  // below this check with the others.
  if (timeId != 0) return;
  timeId = ShaderPropertyIds::PropertyToID("_Time");
  glossyEnvironmentColorId = ShaderPropertyIds::PropertyToID("_GlossyEnvironmentColor");
  subtractiveShadowColorId = ShaderPropertyIds::PropertyToID("_SubtractiveShadowColor");
  worldSpaceCameraPosId = ShaderPropertyIds::PropertyToID("_WorldSpaceCameraPos");
  screenParamsId = ShaderPropertyIds::PropertyToID("_ScreenParams");
}

// At t = 10 this gives (0.5, 10, 20, 30).
Vector4 ShaderConstants::TimeValue(float t) {
  return {t * 0.05f, t, t + t, t * 3.0f};
}

// Both arguments are divisors and must not be zero. A width of 1920 gives a third component of
// about 1.00052.
Vector4 ShaderConstants::ScreenParamsValue(float width, float height) {
  return {width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height};
}

void ShaderConstants::Execute(ProcessStep processStep, PipelineContext& pipelineContext) {
  switch (processStep) {
    case ProcessStep::MonitorRenderBegin: SetFrameConstants(); break;
    case ProcessStep::CamerRender:
      // With no camera in the context nothing is set, and the previous camera's values remain.
      if (const Runtime::Camera* camera = pipelineContext.camera.Get()) SetCameraConstants(*camera);
      break;
    default: break;
  }
}

Runtime::Color ShaderConstants::GlossyEnvironmentColor() {
  using Runtime::RenderSettings;
  const float i = RenderSettings::reflectionIntensity;
  const Runtime::SphericalHarmonicsL2& sh = RenderSettings::ambientProbe;
  // The intensity is applied while the colour is still linear. The gamma curve is not
  // proportional, so scaling after the conversion would give another colour.
  const Runtime::Color linear{sh(0, 0) * i, sh(1, 0) * i, sh(2, 0) * i, i};
  return Runtime::Graphics::colorSpace == Runtime::ColorSpace::Linear ? linear
                                                                      : Runtime::LinearToGamma(linear);
}

// Converts in the opposite case to GlossyEnvironmentColor: this source is stored as sRGB, so it is
// the linear colour space that needs the conversion.
Runtime::Color ShaderConstants::SubtractiveShadowColor() {
  const Runtime::Color srgb = Runtime::RenderSettings::subtractiveShadowColor;
  return Runtime::Graphics::colorSpace == Runtime::ColorSpace::Linear ? Runtime::GammaToLinear(srgb) : srgb;
}

void ShaderConstants::SetFrameConstants() {
  Shader::SetGlobalVector(timeId, TimeValue(Runtime::Time::time()));
  const Runtime::Color glossy = GlossyEnvironmentColor();
  Shader::SetGlobalVector(glossyEnvironmentColorId, {glossy.r, glossy.g, glossy.b, glossy.a});
  const Runtime::Color shadow = SubtractiveShadowColor();
  Shader::SetGlobalVector(subtractiveShadowColorId, {shadow.r, shadow.g, shadow.b, shadow.a});
}

void ShaderConstants::SetCameraConstants(const Runtime::Camera& camera) {
  const Runtime::Vector3 position = camera.transform()->position();
  Shader::SetGlobalVector(worldSpaceCameraPosId, {position.x, position.y, position.z, 0.0f});
  // The pixel rectangle, not the scaled render size of the main camera.
  const Runtime::Rect pixels = camera.pixelRect();
  Shader::SetGlobalVector(screenParamsId, ScreenParamsValue(pixels.width, pixels.height));
}

}  // namespace Qel::Rendering::SRP
