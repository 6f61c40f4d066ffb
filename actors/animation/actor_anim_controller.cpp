/*
 * Maps animators to their controllers and asks the shared setting for the clips that an animator's
 * layers play. TryInitialize and TryDestroy bracket the active time: in between, the controller is
 * offered to the map, holds one count on the setting and may hide the actor. State changes arrive
 * through the map and end in ActivateClips. Clips requested by name wait in two lists, which
 * Update keeps walking until they are empty and the pending action can run.
 */
#include "actors/animation/actor_anim_controller.h"

#include "actors/render/actor_render.h"
#include "assets/webgl_memory.h"
#include "core/device/system_infos.h"
#include "runtime/assets/asset_types.h"

using Runtime::AnimationClip;
using SrpEngine::SystemInfos;
using SrpEngine::WebGL::WebGLMemory;

namespace {

std::unordered_map<const Runtime::Animator*, ActorAnimController*>& ControllerDic() {
  static std::unordered_map<const Runtime::Animator*, ActorAnimController*> dic;
  return dic;
}

}  // namespace

// A second controller for the same animator is not inserted and gets no registeredAnimator_, so
// its later removal leaves the first one's entry alone.
void ActorAnimControllers::AddController(ActorAnimController* controller) {
  if (!controller || !controller->animator) return;
  // The first one stays.
  if (ControllerDic().try_emplace(controller->animator.Get(), controller).second)
    controller->registeredAnimator_ = controller->animator.Get();
}

void ActorAnimControllers::RemoveController(ActorAnimController* controller) {
  // By the animator it was added under: that animator may be gone by now.
  if (!controller || !controller->registeredAnimator_) return;
  auto it = ControllerDic().find(controller->registeredAnimator_);
  if (it != ControllerDic().end() && it->second == controller) ControllerDic().erase(it);
  controller->registeredAnimator_ = nullptr;
}

ActorAnimController* ActorAnimControllers::Find(const Runtime::Animator* animator) {
  auto it = ControllerDic().find(animator);
  return it == ControllerDic().end() ? nullptr : it->second;
}

void ActorAnimControllers::OnStateEnter(Runtime::Animator& animator, const Runtime::AnimatorStateInfo&,
                                        int layerIndex, const Runtime::AnimatorControllerPlayable& controller) {
  if (ActorAnimController* c = Find(&animator)) c->OnStateChange(layerIndex, controller);
}

void ActorAnimControllers::OnStateExit(Runtime::Animator& animator, const Runtime::AnimatorStateInfo&,
                                       int layerIndex, const Runtime::AnimatorControllerPlayable& controller) {
  if (ActorAnimController* c = Find(&animator)) c->OnStateChange(layerIndex, controller);
}

int ActorAnimControllers::Count() { return static_cast<int>(ControllerDic().size()); }

void ActorAnimControllers::Clear() {
  // Back pointers are reset first, so a controller destroyed after this finds nothing to remove.
  for (auto& [animator, controller] : ControllerDic()) controller->registeredAnimator_ = nullptr;
  ControllerDic().clear();
}

void RegisterActorAnimTypes() {
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<ActorAnimController>();
    Runtime::AssetTypes::Register<ActorAnimStateMachineBehaviour>();
    return true;
  }();
  (void)registered;
}

ActorAnimController::~ActorAnimController() {
  // A controller torn down without its destroy callback must not stay findable.
  ActorAnimControllers::RemoveController(this);
}

void ActorAnimController::SetLoadPriority(SrpEngine::WebGL::LoadPriority loadPriority) {
  if (Setting* s = setting.Get()) s->SetLoadPriority(loadPriority);
}

void ActorAnimController::SetControllerSetting(Setting* newSetting) {
  if (setting.Get() == newSetting) return;
  // Must come before the assignment: TryDestroy calls DecRef on whatever setting is held at that
  // moment. An inactive component takes up the new one in OnEnable.
  TryDestroy();
  setting = newSetting;
  if (isActiveAndEnabled()) TryInitialize();
}

void ActorAnimController::TryInitialize() {
  if (isInitialized || !SystemInfos::s_isAssetBundle || !setting) return;
  isInitialized = true;
  ActorAnimControllers::AddController(this);
  setting->IncRef();
  if (Runtime::Animator* a = animator.Get()) {
    // States entered before this controller was in the map were not reported to it, so the current
    // clips of each layer are asked for here.
    for (int layer = 0; layer < a->layerCount(); ++layer) {
      a->GetCurrentAnimatorClipInfo(layer, clipInfo_);
      ActivateClips(clipInfo_);
    }
  }
  actorRender = gameObject()->GetComponent<ActorRender>();
  UpdateRenderingOff();
}

void ActorAnimController::TryDestroy() {
  // The flag keeps IncRef and DecRef one to one, however often either method is called.
  if (!isInitialized) return;
  isInitialized = false;
  ActorAnimControllers::RemoveController(this);
  if (Setting* s = setting.Get()) s->DecRef();
  if (SystemInfos::s_isAssetBundle)
    if (ActorRender* render = actorRender.Get()) render->SetForceRenderingOff(ActorRender::RenderingReason::Anim, false);
}

void ActorAnimController::ActivateClips(const std::vector<Runtime::AnimatorClipInfo>& clips) {
  Setting* s = setting.Get();
  if (!s) return;
  for (const Runtime::AnimatorClipInfo& info : clips) s->TryActiveClip(info.clip);
}

void ActorAnimController::OnStateChange(int layerIndex, const Runtime::AnimatorControllerPlayable& controller) {
  if (!isInitialized || !setting || setting->IsAllOVerrided()) return;
  // During a transition the incoming state's clips count as next, not current, so both sets are
  // asked for.
  controller.GetCurrentAnimatorClipInfo(layerIndex, clipInfo_);
  ActivateClips(clipInfo_);
  controller.GetNextAnimatorClipInfo(layerIndex, clipInfo_);
  ActivateClips(clipInfo_);
}

void ActorAnimController::UpdateRenderingOff() {
  if (!SystemInfos::s_isAssetBundle) return;
  ActorRender* render = actorRender.Get();
  Setting* s = setting.Get();
  if (!render) return;
  // With a default clip and one clip pending in preActiveClipActiveList, off is true; once
  // WalkList empties that list it turns false. Clips in onlyPreActiveClipList never hide the
  // actor.
  const bool off = (s && !s->IsHaveDefaultClip()) || (preActiveClipActiveList && !preActiveClipActiveList->empty());
  render->SetForceRenderingOff(ActorRender::RenderingReason::Anim, off);
}

void ActorAnimController::PreActiveClip(std::string_view clipNameStr, bool isForceRenderingOff, Action action) {
  Setting* s = setting.Get();
  std::size_t start = 0;
  // For "a,b" the first pass takes "a" and moves start to 2; the second finds no comma, takes "b"
  // and sets start to 4, past the size of 3, which ends the loop. Names are not trimmed, and one
  // without a clip is skipped.
  while (s && start <= clipNameStr.size()) {
    std::size_t comma = clipNameStr.find(',', start);
    if (comma == std::string_view::npos) comma = clipNameStr.size();
    if (AnimationClip* clip = s->GetActiveClipInName(clipNameStr.substr(start, comma - start))) {
      auto& list = isForceRenderingOff ? preActiveClipActiveList : onlyPreActiveClipList;
      if (!list) list = std::make_unique<std::vector<Runtime::Ref<AnimationClip>>>();
      list->emplace_back(clip);
    }
    start = comma + 1;
  }
  preActiveAction = std::move(action);
  UpdateActorAnimationClip();
}

bool ActorAnimController::WalkList(std::vector<Runtime::Ref<AnimationClip>>* list) {
  if (!list) return true;
  Setting* s = setting.Get();
  // Runs from the back so that an erase shifts only entries already visited. Without a setting
  // every entry is dropped, so the list counts as done.
  for (std::size_t i = list->size(); i-- > 0;) {
    AnimationClip* clip = (*list)[i].Get();
    if (!s || !clip || s->IsActiveClip(clip)) {
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      s->TryActiveClip(clip);
    }
  }
  return list->empty();
}

void ActorAnimController::UpdateActorAnimationClip() {
  const bool activeDone = WalkList(preActiveClipActiveList.get());
  // The second list is not walked until the first is empty, so clips that keep the actor hidden
  // are requested first.
  const bool onlyDone = activeDone && WalkList(onlyPreActiveClipList.get());
  if (activeDone && onlyDone && preActiveAction) {
    // Moved out before the call because the action may itself call PreActiveClip and store a new
    // action, which clearing the member afterwards would wipe out.
    Action action = std::move(preActiveAction);
    preActiveAction = nullptr;
    action();
  }
  UpdateRenderingOff();
}

float ActorAnimController::GetAnimationClipLength(const AnimationClip* animationClip) {
  if (!animationClip) return 0.0f;
  if (SystemInfos::s_isAssetBundle && setting) return setting->GetAnimationClipLength(animationClip);
  return animationClip->length();
}

void ActorAnimController::OnEnable() { TryInitialize(); }

void ActorAnimController::OnDisable() {
  // Otherwise the controller stays initialized while disabled, and the next OnEnable finds nothing
  // to do; OnDestroy then releases it.
  if (!isMainRole && WebGLMemory::memoryCapacity == WebGLMemory::MemoryCapacity::Low) TryDestroy();
}

void ActorAnimController::Update() {
  if (isInitialized) UpdateActorAnimationClip();
}

void ActorAnimController::OnDestroy() { TryDestroy(); }
