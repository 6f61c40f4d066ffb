// Restores the stripped meshes and textures of actor templates at run time.
// A registered description (RenderAttach) is loaded once per level of detail
// through the mesh and texture pools, shared by every request for it, put on
// the requesters' renderers, held by serial id and kept cached for a while
// after its last release. At most two sets build at a time, at most one of
// them at or below `lowPriority`.
//
// Every refused request answers once with false, so an actor never waits
// for an answer that will not come. Applying a set writes its textures onto
// the template materials (once per set, or again when the other level of
// detail wrote them since) and always onto the renderer's own clones, so
// actors that cloned their materials before the textures came are textured
// too, and never with the other level's textures.
//
// RendererVisibles keeps per renderer the reasons to keep it from drawing.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "assets/load_types.h"
#include "assets/attach/render_attach.h"
#include "assets/pools/typed_asset_pools.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/render/renderer.h"

namespace SrpEngine::WebGL {

// (serial id, ret, user data): ret true when the set is held under the
// serial id (or there is nothing to restore), false when the request failed.
using LoadRenderAttachCallback = std::function<void(std::uint64_t serialId, bool ret, const std::any& userData)>;

class RenderAttachPool final : public ActorPartDataAssetPools::IRenderAttachRegistry {
 public:
  struct AttachAsset;
  struct RenderAsset;
  struct LoadingAttachItem;

  // One mesh or texture of a render asset.
  template <class T>
  struct AssetEntry final : IPoolItem {
    Runtime::Ref<T> asset;
    std::uint64_t serialId = 0;
    bool loaded = false;
    std::string assetBundleName, assetName;
    RenderAsset* renderAsset = nullptr;
    void Clear() override {
      asset = nullptr;
      serialId = 0;
      loaded = false;
      assetBundleName.clear();
      assetName.clear();
      renderAsset = nullptr;
    }
  };
  using MeshAsset = AssetEntry<Runtime::Mesh>;
  using TextureAsset = AssetEntry<Runtime::Texture>;
  struct RenderAsset final : IPoolItem {
    // Per element of the item's materials: the material once textures went on it.
    std::vector<Runtime::Ref<Runtime::Material>> materialList;
    std::vector<MeshAsset*> meshAssetList;
    std::vector<TextureAsset*> textureAssetList;
    AttachAsset* attachAsset = nullptr;
    int loadingAssetCount = 0;
    void Clear() override;
  };
  struct AttachAsset final : IPoolItem {
    std::int32_t guidIndex = -1;
    int dictIndex = 0;
    std::vector<RenderAsset*> renderAssetList;  // null for skipped items
    int loadingRenderAssetCount = 0;
    LoadingAttachItem* loadingAttachItem = nullptr;
    bool anyAssetLoadFailure = false;
    std::unordered_set<std::uint64_t> refSet;
    CachedLinkedList<AttachAsset*>::Node* iterInWaitReleaseList = nullptr;
    float releaseTime = 0.0f;
    bool maySyncCallback = false;
    void Clear() override;
  };
  struct CallbackItem final : IPoolItem {
    std::uint64_t serialId = 0;
    std::vector<Runtime::Ref<Runtime::Renderer>> renderers;
    bool applyRenderAttach = false;
    std::uint8_t useMaterialIndex = 0;
    LoadRenderAttachCallback callback;
    std::any userData;
    LoadingAttachItem* loadingAttachItem = nullptr;
    void Clear() override;
  };
  struct LoadingAttachItem final : IPoolItem {
    std::int32_t guidIndex = -1;
    int dictIndex = 0;
    const RenderAttach* renderAttach = nullptr;
    AttachAsset* attachAsset = nullptr;
    LoadPriority priority = LoadPriority::Steal;
    CachedLinkedList<LoadingAttachItem*>* belongList = nullptr;
    CachedLinkedList<LoadingAttachItem*>::Node* belongListIter = nullptr;
    std::vector<CallbackItem*> callbacks;  // oldest first
    void Clear() override;
  };

  // The messages and give-back of one kind of answer.
  struct AnswerKind {
    const char* stale;
    const char* null;
    const char* wrongType;
    const char* entryName;
    void (*release)(const std::string& bundle, const std::string& asset);
  };

  static RenderAttachPool& Instance();

  void Initialize();
  void Update();
  void Shutdown();

  void RegisterRenderAttach(const RenderAttach* renderAttach);
  void UnRegisterRenderAttach(const RenderAttach* renderAttach);
  // The part-data pool's hook.
  void RegisterRenderAttach(ActorPartDataAsset& partData) override;
  void UnRegisterRenderAttach(ActorPartDataAsset& partData) override;

  void LoadRenderAttach(std::uint64_t serialId, bool useLOD, bool uiUse, std::uint8_t useMaterialIndex,
                        std::int32_t guidIndex, const std::vector<Runtime::Renderer*>* renderers,
                        bool applyRenderAttach, LoadPriority priority, LoadRenderAttachCallback callback,
                        std::any userData = {});
  void CancelRenderAttach(std::uint64_t serialId);
  void ReleaseRenderAttach(std::uint64_t serialId);
  bool TryApplyLoadedActorRenderAttach(const std::vector<Runtime::Renderer*>& renderers, std::int32_t guidIndex,
                                       std::uint64_t serialId, std::uint8_t useMaterialIndex,
                                       Runtime::Transform* rootBone);

  void SetMaxRenderAttachCacheTime(float time) { maxRenderAttachCacheTime = time; }
  void SetMaxReleaseAttachAssetCountPerFrame(int count) { maxReleaseAttachAssetCountPerFrame = count; }
  void SetMaxTotalLoadingCount(int count) { maxTotalLoadingCount = count; }
  void SetMaxLowPriorityLoadingCount(int count) { maxLowPriorityLoadingCount = count; }
  void SetLowLoadPriority(LoadPriority priority);

  int GetAssetAttachCount() const { return totalAttachAssetCount; }
  int GetWaitingLoadCount() const { return totalWaitLoadingCount; }
  int GetRenderAttachCount() const { return static_cast<int>(renderAttachs.size()); }

  // Sets made by a build and requests answered from the cache, this process.
  std::int64_t builtSetCount() const { return builtSetCount_; }
  std::int64_t reusedSetCount() const { return reusedSetCount_; }

  bool initialized = false;
  float maxRenderAttachCacheTime = 20.0f;
  int maxReleaseAttachAssetCountPerFrame = 1;
  int maxTotalLoadingCount = 2;
  int maxLowPriorityLoadingCount = 1;
  LoadPriority lowPriority = LoadPriority::High;
  int totalWaitLoadingCount = 0;
  int totalAttachAssetCount = 0;
  bool needCheckRenderAttach = true;

 private:
  RenderAttachPool();
  static constexpr int kPriorityCount = 16;
  using ItemList = CachedLinkedList<LoadingAttachItem*>;

  bool IsLowPriority(LoadPriority p) const { return static_cast<int>(p) <= static_cast<int>(lowPriority); }
  std::string GuidString(std::int32_t guidIndex) const;
  bool CheckRenderAttach(const RenderAttach& renderAttach);
  void Refuse(std::uint64_t serialId, const LoadRenderAttachCallback& callback, const std::any& userData);
  void StartItem(LoadingAttachItem* item, bool low);
  void RaisePriority(AttachAsset* set, LoadPriority priority);
  void CheckComplete(AttachAsset* set);
  void Ready(LoadingAttachItem* item, AttachAsset* set);
  void Unlink(LoadingAttachItem* item);
  void ReleaseAttachAsset(AttachAsset* set);
  void ApplyRenderAttach(const std::vector<Runtime::Renderer*>& renderers, const RenderAttach& renderAttach,
                         AttachAsset* set, std::uint8_t useMaterialIndex, Runtime::Transform* rootBone);
  template <class T>
  void OnAnswer(const AnswerKind& kind, std::unordered_map<std::uint64_t, AssetEntry<T>*>& pending,
                std::uint64_t serialId, const std::string& bundle, const std::string& asset,
                Runtime::Object* object, const std::any& userData);
  void PassOn(RenderAsset* renderAsset, bool ok);

  std::unordered_map<std::int32_t, const RenderAttach*> renderAttachs;
  std::array<ItemList, kPriorityCount> waitLoadingAttachItems;
  std::array<ItemList, 2> loadingAttachItems;
  std::unordered_map<std::uint64_t, CallbackItem*> loadingTaskDict;
  std::array<std::unordered_map<std::int32_t, LoadingAttachItem*>, 2> loadingAttachItemDicts;
  std::array<std::unordered_map<std::int32_t, AttachAsset*>, 2> cachedAttachAssetDicts;
  std::unordered_map<std::uint64_t, AttachAsset*> refAttachAssets;
  CachedLinkedList<AttachAsset*> waitReleaseAttachAssets;
  // Outstanding mesh and texture requests by serial id: an answer counts only
  // when its serial id is here with the entry it carries.
  std::unordered_map<std::uint64_t, MeshAsset*> pendingMeshes_;
  std::unordered_map<std::uint64_t, TextureAsset*> pendingTextures_;
  // The set whose textures a template material shows now.
  std::unordered_map<const Runtime::Material*, const AttachAsset*> materialWriters_;
  std::unordered_map<TextureType, int> textureShaderPropertyIDs;
  LoadAssetCallback loadMeshCallback, loadTextureCallback;
  std::int64_t builtSetCount_ = 0, reusedSetCount_ = 0;
};

// Per renderer, a mask of reasons to keep it from drawing; it draws only
// while no reason is set.
class RendererVisibles {
 public:
  enum class RenderingReason : std::int32_t { None = 0, Culling = 1, Anim = 2, Material = 3, Mesh = 4,
                                              DrawPart = 5, RenderAttach = 6 };
  static void SetForceRenderingOff(Runtime::Renderer* renderer, bool isForceRendererOff, RenderingReason reason);
  static void UnRegister(Runtime::Renderer* renderer);
  static void OnGameStop();
  static std::int32_t MaskOf(const Runtime::Renderer* renderer);
  static int TrackedCount() { return static_cast<int>(renderDic.size()); }
  static constexpr int kLeakWarningCount = 10000;

 private:
  static inline std::unordered_map<Runtime::InstanceId, std::int32_t> renderDic;
  static inline bool isWarmingLog = true;
};

}  // namespace SrpEngine::WebGL
