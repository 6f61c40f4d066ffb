// The animator: plays the layers of its controller's states. Headless there
// is no pose, so playing is bookkeeping: each layer has a current state with
// a normalised time, and while blending a next state and the blend's
// progress. The frame driver steps every enabled animator after Update and
// the routines and before LateUpdate (engine.h); the state-machine
// behaviours of the states are called from that step, or at once from Play.
// Enabling an animator enters each layer's default state, so a disable
// followed by an enable restarts it. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/anim/animator_crossfade.h"
#include "runtime/anim/animator_parameters.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

namespace Runtime {

struct AnimatorClipInfo {
  AnimationClip* clip = nullptr;  // as the state names it (the override slot plays in its place)
  float weight = 0.0f;
};

struct AnimatorStateInfo {
  int shortNameHash = 0;
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds
  float speed = 1.0f;
  bool loop = true;
  bool IsName(std::string_view name) const;
};

// Whether an animator keeps animating while none of its renderers is seen.
enum class AnimatorCullingMode : int { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

class Animator;

// What the behaviours get of the animator's controller: its clip information.
class AnimatorControllerPlayable {
 public:
  explicit AnimatorControllerPlayable(const Animator* animator) : animator_(animator) {}
  void GetCurrentAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const;
  void GetNextAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const;

 private:
  const Animator* animator_;
};

class Animator final : public Behaviour {
  RUNTIME_OBJECT(Animator, Behaviour)
 public:
  Animator() = default;
  Animator(const Animator& other)
      : Behaviour(other), avatar_(other.avatar_), controller_(other.controller_), speed_(other.speed_), cullingMode_(other.cullingMode_) {}
  ~Animator() override;

  // A stable hash of a state or parameter name.
  static int StringToHash(std::string_view name);

  Avatar* avatar() const { return avatar_.Get(); }
  void SetAvatar(Avatar* avatar) { avatar_ = avatar; }
  RuntimeAnimatorController* runtimeAnimatorController() const { return controller_.Get(); }
  // Restarts the layers when the animator is playing.
  void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);

  float speed() const { return speed_; }
  AnimatorCullingMode cullingMode() const { return cullingMode_; }
  void SetCullingMode(AnimatorCullingMode mode) { cullingMode_ = mode; }
  void SetSpeed(float speed) { speed_ = speed; }
  // 0 once the controller is gone.
  int layerCount() const;

  // Clip information of a layer's current state and of the state it blends
  // to (empty without a blend or for a layer that does not exist).
  void GetCurrentAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const;
  void GetNextAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& out) const;
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layerIndex) const;
  std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layerIndex) const;
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex) const;
  bool IsInTransition(int layerIndex) const;
  // Seconds of animator time left of the layer's blend (0 without one).
  float TransitionRemaining(int layerIndex) const;
  bool HasState(int layerIndex, int stateNameHash) const;

  // Switches to the state at once (layer -1: the first layer having it):
  // the current and next states are left, the new one entered.
  void Play(int stateNameHash, int layer = -1, float normalizedTime = 0.0f);
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f) {
    Play(StringToHash(stateName), layer, normalizedTime);
  }
  // Blends to the state over `seconds`: it is entered now and the current
  // one is left when the blend completes.
  void CrossFadeInFixedTime(int stateNameHash, float seconds, int layer = -1, float fixedTimeOffset = 0.0f);

  // Records the cross-fade, then enters it; normalizedTransitionTime is kept
  // in the record only (animator_parameters.cpp).
  void CrossFadeInFixedTime(int stateNameHash, float seconds, int layer, float fixedTimeOffset,
                            float normalizedTransitionTime);
  void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1, float fixedTimeOffset = 0.0f,
                            float normalizedTransitionTime = 0.0f) {
    CrossFadeInFixedTime(StringToHash(stateName), seconds, layer, fixedTimeOffset, normalizedTransitionTime);
  }
  // The latest recorded cross-fades (up to 16), oldest first.
  const std::vector<AnimatorCrossFade>& crossFades() const { return crossFades_; }
  void ClearCrossFades() { crossFades_.clear(); }

  // Parameters by name hash or name (animator_parameters.cpp). Unknown
  // names, or a name of another type, read as 0 / false and are not set.
  float GetFloat(int nameHash) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  void SetFloat(int nameHash, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  int GetInteger(int nameHash) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  void SetInteger(int nameHash, int value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  bool GetBool(int nameHash) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetBool(int nameHash, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetTrigger(int nameHash);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int nameHash);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  bool IsTriggerSet(int nameHash) const;
  // The controller's parameters with their current values.
  const std::vector<AnimatorParameter>& parameters() const;
  int parameterCount() const { return static_cast<int>(parameters().size()); }
  // Layer 0 weighs 1 and the others 0 until set; an index outside the
  // layers is refused with an error line.
  float GetLayerWeight(int layerIndex) const;
  void SetLayerWeight(int layerIndex, float weight);

  // The frame step: advances each layer's states by time × speed / length.
  void Update(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "avatar", avatar_);
    Visit(v, "runtimeAnimatorController", controller_);
    Visit(v, "speed", speed_);
    Visit(v, "cullingMode", cullingMode_);
  }

 private:
  struct LayerState {
    const AnimatorLayerData* data = nullptr;
    int current = -1;
    float currentTime = 0.0f;
    int next = -1;
    float nextTime = 0.0f;
    float blendSeconds = 0.0f;
    float blendElapsed = 0.0f;
  };
  const AnimatorController* BaseController() const;
  void BuildLayers();
  void EnterDefaults();
  float StateLength(const AnimatorStateData& state) const;
  AnimatorStateInfo Info(int layerIndex, int state, float time) const;
  void ClipInfo(int layerIndex, int state, float weight, std::vector<AnimatorClipInfo>& out) const;
  int FindState(int layerIndex, int hash) const;
  int LayerOf(int hash) const;  // the first layer having the state, or -1
  enum class Call { Enter, Update, Exit };
  void CallBehaviours(Call call, int layerIndex, int state, float time);

  Ref<Avatar> avatar_;
  Ref<RuntimeAnimatorController> controller_;
  float speed_ = 1.0f;
  AnimatorCullingMode cullingMode_ = AnimatorCullingMode::AlwaysAnimate;
  // Point into the base controller's layers, which it owns: dropped when it goes.
  Ref<AnimatorController> base_;
  mutable std::vector<LayerState> layers_;
  unsigned generation_ = 0;  // counts rebuilds, so a step notices one made by a behaviour
  bool registered_ = false;
  mutable AnimatorParameterStore parameters_;
  std::vector<AnimatorCrossFade> crossFades_;
  bool crossFadeRecorded_ = false;  // the five-argument form recorded the call
  void RecordCrossFade(const AnimatorCrossFade& fade);
  AnimatorParameterStore& Parameters() const;
};

// A script for tests: "enter S on layer L at t, advance to t2, blend to S2,
// leave". Each call drives the animator at once (through Play and Update).
class AnimatorSequencer {
 public:
  explicit AnimatorSequencer(Animator& animator, int layer = 0) : animator_(animator), layer_(layer) {}
  AnimatorSequencer& Enter(std::string_view state, float normalizedTime = 0.0f);
  // One step that brings the current state's normalised time to t.
  AnimatorSequencer& AdvanceTo(float normalizedTime);
  // Starts a blend to the state (entered now).
  AnimatorSequencer& BlendTo(std::string_view state, float seconds = 0.25f);
  // Completes the blend, leaving the state blended from.
  AnimatorSequencer& Leave();

 private:
  Animator& animator_;
  int layer_;
};

}  // namespace Runtime
