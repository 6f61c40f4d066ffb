// The legacy animation component: plays clips by name without a
// controller. Each clip it holds has a state named after the clip, with a
// speed and the clip's length. Headless there is no pose: Play and Stop are
// bookkeeping with a log of the calls, so that callers can be checked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/animation_assets.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

namespace Runtime {

struct AnimationState {
  std::string name;
  float speed = 1.0f;
  float length = 0.0f;  // seconds, the clip's
};

class Animation final : public Behaviour {
  RUNTIME_OBJECT(Animation, Behaviour)
 public:
  Animation() = default;
  Animation(const Animation& other)
      : Behaviour(other), clip_(other.clip_), clips_(other.clips_), playAutomatically_(other.playAutomatically_) {}

  AnimationClip* clip() const { return clip_.Get(); }
  // Sets the default clip (added to the states when missing).
  void SetClip(AnimationClip* clip);
  // Adds a state named `name` for the clip (replacing one of that name).
  void AddClip(AnimationClip* clip, std::string_view name);
  bool playAutomatically() const { return playAutomatically_; }
  void SetPlayAutomatically(bool value) { playAutomatically_ = value; }

  // The state named `name`, or null.
  AnimationState* operator[](std::string_view name);
  std::vector<AnimationState>& states() { return states_; }

  // Plays the default clip; false without one.
  bool Play();
  bool Play(std::string_view name);
  void Stop();
  bool isPlaying() const { return playing_; }

  // "Play", "Stop", "Enable" and "Disable", one per call.
  const std::vector<std::string>& callLog() const { return callLog_; }
  void ClearCallLog() { callLog_.clear(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  void EnsureStates();
  Ref<AnimationClip> clip_;
  std::vector<Ref<AnimationClip>> clips_;
  bool playAutomatically_ = true;
  std::vector<AnimationState> states_;
  bool statesBuilt_ = false;
  bool playing_ = false;
  std::vector<std::string> callLog_;
};

}  // namespace Runtime
