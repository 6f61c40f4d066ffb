// The effect player: plays a one-shot or looping effect made of particle
// systems, animators and legacy animations on its object and its children.
// It waits `delay`, plays for `duration`, fades out for `fadeout` and then
// reports the end, all on its own clock (scaled frame time × playback
// speed), advanced in the late frame step. The owner learns of the fade-out
// and the end through one-shot callbacks and returns the instance to its
// pool. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Animation;
class Animator;
class ParticleSystem;
}  // namespace Runtime

namespace Vantor {

class EffectControl final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(EffectControl, Runtime::MonoBehaviour)
 public:
  enum class PlayState : int { Stopping = 0, Pending = 1, Playing = 2, Pausing = 3, Fadeouting = 4 };
  using Callback = std::function<void()>;

  EffectControl() = default;
  EffectControl(const EffectControl& other);

  void Play();
  void Stop();
  void Pause();
  void Resume();
  void Reset();
  // Replaces the finish callback; on a looping effect it also logs, since
  // such an effect never ends by itself.
  void WaitFinsh(Callback callback);
  void WaitFadout(Callback callback);

  bool IsLooping() const { return looping_; }
  void SetIsLooping(bool value) { looping_ = value; }
  bool IsPaused() const { return state_ == PlayState::Pausing; }
  bool IsStopped() const { return state_ == PlayState::Stopping; }
  bool IsNoScalable() const { return noScalable_; }
  float Delay() const { return delay_; }
  void SetDelay(float value) { delay_ = value; }
  float Duration() const { return duration_; }
  void SetDuration(float value) { duration_ = value; }
  float Fadeout() const { return fadeout_; }
  void SetFadeout(float value) { fadeout_ = value; }
  float PlaybackSpeed() const { return playbackSpeed_; }
  void SetPlaybackSpeed(float speed);
  PlayState state() const { return state_; }
  float timer() const { return timer_; }

  const std::vector<Runtime::ParticleSystem*>& ParticleSystems();
  const std::vector<Runtime::Animator*>& Animators();
  const std::vector<Runtime::Animation*>& Animations();

  // How many effects started their parts, began a fade-out and finished,
  // since the process started (for the run summary).
  struct Counters {
    int played = 0;
    int fadedOut = 0;
    int finished = 0;
  };
  static const Counters& counters();

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  void Gather();
  void ApplySpeed(float speed);
  void StartParts();

  bool looping_ = false;
  bool noScalable_ = false;
  float delay_ = 0.0f;
  float duration_ = 5.0f;
  float fadeout_ = 1.0f;
  PlayState state_ = PlayState::Stopping;
  float timer_ = 0.0f;
  bool gathered_ = false;
  std::vector<Runtime::ParticleSystem*> particleSystems_;
  std::vector<Runtime::Animator*> animators_;
  std::vector<Runtime::Animation*> animations_;
  float playbackSpeed_ = 1.0f;
  Callback fadeoutEvent_;
  Callback finishEvent_;
};

}  // namespace Vantor
