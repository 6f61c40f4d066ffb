// Ties one actor's animator to its shared clip setting: asks for the real
// clips as the animator enters and leaves states, lets the scripts load
// named clips ahead of time, and keeps the actor hidden (the Anim reason of
// its render hub) while it has nothing to play. The registry finds the
// controller of an animator for the state-machine behaviour, which reports
// state changes from the animator's step. Active only in asset-bundle mode;
// otherwise the animator plays its clips as they are. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/actor_anim_controller_setting.h"
#include "assets/attach/avatar_attach.h"
#include "runtime/anim/animator.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

class ActorRender;

class ActorAnimController final : public Runtime::MonoBehaviour, public SrpEngine::WebGL::IAnimControllerAttach {
  RUNTIME_OBJECT(ActorAnimController, Runtime::MonoBehaviour)
 public:
  using Setting = SrpEngine::WebGL::ActorAnimControllerSetting;
  using Action = std::function<void()>;

  ActorAnimController() = default;
  ActorAnimController(const ActorAnimController& other)
      : Runtime::MonoBehaviour(other), animator(other.animator), setting(other.setting) {}
  ~ActorAnimController() override;

  void SetLoadPriority(SrpEngine::WebGL::LoadPriority loadPriority) override;
  void SetIsMainRole(bool mainRole) { isMainRole = mainRole; }
  void SetControllerSetting(Setting* newSetting);
  // Loads the clips named in the comma-separated list ahead of time; the
  // action runs once they all have loaded (possibly inside this call).
  // With isForceRenderingOff the actor stays hidden until then.
  void PreActiveClip(std::string_view clipNameStr, bool isForceRenderingOff, Action preActiveAction);
  // Seconds; the setting's stored length for one of its placeholders.
  float GetAnimationClipLength(const Runtime::AnimationClip* animationClip);
  // From the registry when a state of this controller's animator is entered or left.
  void OnStateChange(int layerIndex, const Runtime::AnimatorControllerPlayable& controller);
  void UpdateActorAnimationClip();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "animator", animator);
    Runtime::Visit(v, "setting", setting);
  }

  Runtime::Ref<Runtime::Animator> animator;
  Runtime::Ref<Setting> setting;
  bool isInitialized = false;
  Runtime::Ref<ActorRender> actorRender;
  bool isMainRole = false;
  Action preActiveAction;
  // Made on first use.
  std::unique_ptr<std::vector<Runtime::Ref<Runtime::AnimationClip>>> preActiveClipActiveList;
  std::unique_ptr<std::vector<Runtime::Ref<Runtime::AnimationClip>>> onlyPreActiveClipList;

 private:
  friend class ActorAnimControllers;
  const Runtime::Animator* registeredAnimator_ = nullptr;  // the registry's key, while registered
  void TryInitialize();
  void TryDestroy();
  void UpdateRenderingOff();
  // Drops loaded clips from the list and asks for the rest; true when done.
  bool WalkList(std::vector<Runtime::Ref<Runtime::AnimationClip>>* list);
  void ActivateClips(const std::vector<Runtime::AnimatorClipInfo>& clips);
  std::vector<Runtime::AnimatorClipInfo> clipInfo_;  // scratch
};

// The controllers by animator.
class ActorAnimControllers {
 public:
  static void AddController(ActorAnimController* controller);
  static void RemoveController(ActorAnimController* controller);
  static ActorAnimController* Find(const Runtime::Animator* animator);
  static void OnStateEnter(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& stateInfo, int layerIndex,
                           const Runtime::AnimatorControllerPlayable& controller);
  static void OnStateExit(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& stateInfo, int layerIndex,
                          const Runtime::AnimatorControllerPlayable& controller);
  static int Count();
  // Start-up: empty.
  static void Clear();
};

// Placed in the controllers' states: reports entering and leaving them.
class ActorAnimStateMachineBehaviour final : public Runtime::StateMachineBehaviour {
  RUNTIME_OBJECT(ActorAnimStateMachineBehaviour, Runtime::StateMachineBehaviour)
 public:
  ActorAnimStateMachineBehaviour() = default;
  ActorAnimStateMachineBehaviour(const ActorAnimStateMachineBehaviour&) = default;
  void OnStateEnter(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& stateInfo, int layerIndex,
                    const Runtime::AnimatorControllerPlayable& controller) override {
    ActorAnimControllers::OnStateEnter(animator, stateInfo, layerIndex, controller);
  }
  void OnStateExit(Runtime::Animator& animator, const Runtime::AnimatorStateInfo& stateInfo, int layerIndex,
                   const Runtime::AnimatorControllerPlayable& controller) override {
    ActorAnimControllers::OnStateExit(animator, stateInfo, layerIndex, controller);
  }
};

// Makes the controller and the behaviour nameable by templates and bundles; once.
void RegisterActorAnimTypes();
