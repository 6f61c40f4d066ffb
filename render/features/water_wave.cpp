/*
 * Draws a timed ripple over a camera's picture. StartWave stores the strength range and duration
 * and registers a WaterWave for the camera on its object; Update then moves the strength along,
 * and the next Execute hands it to the material with the other wave parameters and blits. StopWave
 * is the common way out, reached from Update when the time is over, from OnDisable and from the
 * destructor.
 */
#include "render/features/water_wave.h"

#include <algorithm>

#include "render/pipeline/cameras.h"
#include "render/pipeline/render_target.h"
#include "runtime/clock.h"
#include "runtime/render/camera.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

WaterWave::WaterWave(Runtime::Shader* shader) : shader(shader) {
  waveParamsID = Runtime::ShaderPropertyIds::PropertyToID("_WaveParams");
}

void WaterWave::InitWaveParams(float strength, float spread, float factor) {
  const float w = static_cast<float>(Cameras::cameraWidth());
  const float h = static_cast<float>(Cameras::cameraHeight());
  // A spread of 2.5 on a 1920 by 1080 camera gives 2.5 / 1.778 / 512, about 0.00275. A width or
  // height of zero gives 0 and avoids the division by zero.
  waveParams.x = h > 0.0f && w > 0.0f ? spread / (w / h) / 512.0f : 0.0f;
  waveParams.y = strength;
  waveParams.z = factor;
}

void WaterWave::Execute(PassEvent, PipelineContext& context) {
  Runtime::Shader* s = shader.Get();
  RenderTarget* target = RenderTarget::Instance();
  if (!s || !target || !context.context) return;
  Runtime::RenderTexture* source = target->GetIntermediateColorRT();
  // Without the intermediates (a camera drawing into its own target) there
  // is no picture to ripple.
  if (!source || !(context.camerasAttributeFlag & AttributeFlag::Intermediate)) return;
  Runtime::Material* material = context.TryGetSharedMaterial(s);
  material->SetVector(waveParamsID, waveParams);
  Runtime::RenderTexture* next = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
  if (!next) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("Water Wave");
  cmd->Blit(Runtime::TargetId::Texture(source), Runtime::TargetId::Texture(next), material, -1);
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
  target->RevertRenderTarget(context);
}

WaterWaveCom::~WaterWaveCom() { StopWave(); }

void WaterWaveCom::StartWave(float startWaveStrength, float endWaveStrength, float time, float blurSpread,
                             float totalFactor) {
  if (isPlaying_ || !shader) return;
  endWaveStrength_ = endWaveStrength;
  totalTime_ = time;
  deltaTime_ = 0.0f;
  isPlaying_ = true;
  startWaveStrength_ = startWaveStrength;
  ++startedCount;
  Runtime::Camera* camera = gameObject()->GetComponent<Runtime::Camera>();
  if (!camera) return;
  if (!waterWave_) waterWave_ = std::make_unique<WaterWave>(shader.Get());
  waterWave_->InitWaveParams(startWaveStrength, blurSpread, totalFactor);
  Features::Instance().AddFeature(waterWave_.get(), camera, PassEvent::AfterRenderingPostProcessing, false, nullptr);
}

void WaterWaveCom::StopWave() {
  // Counted only while playing, so a later call from OnDisable or the destructor does not count
  // the same wave twice.
  if (isPlaying_) ++endedCount;
  isPlaying_ = false;
  if (!waterWave_) return;
  Features::Instance().RemoveFeature(waterWave_.get());
  // A removal made while features run takes effect at the frame's end; the
  // registry keeps the feature alive until then.
  Features::Instance().Retire(std::move(waterWave_));
}

void WaterWaveCom::Update() {
  if (!isPlaying_ || !waterWave_) return;
  deltaTime_ += Runtime::Time::deltaTime();
  // The comparison is strict: an update landing exactly on the total time still sets the end
  // strength, and a later one stops the wave.
  if (deltaTime_ > totalTime_) {
    StopWave();
    return;
  }
  // From strength 1 to 0 over 2 seconds, 0.5 seconds in gives t = 0.25 and a strength of 0.75. A
  // total time of zero goes straight to the end value.
  const float t = totalTime_ > 0.0f ? std::clamp(deltaTime_ / totalTime_, 0.0f, 1.0f) : 1.0f;
  waterWave_->SetWaveStrength(startWaveStrength_ + t * (endWaveStrength_ - startWaveStrength_));
}

}  // namespace Qel::Rendering::SRP
