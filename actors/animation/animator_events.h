// Named events of animator states: fired on enter, on exit and at set
// fractions of each loop, dispatched to listeners on the animator's object.
// Also the guarded cross-fades, the preservation of an animator's values
// across a disable, and a delayed start. Runs inside the animator step and
// the frame callbacks, main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal.h"
#include "runtime/anim/animator.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

namespace Vantor {

using AnimatorEventDelegate = std::function<void(const std::string& param, const Runtime::AnimatorStateInfo& info)>;

struct AnimatorAction {
  std::string eventName;
  std::string eventParam;
  const std::string& EventName() const { return eventName; }
  const std::string& EventParam() const { return eventParam; }
  // Fires on the animator's dispatcher; nothing when nobody listens there.
  void TriggerAction(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info) const;
  void VisitFields(Runtime::FieldVisitor& v);
};

// Set by a one-shot wait when its event came; a routine waits while it is not.
struct AnimatorEventWait {
  bool done = false;
  bool keepWaiting() const { return !done; }
};

class AnimatorEventDispatcher final : public Runtime::Behaviour {
  RUNTIME_OBJECT(AnimatorEventDispatcher, Runtime::Behaviour)
 public:
  AnimatorEventDispatcher() = default;
  // A copy starts without listeners.
  AnimatorEventDispatcher(const AnimatorEventDispatcher& other) : Behaviour(other) {}

  void DispatchEvent(std::string_view eventName, const std::string& param, const Runtime::AnimatorStateInfo& info);
  SignalHandle ListenEvent(std::string_view eventName, AnimatorEventDelegate eventDelegate);
  // Ends at the first dispatch of the name after the call.
  std::shared_ptr<AnimatorEventWait> WaitEvent(std::string_view eventName);
  // `complete` runs once, at the first dispatch after the call, and is dropped.
  void WaitEvent(std::string_view eventName, AnimatorEventDelegate complete);
  std::size_t nameCount() const { return eventTable_.size(); }

  void OnDestroy() override;

 private:
  Signal& SignalOf(std::string_view eventName);
  std::map<std::string, std::unique_ptr<Signal>, std::less<>> eventTable_;
};

// Enter and exit events of a state.
class AnimatorStateBehaviour final : public Runtime::StateMachineBehaviour {
  RUNTIME_OBJECT(AnimatorStateBehaviour, Runtime::StateMachineBehaviour)
 public:
  AnimatorStateBehaviour() = default;
  AnimatorStateBehaviour(const AnimatorStateBehaviour&) = default;
  std::vector<AnimatorAction> enterActions;
  std::vector<AnimatorAction> exitActions;
  void OnStateEnter(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info, int layerIndex,
                    const Runtime::AnimatorControllerPlayable& controller) override;
  void OnStateExit(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info, int layerIndex,
                   const Runtime::AnimatorControllerPlayable& controller) override;
  void VisitFields(Runtime::FieldVisitor& v) override;
};

// Events at normalised times of a state, once per loop.
class AnimatorTimelineBehaviour final : public Runtime::StateMachineBehaviour {
  RUNTIME_OBJECT(AnimatorTimelineBehaviour, Runtime::StateMachineBehaviour)
 public:
  struct TimelineEvent {
    float normalizedTime = 0.0f;
    AnimatorAction action;
    int loopCount = 0;
    bool hasTriggered = false;
    float NormalizedTime() const { return normalizedTime; }
    void SetNormalizedTime(float t) { normalizedTime = t; }
    const std::string& EventName() const { return action.eventName; }
    const std::string& EventParam() const { return action.eventParam; }
    int LoopCount() const { return loopCount; }
    bool HasTriggered() const { return hasTriggered; }
    void SetHasTriggered(bool v) { hasTriggered = v; }
    void TriggerAction(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info) const {
      action.TriggerAction(animator, info);
    }
    void VisitFields(Runtime::FieldVisitor& v);
  };
  AnimatorTimelineBehaviour() = default;
  AnimatorTimelineBehaviour(const AnimatorTimelineBehaviour&) = default;
  std::vector<TimelineEvent> timelineEvents;
  std::vector<TimelineEvent>& TimelineEvents() { return timelineEvents; }
  void OnStateEnter(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info, int layerIndex,
                    const Runtime::AnimatorControllerPlayable& controller) override;
  void OnStateUpdate(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info, int layerIndex,
                     const Runtime::AnimatorControllerPlayable& controller) override;
  void VisitFields(Runtime::FieldVisitor& v) override;
};

// Clears triggers on enter and exit; names are hashed on first use.
class AnimatorResetBehaviour final : public Runtime::StateMachineBehaviour {
  RUNTIME_OBJECT(AnimatorResetBehaviour, Runtime::StateMachineBehaviour)
 public:
  AnimatorResetBehaviour() = default;
  AnimatorResetBehaviour(const AnimatorResetBehaviour&) = default;
  std::vector<std::string> enterResets;
  std::vector<std::string> exitResets;
  std::vector<int> enterResetKeys;
  std::vector<int> exitResetKeys;
  void OnStateEnter(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info, int layerIndex,
                    const Runtime::AnimatorControllerPlayable& controller) override;
  void OnStateExit(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& info, int layerIndex,
                   const Runtime::AnimatorControllerPlayable& controller) override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  bool enterHashed_ = false;
  bool exitHashed_ = false;
};

// What the scripts call on an animator.
struct AnimatorExtensions {
  static AnimatorEventDispatcher* Dispatcher(Runtime::Animator& animator);
  static SignalHandle ListenEvent(Runtime::Animator& animator, std::string_view eventName,
                                  AnimatorEventDelegate eventDelegate);
  static std::shared_ptr<AnimatorEventWait> WaitEvent(Runtime::Animator& animator, std::string_view eventName);
  static void WaitEvent(Runtime::Animator& animator, std::string_view eventName, AnimatorEventDelegate complete);
  static Runtime::AnimationClip* GetAnimationClip(Runtime::Animator& animator, std::string_view name);
};

// Keeps parameters and layer states over a disable.
class PreserveAnimatorOnDisable final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(PreserveAnimatorOnDisable, Runtime::MonoBehaviour)
 public:
  struct AnimParam {
    Runtime::AnimatorControllerParameterType Type = Runtime::AnimatorControllerParameterType::Float;
    int NameHash = 0;
    bool hasData = false;
    float floatData = 0.0f;
    int intData = 0;
    bool boolData = false;
  };
  PreserveAnimatorOnDisable() = default;
  PreserveAnimatorOnDisable(const PreserveAnimatorOnDisable& other) : MonoBehaviour(other) {}
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  const std::vector<AnimParam>& parameters() const { return parameters_; }

 private:
  Runtime::Ref<Runtime::Animator> animator_;
  std::vector<AnimParam> parameters_;
  std::vector<int> layerState_;
};

class AnimatorOptimizer final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(AnimatorOptimizer, Runtime::MonoBehaviour)
 public:
  AnimatorOptimizer() = default;
  AnimatorOptimizer(const AnimatorOptimizer& other) : MonoBehaviour(other) {}
};

}  // namespace Vantor

// Cross-fades and steps that do nothing unless the animator is active,
// enabled and has a controller, and that check the target state first.
struct AnimatorExtensionsEx {
  static bool Usable(const Runtime::Animator& animator);
  static bool HasController(const Runtime::Animator& animator);
  static void CrossFadeInFixedTimeEx(Runtime::Animator& animator, int stateHashName, float fixedTransitionDuration,
                                     int layer = 0, float fixedTimeOffset = 0.0f, float normalizedTransitionTime = 0.0f);
  static void CrossFadeInFixedTimeEx(Runtime::Animator& animator, std::string_view stateName,
                                     float fixedTransitionDuration, int layer = 0, float fixedTimeOffset = 0.0f,
                                     float normalizedTransitionTime = 0.0f);
  static void UpdateEx(Runtime::Animator& animator, float deltaTime);
};

// Enables its animator after `delayTime` of fixed steps, one per frame.
class DelayAnimator final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(DelayAnimator, Runtime::MonoBehaviour)
 public:
  DelayAnimator() = default;
  DelayAnimator(const DelayAnimator& other)
      : MonoBehaviour(other), delayTime(other.delayTime), startTime(other.startTime), needDelay(other.needDelay) {}
  float delayTime = 5.0f;
  float startTime = 0.0f;
  bool needDelay = true;
  void Start() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Ref<Runtime::Animator> ani_;
};

void RegisterAnimatorEventTypes();
