/*
 * Replaces an animator's configured clips with override clips that are loaded when first needed.
 * IncRef prepares the clip index, TryActiveClip starts a load for one clip, and the shared
 * callback finds the waiting slot again and hands the result to OnClipArrived, which installs it.
 * When the reference count falls to zero, loaded clips go back to the pool and pending loads are
 * cancelled. overrideClipLoadItems runs parallel to overrideClipItems, so one index serves both,
 * and an empty slot means that clip has not been activated since the last release.
 */
#include "assets/actor_anim_controller_setting.h"

#include <any>
#include <memory>

#include "assets/pools/typed_asset_pools.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

namespace {

using Runtime::LogType;
using LoadState = ActorAnimControllerSetting::OverrideClipLoadState;

WebGLAssetPools& ClipPool() {
  return AnimationClipPools::Instance().pools;
}

}  // namespace

// Resets the item for reuse. A serial id of 0 means that no load is pending, and Reset drops the
// link to the setting.
void ActorAnimControllerSetting::OverrideClipLoadItem::Clear() {
  index = 0;
  loadState = LoadState::None;
  loadingSerialId = 0;
  setting.Reset();
}

// Copies the configuration but not the load items, reference count or clip index. The items are
// raw pointers owned by one setting; sharing them would release the same item twice.
ActorAnimControllerSetting::ActorAnimControllerSetting(const ActorAnimControllerSetting& other)
    : Runtime::ScriptableObject(other),
      sourceController(other.sourceController),
      overrideClipItems(other.overrideClipItems),
      loadPriority(other.loadPriority) {}

// Returns just the item objects; loaded clips and pending loads are dealt with in OnObjectDestroy.
ActorAnimControllerSetting::~ActorAnimControllerSetting() {
  ReturnLoadItems();
}

// Unlike ReleaseAllClips, this does not depend on isInitialized or on the source controller, and
// it leaves the controller's overrides as they are.
void ActorAnimControllerSetting::OnObjectDestroy() {
  // Cancels what is pending and gives loaded clips back, whoever still counts.
  for (OverrideClipLoadItem* item : overrideClipLoadItems) {
    if (!item) continue;
    const OverrideClipItem& entry = overrideClipItems[static_cast<std::size_t>(item->index)];
    if (item->loadState == LoadState::Loaded) {
      ClipPool().ReleaseAsset(entry.overrideBundleName, entry.overrideAssetName);
    } else if (item->loadState == LoadState::Loading && item->loadingSerialId != 0) {
      ClipPool().CancleLoadAsset(item->loadingSerialId);
    }
  }
  // Must follow the loop, which still reads the index, state and serial id of the items.
  ReturnLoadItems();
  isInitialized = false;
  defaultClip = nullptr;
  overridedCount = 0;
}

// Wraps each raw pointer in a unique_ptr again to hand ownership to the object pool. Setting the
// slot to null makes a second call harmless, which matters because both OnObjectDestroy and the
// destructor call this.
void ActorAnimControllerSetting::ReturnLoadItems() {
  for (OverrideClipLoadItem*& item : overrideClipLoadItems) {
    if (item) ObjectPools::Release(std::unique_ptr<OverrideClipLoadItem>(item));
    item = nullptr;
  }
}

// Does its work once until the next release. With a faulty configuration isInitialized stays
// false, so later calls try again and log again.
void ActorAnimControllerSetting::BuildState() {
  if (isInitialized) return;
  if (overrideClipItems.empty() || !sourceController) {
    Runtime::Debug::LogFormat(LogType::Error, "[ActorAnimControllerSetting] 配置出错 {0}", name());
    return;
  }
  isInitialized = true;
  // Keeps the slots as many as the configured entries, which the indexing elsewhere relies on.
  if (overrideClipLoadItems.size() != overrideClipItems.size())
    overrideClipLoadItems.resize(overrideClipItems.size());
  // The index survives ReleaseAllClips, so it is not built again on the next IncRef.
  if (clipIndexDic.empty()) {
    for (std::size_t i = 0; i < overrideClipItems.size(); ++i) {
      if (const Runtime::AnimationClip* clip = overrideClipItems[i].clip.Get()) {
        clipIndexDic.emplace(clip->GetInstanceID(), static_cast<std::int32_t>(i));  // the first entry wins
      }
    }
  }
}

// Gives -1 for a null clip and for one that is not configured; callers must check before indexing.
std::int32_t ActorAnimControllerSetting::IndexOf(const Runtime::AnimationClip* clip) const {
  if (!clip) return -1;
  const auto it = clipIndexDic.find(clip->GetInstanceID());
  return it == clipIndexDic.end() ? -1 : it->second;
}

// Building comes first on each call, so the first reference after a full release makes the setting
// usable again. The count rises even when building fails.
void ActorAnimControllerSetting::IncRef() {
  BuildState();
  ++refCount;
}

// Going from 2 to 1 keeps the clips, and from 1 to 0 releases them. One call too many gives -1,
// which is logged and set back to 0 so that later IncRef calls count correctly.
void ActorAnimControllerSetting::DecRef() {
  --refCount;
  if (refCount < 0) {
    Runtime::Debug::LogFormat(LogType::Error, "[ActorAnimControllerSetting] BigBug!!! {0}，引用小于0",
                              name());
    refCount = 0;
  }
  if (refCount <= 0) ReleaseAllClips();
}

// One callback serves all loads. It captures nothing and finds its target through the LoadKey in
// the user data.
const LoadAssetCallback& ActorAnimControllerSetting::LoadAnimationClipCallback() {
  static const LoadAssetCallback callback = [](std::uint64_t serialId, const std::string& bundleName,
                                               const std::string& assetName, Runtime::Object* asset,
                                               const std::any& userData) {
    ActorAnimControllerSetting* setting = nullptr;
    OverrideClipLoadItem* item = nullptr;
    // The pointer form of any_cast gives null for a different type instead of throwing.
    if (const LoadKey* key = std::any_cast<LoadKey>(&userData); key && key->setting) {
      setting = key->setting.Get();
      if (key->index >= 0 && static_cast<std::size_t>(key->index) < setting->overrideClipLoadItems.size()) {
        item = setting->overrideClipLoadItems[static_cast<std::size_t>(key->index)];
      }
      // Rejects a late answer: if load 7 was cancelled and the slot now waits for load 9, an
      // answer with serial id 7 must not fill it.
      if (item && item->loadingSerialId != serialId) item = nullptr;
    }
    if (!item) {
      // No slot will own this asset, so it is given back here; otherwise nothing would release it
      // later.
      if (asset) ClipPool().ReleaseAsset(bundleName, assetName);
      Runtime::Debug::LogFormat(LogType::Error,
                                "[ActorAnimControllerSetting] StaticLoadClipCallback user data is not "
                                "OverrideClipLoadItem or controller setting had been destroyed {0}, {1}, {2}",
                                bundleName, assetName,
                                userData.has_value() ? userData.type().name() : "null");
      return;
    }
    Runtime::AnimationClip* clip = nullptr;
    if (!asset) {
      Runtime::Debug::LogFormat(
          LogType::Error,
          "[ActorAnimControllerSetting] StaticLoadClipCallback callback asset is null {0}, {1}", bundleName,
          assetName);
    } else if (!asset->IsA<Runtime::AnimationClip>()) {
      Runtime::Debug::LogFormat(LogType::Error,
                                "[ActorAnimControllerSetting] StaticLoadClipCallback callback asset is not "
                                "animation clip {0}, {1}, {2}",
                                bundleName, assetName, asset->name());
      ClipPool().ReleaseAsset(bundleName, assetName);
    } else {
      clip = static_cast<Runtime::AnimationClip*>(asset);
    }
    // Also called with a null clip, so that the slot leaves the Loading state after a failure.
    setting->OnClipArrived(*item, clip);
  };
  return callback;
}

// Starts loading the override for one configured clip. Does nothing before BuildState has
// succeeded, for an unknown clip, or when the slot is already loading or loaded, so repeated calls
// are cheap.
void ActorAnimControllerSetting::TryActiveClip(const Runtime::AnimationClip* clip) {
  if (!isInitialized || !clip) return;
  const std::int32_t index = IndexOf(clip);
  if (index < 0) return;
  OverrideClipLoadItem*& slot = overrideClipLoadItems[static_cast<std::size_t>(index)];
  if (!slot) {
    // The slot now owns the item as a raw pointer, until ReleaseAllClips or ReturnLoadItems wraps
    // it again.
    slot = ObjectPools::Acquire<OverrideClipLoadItem>().release();
    slot->index = index;
    slot->setting = this;
  }
  if (slot->loadState != LoadState::None) return;
  const OverrideClipItem& entry = overrideClipItems[static_cast<std::size_t>(index)];
  if (Runtime::AnimatorOverrideController* controller = sourceController.Get()) {
    // Shows the most recently arrived override while this one loads; defaultClip is null if none
    // has arrived yet.
    controller->SetOverride(entry.clip.Get(), defaultClip.Get());
  }
  slot->loadState = LoadState::Loading;
  // State and serial id are set before LoadAsset, so a callback that ran during that call would
  // already find a matching slot.
  slot->loadingSerialId = WebGLRes::ApplyForSerialId();
  // The key holds the setting and an index rather than the item's address, because the item may go
  // back to the object pool before the answer comes.
  ClipPool().LoadAsset(slot->loadingSerialId, entry.overrideBundleName, entry.overrideAssetName, loadPriority,
                       true, LoadAnimationClipCallback(),
                       LoadKey{Runtime::Ref<ActorAnimControllerSetting>(this), index});
}

void ActorAnimControllerSetting::OnClipArrived(OverrideClipLoadItem& item, Runtime::AnimationClip* clip) {
  item.loadingSerialId = 0;
  if (!clip) {
    item.loadState = LoadState::None;  // keeps the interim clip; the next activation tries again
    return;
  }
  const OverrideClipItem& entry = overrideClipItems[static_cast<std::size_t>(item.index)];
  if (Runtime::AnimatorOverrideController* controller = sourceController.Get()) {
    controller->SetOverride(entry.clip.Get(), clip);
  }
  // The newest clip becomes the interim clip for later activations.
  defaultClip = clip;
  ++overridedCount;
  item.loadState = LoadState::Loaded;
}

// Undoes all activations and empties the slots. Clearing isInitialized makes TryActiveClip do
// nothing until BuildState runs again.
void ActorAnimControllerSetting::ReleaseAllClips() {
  if (!isInitialized || !sourceController) return;
  defaultClip = nullptr;
  isInitialized = false;
  overridedCount = 0;
  Runtime::AnimatorOverrideController* controller = sourceController.Get();
  for (OverrideClipLoadItem*& item : overrideClipLoadItems) {
    if (!item) continue;
    const OverrideClipItem& entry = overrideClipItems[static_cast<std::size_t>(item->index)];
    if (item->loadState == LoadState::Loaded) {
      ClipPool().ReleaseAsset(entry.overrideBundleName, entry.overrideAssetName);
    } else if (item->loadState == LoadState::Loading && item->loadingSerialId != 0) {
      // Cancelling needs the serial id, so it is cleared afterwards.
      ClipPool().CancleLoadAsset(item->loadingSerialId);
      item->loadingSerialId = 0;
    }
    if (item->loadState != LoadState::None) {
      // Both loading and loaded slots have set an override, the interim clip or the real one, so
      // both are cleared here.
      controller->SetOverride(entry.clip.Get(), nullptr);
      item->loadState = LoadState::None;
    }
    ObjectPools::Release(std::unique_ptr<OverrideClipLoadItem>(item));
    item = nullptr;
  }
}

// True just for a finished load; while the interim clip is showing, the answer is still false.
bool ActorAnimControllerSetting::IsActiveClip(const Runtime::AnimationClip* clip) const {
  if (!isInitialized) return false;
  const std::int32_t index = IndexOf(clip);
  if (index < 0) return false;
  const OverrideClipLoadItem* item = overrideClipLoadItems[static_cast<std::size_t>(index)];
  return item && item->loadState == LoadState::Loaded;
}

// Compares the names of the configured source clips in their order and ignores the load state. The
// first match wins, and no match gives null.
Runtime::AnimationClip* ActorAnimControllerSetting::GetActiveClipInName(std::string_view clipName) const {
  for (const OverrideClipItem& entry : overrideClipItems) {
    if (Runtime::AnimationClip* clip = entry.clip.Get(); clip && clip->name() == clipName) return clip;
  }
  return nullptr;
}

// A configured clip answers with the length stored in its entry, whether or not its override is
// loaded; others answer with their own. With 1.2 in the entry and 1.0 on the clip, the result is
// 1.2.
float ActorAnimControllerSetting::GetAnimationClipLength(const Runtime::AnimationClip* animationClip) {
  if (!animationClip) return 0.0f;
  // IndexOf needs the index that this builds; without it, a call before the first IncRef would
  // miss configured clips.
  BuildState();
  const std::int32_t index = IndexOf(animationClip);
  return index >= 0 ? overrideClipItems[static_cast<std::size_t>(index)].length : animationClip->length();
}

// A higher priority is passed on to loads already pending; a lower or equal one affects just the
// loads started later.
void ActorAnimControllerSetting::SetLoadPriority(LoadPriority priority) {
  if (static_cast<int>(priority) > static_cast<int>(loadPriority)) {
    for (const OverrideClipLoadItem* item : overrideClipLoadItems) {
      if (!item || item->loadState != LoadState::Loading) continue;
      const OverrideClipItem& entry = overrideClipItems[static_cast<std::size_t>(item->index)];
      ClipPool().TryChangeLoadPriority(entry.overrideBundleName, entry.overrideAssetName, priority);
    }
  }
  loadPriority = priority;
}

}  // namespace SrpEngine::WebGL
