// The settings asset that loads an actor controller's real clips lazily.
// The controller ships with short placeholder clips; each entry says where
// the real clip of a placeholder is and how long it lasts. When a placeholder
// first becomes active its slot gets the most recently loaded real clip as
// an interim clip, the real clip is requested from the clip pool, and it
// takes the slot when it arrives (the setting then holds one clip-pool
// reference for it). Shared by every actor using the controller and counted
// by them: when the last one goes, every clip is given back, every pending
// request cancelled and every slot reset. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/load_types.h"
#include "core/object_pools.h"
#include "runtime/assets/animation_assets.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

class ActorAnimControllerSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(ActorAnimControllerSetting, Runtime::ScriptableObject)
 public:
  // One lazily loaded clip, stored in the asset.
  struct OverrideClipItem {
    Runtime::Ref<Runtime::AnimationClip> clip;  // the placeholder in the controller
    std::string overrideBundleName;
    std::string overrideAssetName;
    float length = 0.0f;  // seconds, the real clip's
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "clip", clip);
      Runtime::Visit(v, "overrideBundleName", overrideBundleName);
      Runtime::Visit(v, "overrideAssetName", overrideAssetName);
      Runtime::Visit(v, "length", length);
    }
  };

  enum class OverrideClipLoadState : std::int32_t { None = 0, Loading = 1, Loaded = 2 };

  // Load state of one entry, pooled; made at the entry's first activation.
  struct OverrideClipLoadItem final : IPoolItem {
    std::int32_t index = 0;
    OverrideClipLoadState loadState = OverrideClipLoadState::None;
    std::uint64_t loadingSerialId = 0;  // 0: no request pending
    Runtime::Ref<ActorAnimControllerSetting> setting;
    void Clear() override;
  };

  // The user data of a clip request: the entry by owner and index, so that
  // a late answer can never reach a recycled load item.
  struct LoadKey {
    Runtime::Ref<ActorAnimControllerSetting> setting;
    std::int32_t index = 0;
  };

  ActorAnimControllerSetting() = default;
  // Copies the stored fields only; the copy starts uninitialised.
  ActorAnimControllerSetting(const ActorAnimControllerSetting& other);
  ~ActorAnimControllerSetting() override;

  // Builds the run-time state if needed, then one more user.
  void IncRef();
  // One user less (never below 0: logged); the last one releases every clip.
  void DecRef();
  // Starts loading the real clip of a placeholder, once; the interim clip
  // takes its slot meanwhile. The answer may come inside this call.
  void TryActiveClip(const Runtime::AnimationClip* clip);
  // True when initialised and the placeholder's real clip is in its slot.
  bool IsActiveClip(const Runtime::AnimationClip* clip) const;
  // The first placeholder of that name, or null.
  Runtime::AnimationClip* GetActiveClipInName(std::string_view clipName) const;
  bool IsAllOVerrided() const {
    return overridedCount >= static_cast<std::int32_t>(overrideClipItems.size());
  }
  // True without entries or once an interim clip exists.
  bool IsHaveDefaultClip() const { return overrideClipItems.empty() || static_cast<bool>(defaultClip); }
  // The stored length of a placeholder, else the clip's own; 0 for null.
  float GetAnimationClipLength(const Runtime::AnimationClip* animationClip);
  // Raises pending requests when higher; stores the priority either way.
  void SetLoadPriority(LoadPriority priority);

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "sourceController", sourceController);
    Runtime::Visit(v, "overrideClipItems", overrideClipItems);
  }

  // Stored in the asset.
  Runtime::Ref<Runtime::AnimatorOverrideController> sourceController;
  std::vector<OverrideClipItem> overrideClipItems;

  // Run-time state.
  bool isInitialized = false;
  std::int32_t refCount = 0;
  std::int32_t overridedCount = 0;
  Runtime::Ref<Runtime::AnimationClip> defaultClip;          // the latest real clip: the interim clip
  std::vector<OverrideClipLoadItem*> overrideClipLoadItems;  // owned; null until first activated
  std::unordered_map<Runtime::InstanceId, std::int32_t> clipIndexDic;  // placeholder -> entry
  LoadPriority loadPriority = LoadPriority::ActorAnimationClip;

 protected:
  // A setting that goes away first gives back what it holds.
  void OnObjectDestroy() override;

 private:
  static const LoadAssetCallback& LoadAnimationClipCallback();
  void BuildState();
  // -1 when the clip is no placeholder of this setting.
  std::int32_t IndexOf(const Runtime::AnimationClip* clip) const;
  void OnClipArrived(OverrideClipLoadItem& item, Runtime::AnimationClip* clip);
  void ReleaseAllClips();
  void ReturnLoadItems();
};

}  // namespace SrpEngine::WebGL
