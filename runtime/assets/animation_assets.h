// Animation assets as the loading code sees them: clips (name, length),
// controllers with their clips and their layers of states, override
// controllers with placeholder slots, state-machine behaviours, and avatars.
// Nothing is played here (runtime/anim/animator.h plays them).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/anim/curves.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/object.h"

namespace Runtime {

class Animator;
class AnimatorControllerPlayable;
struct AnimatorStateInfo;
class Transform;

class AnimationClip final : public Object {
  RUNTIME_OBJECT(AnimationClip, Object)
 public:
  AnimationClip() = default;
  AnimationClip(const AnimationClip&) = default;

  // Seconds.
  float length() const { return length_; }
  void SetLength(float seconds) { length_ = seconds; }
  float frameRate() const { return frameRate_; }
  bool isLooping() const { return looping_; }

  // A curve driving one float property of the transform at `relativePath`
  // below the animated object ("" is the object itself). Transform
  // properties: "localPosition.x|y|z", "localEulerAngles.x|y|z" and
  // "localScale.x|y|z" (the serialised "m_LocalPosition.x" spellings too).
  struct CurveBinding {
    std::string relativePath;
    std::string propertyName;
    AnimationCurve curve;
    // "path", "property" and "keys" [[time, value], ...] (flat tangents).
    void VisitFields(FieldVisitor& v);
  };
  // Sets or replaces the curve of (path, property); a curve without keys
  // removes it. Only transform properties are kept: false for any other name.
  bool SetCurve(std::string_view relativePath, std::string_view propertyName, const AnimationCurve& curve);
  const std::vector<CurveBinding>& curves() const { return curves_; }
  const AnimationCurve* FindCurve(std::string_view relativePath, std::string_view propertyName) const;
  // Writes every curve's value at `time` into the transforms below `root`
  // (a path that does not exist is skipped).
  void SampleTransforms(Transform& root, float time) const;
  static bool IsTransformProperty(std::string_view propertyName);

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "length", length_);
    Visit(v, "frameRate", frameRate_);
    Visit(v, "loop", looping_);
    Visit(v, "curves", curves_);
  }

 private:
  float length_ = 0;
  float frameRate_ = 30;
  bool looping_ = false;
  std::vector<CurveBinding> curves_;
};

// What an animator plays: a list of clips.
class RuntimeAnimatorController : public Object {
  RUNTIME_TYPE(RuntimeAnimatorController, Object)
 public:
  // The clips the animator may play (for an override controller: with the overrides in place).
  virtual std::vector<AnimationClip*> animationClips() const = 0;

 protected:
  RuntimeAnimatorController() = default;
  RuntimeAnimatorController(const RuntimeAnimatorController&) = default;
};

// Called by the animator when a state holding it is entered, stepped and
// left. A settings record, so that a controller in a bundle names its
// behaviours as assets of the bundle.
class StateMachineBehaviour : public ScriptableObject {
  RUNTIME_TYPE(StateMachineBehaviour, ScriptableObject)
 public:
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/,
                            const AnimatorControllerPlayable& /*controller*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/,
                             const AnimatorControllerPlayable& /*controller*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/,
                           const AnimatorControllerPlayable& /*controller*/) {}

 protected:
  StateMachineBehaviour() = default;
  StateMachineBehaviour(const StateMachineBehaviour&) = default;
};

// One state of a layer: its clips (played together), its length in seconds
// (0: the first clip's), its speed and whether it loops.
struct AnimatorStateData {
  std::string name;
  std::vector<Ref<AnimationClip>> clips;
  float length = 0.0f;
  float speed = 1.0f;
  bool loop = true;
  std::vector<Ref<StateMachineBehaviour>> behaviours;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "name", name);
    Visit(v, "clips", clips);
    Visit(v, "length", length);
    Visit(v, "speed", speed);
    Visit(v, "loop", loop);
    Visit(v, "behaviours", behaviours);
  }
};

struct AnimatorLayerData {
  std::string name;
  int defaultState = 0;  // index into states
  std::vector<AnimatorStateData> states;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "name", name);
    Visit(v, "defaultState", defaultState);
    Visit(v, "states", states);
  }
};

enum class AnimatorControllerParameterType : int { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

// A parameter of a controller, with its default value.
struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "name", name);
    Visit(v, "type", type);
    Visit(v, "defaultFloat", defaultFloat);
    Visit(v, "defaultInt", defaultInt);
    Visit(v, "defaultBool", defaultBool);
  }
};

class AnimatorController final : public RuntimeAnimatorController {
  RUNTIME_OBJECT(AnimatorController, RuntimeAnimatorController)
 public:
  AnimatorController() = default;
  AnimatorController(const AnimatorController&) = default;

  // The listed clips, then the states' clips not listed, each once.
  std::vector<AnimationClip*> animationClips() const override;
  void SetClips(std::vector<AnimationClip*> clips);
  const std::vector<AnimatorLayerData>& layers() const { return layers_; }
  void SetLayers(std::vector<AnimatorLayerData> layers) { layers_ = std::move(layers); }
  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  void SetParameters(std::vector<AnimatorControllerParameter> parameters) { parameters_ = std::move(parameters); }

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "clips", clips_);
    Visit(v, "layers", layers_);
    Visit(v, "parameters", parameters_);
  }

 private:
  std::vector<Ref<AnimationClip>> clips_;
  std::vector<AnimatorLayerData> layers_;
  std::vector<AnimatorControllerParameter> parameters_;
};

// A controller whose clips (the placeholder slots) can each be replaced.
class AnimatorOverrideController final : public RuntimeAnimatorController {
  RUNTIME_OBJECT(AnimatorOverrideController, RuntimeAnimatorController)
 public:
  AnimatorOverrideController() = default;
  AnimatorOverrideController(const AnimatorOverrideController&) = default;

  RuntimeAnimatorController* runtimeAnimatorController() const { return controller_.Get(); }
  void SetRuntimeAnimatorController(RuntimeAnimatorController* controller) { controller_ = controller; }

  // Number of placeholder slots: the clips of the controller.
  int overridesCount() const;
  // The clip put in the placeholder's slot, or null when the slot plays the placeholder.
  AnimationClip* GetOverride(const AnimationClip* placeholder) const;
  // Puts `clip` in the slot (null resets it). Ignored for a clip that is not a placeholder.
  void SetOverride(const AnimationClip* placeholder, AnimationClip* clip);
  // Every slot as (placeholder, override or null), in controller order.
  std::vector<std::pair<AnimationClip*, AnimationClip*>> GetOverrides() const;
  std::vector<AnimationClip*> animationClips() const override;

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "controller", controller_);
    Visit(v, "overrides", overrides_);
  }

 private:
  struct Slot {
    Ref<AnimationClip> original;
    Ref<AnimationClip> clip;
    void VisitFields(FieldVisitor& v) {
      Visit(v, "original", original);
      Visit(v, "override", clip);
    }
  };
  bool IsPlaceholder(const AnimationClip* clip) const;

  Ref<RuntimeAnimatorController> controller_;
  std::vector<Slot> overrides_;
};

class Avatar final : public Object {
  RUNTIME_OBJECT(Avatar, Object)
 public:
  Avatar() = default;
  Avatar(const Avatar&) = default;
  bool isHuman() const { return human_; }
  bool isValid() const { return valid_; }
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "isHuman", human_);
    Visit(v, "isValid", valid_);
  }

 private:
  bool human_ = false;
  bool valid_ = true;
};

}  // namespace Runtime
