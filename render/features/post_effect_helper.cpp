/*
 * Plays a timed wave distortion by writing into the Distortion component of the camera's volume
 * profile on each update while it runs. PostEffectHelper::Awake has to come first: it builds the
 * effect that StartDistortion forwards to and Update advances, and before it a start does nothing.
 * Each run ramps the strength from start to end, and the last run switches the component off.
 */
#include "render/features/post_effect_helper.h"

#include <algorithm>
#include <memory>

#include "render/post/post_processing.h"
#include "runtime/clock.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

PostEffectDistortion::PostEffectDistortion(Runtime::Camera* camera) : IPostEffect(camera) {
  profile_ = PostProcessing::ProfileOf(camera);
  distortion_ = PostProcessing::GetProfileComponent<Distortion>(camera);
}

// Looks the stored pointer up by address among the profile's components, so a component that has
// left the profile is never dereferenced.
Distortion* PostEffectDistortion::distortion() const {
  Runtime::VolumeProfile* profile = profile_.Get();
  if (!profile || !distortion_) return nullptr;
  for (const auto& c : profile->components())
    if (c.get() == distortion_) return distortion_;
  return nullptr;
}

void PostEffectDistortion::StartDistortion(float startStrength, float endStrength, float time, float totalFactor,
                                           int loopTimes) {
  Distortion* d = distortion();
  if (!d) return;
  // A restart during play resets timer and run count but is not counted again, since only one end
  // will follow.
  if (!isActive_) ++startedCount;
  startStrength_ = startStrength;
  endStrength_ = endStrength;
  totalTime_ = time;
  timer_ = 0.0f;
  isActive_ = true;
  loopTimes_ = loopTimes;
  curLoopTimes_ = 0;
  d->active = true;
  d->mode.Override(DistortionMode::Wave);
  d->waveStrength.Override(startStrength);
  d->totalFactor.Override(totalFactor);
}

void PostEffectDistortion::SwitchOff() {
  if (isActive_) ++endedCount;
  isActive_ = false;
  if (Distortion* d = distortion()) {
    d->active = false;
    d->mode.Override(DistortionMode::Off);
  }
}

void PostEffectDistortion::UpdatePostEffect() {
  Distortion* d = distortion();
  if (!isActive_ || !d) return;
  timer_ += Runtime::Time::deltaTime();
  // With loopTimes 3, curLoopTimes_ goes 1, 2, 3 as the timer passes totalTime_, and the third
  // pass ends the effect.
  if (timer_ > totalTime_) {
    // A loop count of 0 ends after the first run, as 1 does.
    if (++curLoopTimes_ >= loopTimes_) {
      SwitchOff();
      return;
    }
    d->waveStrength.Override(startStrength_);
    timer_ = 0.0f;
  }
  // A run of no length is at its end at once, not 0/0.
  const float t = totalTime_ > 0.0f ? std::clamp(timer_ / totalTime_, 0.0f, 1.0f) : 1.0f;
  // Linear ramp: from 0.2 to 1.0 over 2 seconds, 0.5 seconds in gives t = 0.25 and a strength of
  // 0.4.
  d->waveStrength.Override(startStrength_ + (endStrength_ - startStrength_) * t);
}

void PostEffectDistortion::StopPostEffect() {
  if (distortion()) SwitchOff();
}

void PostEffectHelper::Awake() {
  volume_ = gameObject()->GetComponent<Runtime::Volume>();
  mCamera_ = gameObject()->GetComponent<Runtime::Camera>();
  postEffects_.clear();
  // The raw pointer is taken before the move; the vector keeps the effect alive.
  auto distortion = std::make_unique<PostEffectDistortion>(mCamera_.Get());
  distortion_ = distortion.get();
  postEffects_.push_back(std::move(distortion));
}

void PostEffectHelper::Update() {
  for (const auto& effect : postEffects_) effect->UpdatePostEffect();
}

void PostEffectHelper::StartDistortion(float startStrength, float endStrength, float time, float totalFactor,
                                       int loopTimes) {
  if (distortion_) distortion_->StartDistortion(startStrength, endStrength, time, totalFactor, loopTimes);
}

void PostEffectHelper::EnablePostEffect(bool enable) {
  if (Runtime::Volume* volume = volume_.Get()) volume->SetEnabled(enable);
}

void MipmapControl::Apply(float bias) {
  for (const auto& texture : textures)
    if (Runtime::Texture* t = texture.Get()) t->SetMipMapBias(bias);
}

}  // namespace Qel::Rendering::SRP
