/*
 * Runs an effect as a small state machine: Play only marks it pending, and LateUpdate advances one
 * timer that starts the parts, stops them and reports the end. The parts are collected on first
 * need and then driven together. Stop fires the fade-out callback and LateUpdate the finish
 * callback. Only Reset zeroes the timer, and it also drops the callbacks, so a reused instance
 * needs Reset first, then its callbacks, then Play.
 */
#include "actors/motion/effect_control.h"

#include <utility>

#include "runtime/anim/animation.h"
#include "runtime/anim/animator.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"

namespace Vantor {

namespace {
EffectControl::Counters counts;

// Calls a one-shot callback after clearing it, so that the callback may set
// a new one (or destroy the effect) while it runs.
void Fire(EffectControl::Callback& slot) {
  if (!slot) return;
  EffectControl::Callback callback = std::move(slot);
  // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
  slot = nullptr;
  callback();
}

void SetClipStateSpeed(Runtime::Animation* animation, float speed) {
  // The speed belongs to the state of the default clip; with no clip or no such state nothing is
  // set.
  if (!animation->clip()) return;
  if (Runtime::AnimationState* s = (*animation)[animation->clip()->name()]) s->speed = speed;
}
}  // namespace

const EffectControl::Counters& EffectControl::counters() { return counts; }

// A copy gathers its own parts; callbacks stay with the original.
EffectControl::EffectControl(const EffectControl& other)
    : MonoBehaviour(other),
      looping_(other.looping_),
      noScalable_(other.noScalable_),
      delay_(other.delay_),
      duration_(other.duration_),
      fadeout_(other.fadeout_),
      playbackSpeed_(other.playbackSpeed_) {}

void EffectControl::Gather() {
  // Collects once, so children added later are not driven. Without an object the flag stays false
  // and a later call tries again.
  if (gathered_ || !gameObject()) return;
  gathered_ = true;
  gameObject()->GetComponentsInChildren(particleSystems_, true);
  gameObject()->GetComponentsInChildren(animators_, true);
  gameObject()->GetComponentsInChildren(animations_, true);
  // A speed copied or set before the parts were known reaches them here.
  ApplySpeed(playbackSpeed_);
}

void EffectControl::ApplySpeed(float speed) {
  for (Runtime::ParticleSystem* p : particleSystems_) p->main.simulationSpeed = speed;
  for (Runtime::Animator* a : animators_) a->SetSpeed(speed);
  for (Runtime::Animation* a : animations_) SetClipStateSpeed(a, speed);
}

const std::vector<Runtime::ParticleSystem*>& EffectControl::ParticleSystems() {
  Gather();
  return particleSystems_;
}
const std::vector<Runtime::Animator*>& EffectControl::Animators() {
  Gather();
  return animators_;
}
const std::vector<Runtime::Animation*>& EffectControl::Animations() {
  Gather();
  return animations_;
}

void EffectControl::SetPlaybackSpeed(float speed) {
  playbackSpeed_ = speed;
  Gather();
  ApplySpeed(speed);
}

void EffectControl::Play() {
  if (state_ == PlayState::Playing) Stop();
  state_ = PlayState::Pending;
}

void EffectControl::Stop() {
  // Pending and paused effects can be stopped too. The state changes before the callback fires, so
  // a Reset or Play made by the callback is not overwritten.
  if (state_ == PlayState::Stopping) return;
  state_ = PlayState::Fadeouting;
  Gather();
  for (Runtime::ParticleSystem* p : particleSystems_) p->Stop(false);
  for (Runtime::Animator* a : animators_) a->SetEnabled(false);
  for (Runtime::Animation* a : animations_) {
    if (a->playAutomatically())
      a->SetEnabled(false);
    else
      a->Stop();
  }
  ++counts.fadedOut;
  Fire(fadeoutEvent_);
}

void EffectControl::Pause() {
  // A pending effect cannot be paused. While paused the timer stands still, because LateUpdate
  // returns early.
  if (state_ != PlayState::Playing) return;
  Gather();
  for (Runtime::ParticleSystem* p : particleSystems_) p->Pause(false);
  for (Runtime::Animator* a : animators_) a->SetSpeed(0.0f);
  for (Runtime::Animation* a : animations_) SetClipStateSpeed(a, 0.0f);
  state_ = PlayState::Pausing;
}

void EffectControl::Resume() {
  if (state_ != PlayState::Pausing) return;
  Gather();
  for (Runtime::ParticleSystem* p : particleSystems_) p->Play(false);
  for (Runtime::Animator* a : animators_) a->SetSpeed(playbackSpeed_);
  for (Runtime::Animation* a : animations_) SetClipStateSpeed(a, playbackSpeed_);
  state_ = PlayState::Playing;
}

void EffectControl::Reset() {
  state_ = PlayState::Stopping;
  timer_ = 0.0f;
  fadeoutEvent_ = nullptr;
  finishEvent_ = nullptr;
}

void EffectControl::WaitFinsh(Callback callback) {
  finishEvent_ = std::move(callback);
  // The callback is kept all the same: a looping effect that is stopped by hand still reaches its
  // end and fires it.
  if (looping_)
    Runtime::Debug::LogError(Runtime::Format("该特效已设置循环，Finsh不会回调。可能造成内存泄露 {0}", gameObject()->name()));
}

void EffectControl::WaitFadout(Callback callback) { fadeoutEvent_ = std::move(callback); }

void EffectControl::StartParts() {
  Gather();
  for (Runtime::ParticleSystem* p : particleSystems_) p->Play(false);
  for (Runtime::Animator* a : animators_) {
    // Stop leaves animators disabled, so enabling brings them back; switching off first makes one
    // that is already enabled go through the same step.
    a->SetEnabled(false);
    a->SetEnabled(true);
  }
  for (Runtime::Animation* a : animations_) {
    if (a->playAutomatically()) {
      a->SetEnabled(false);
      a->SetEnabled(true);
    } else {
      a->Stop();
      a->Play();
    }
  }
  ++counts.played;
}

void EffectControl::LateUpdate() {
  if (state_ == PlayState::Stopping || state_ == PlayState::Pausing) return;
  timer_ += Runtime::Time::deltaTime() * playbackSpeed_;
  if (state_ == PlayState::Pending) {
    if (timer_ < delay_) return;
    StartParts();
    state_ = PlayState::Playing;
  }
  if (state_ == PlayState::Playing) {
    // The timer includes the delay: with delay 1, duration 5 and fadeout 1 the parts start at 1,
    // stop at 5 and the end is reported at 6.
    if (looping_ || timer_ < duration_) return;
    Stop();
  }
  // The state is tested afresh because the fade-out callback may have changed it. With a fadeout
  // of 0 the effect ends in the same frame.
  if (state_ == PlayState::Fadeouting && timer_ >= duration_ + fadeout_) {
    state_ = PlayState::Stopping;
    ++counts.finished;
    if (finishEvent_) {
      // The callback may destroy the effect, so no member may be touched after this.
      Fire(finishEvent_);
    } else {
      Runtime::Debug::LogError(Runtime::Format(
          "没有设置WaitFinsh回调将会很容易导致内存泄露，请添加回调并主动删除。不然就不要添加EffecControl, {0}",
          gameObject()->name()));
    }
  }
}

void EffectControl::Awake() { Reset(); }

void EffectControl::OnDestroy() {
  fadeoutEvent_ = nullptr;
  finishEvent_ = nullptr;
}

void EffectControl::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "looping", looping_);
  Runtime::Visit(v, "noScalable", noScalable_);
  Runtime::Visit(v, "delay", delay_);
  Runtime::Visit(v, "duration", duration_);
  Runtime::Visit(v, "fadeout", fadeout_);
}

}  // namespace Vantor
