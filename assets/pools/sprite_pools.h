// The two pools UI images take their sprites from. SpritePools loads each
// sprite as an asset of its own and keeps released icon sprites in a bounded
// cache; SpriteAtlasPools loads one atlas per bundle ("images_atlas.spriteatlas")
// and hands out its sprites by name, counting the atlas textures into the
// graphics-memory figure until the generic pool unloads the atlas. Both merge
// concurrent requests into one pool request, count references per serial id
// and give their pool reference back one step after the count reached zero.
// A new load for a "uis/" bundle goes at UIRenderSync (13).
//
// Every request is answered once (null on failure), unless cancelled first;
// a duplicate serial id is refused with an error line and answered with null.
// Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "assets/load_types.h"
#include "assets/pools/string_keys.h"
#include "assets/pools/webgl_asset_pools.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "runtime/assets/sprite.h"

namespace SrpEngine::WebGL {

class ISpritePools {
 public:
  virtual ~ISpritePools() = default;
  virtual void LoadSprite(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                          LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                          std::any userData = {}) = 0;
  virtual void CancleLoadSprite(std::uint64_t serialId) = 0;
  virtual void ReleaseSprite(std::uint64_t serialId) = 0;
};

struct SpriteCallbackInfo {
  std::uint64_t serialId = 0;
  std::string spriteName;  // atlas requests only
  LoadAssetCallback callback;
  std::any userData;
};

class SpritePools final : public ISpritePools {
 public:
  struct PoolSpriteItem final : IPoolItem {
    std::string bundleName;
    std::string assetName;
    Runtime::Ref<Runtime::Sprite> sprite;
    std::int32_t refCount = 0;
    bool needCache = false;  // an icon: waits in the cache list when unreferenced
    CachedLinkedList<PoolSpriteItem*>::Node* linkListIter = nullptr;
    void Clear() override;
  };
  struct LoadingSpriteItem final : IPoolItem {
    std::string bundleName;
    std::string assetName;
    LoadPriority loadPriority = LoadPriority::Normal;
    std::deque<SpriteCallbackInfo> callbackList;
    std::uint64_t loadingSerialId = 0;
    void Clear() override;
  };

  static SpritePools& Instance();
  void Initialize();
  void Update();
  void OnGameStop();

  void LoadSprite(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                  LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                  std::any userData = {}) override;
  void CancleLoadSprite(std::uint64_t serialId) override;
  void ReleaseSprite(std::uint64_t serialId) override;

  std::int32_t GetSpriteCount() const { return pools.assetCount; }
  std::int64_t GetTextureSize() const { return pools.assetSize; }
  std::int64_t GetTotalLoadTextureSize() const { return pools.totalLoadAssetSize; }
  // -1 until the base resources are there; then iconCacheCount x4, x2, x1 by memory class.
  std::int32_t MaxCachedSpriteCount();
  bool IsIconBundle(std::string_view bundleName);
  int CachedSpriteCount() const { return cachedPoolSpriteItems.Count(); }
  int WaitReleaseCount() const { return waitReleasePoolSpriteItems.Count(); }
  const PoolSpriteItem* FindPooled(std::string_view bundleName, std::string_view assetName) const;

  WebGLAssetPools pools;

 private:
  SpritePools() = default;
  void OnLoadCachedSpriteCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                  const std::string& assetName, Runtime::Sprite* sprite);
  void Unlist(PoolSpriteItem* record);
  void GiveBack(PoolSpriteItem* record);

  StringMap<StringMap<LoadingSpriteItem*>> loadingSpriteItems;
  std::unordered_map<std::uint64_t, LoadingSpriteItem*> loadingSprites;
  StringMap<StringMap<PoolSpriteItem*>> poolSpriteItems;
  std::unordered_map<std::uint64_t, PoolSpriteItem*> refPoolSpriteItems;
  CachedLinkedList<PoolSpriteItem*> waitReleasePoolSpriteItems;
  CachedLinkedList<PoolSpriteItem*> cachedPoolSpriteItems;
  std::string cachedSpritePathMatch;
  bool pathMatchTaken_ = false;
  std::int32_t maxCachedSpriteCount = -1;
  LoadAssetCallback loadCachedSpriteCallback;
};

class SpriteAtlasPools final : public ISpritePools, public WebGLAssetPools::IAssetPool {
 public:
  struct PoolAtlasItem final : IPoolItem {
    std::string bundleName;
    Runtime::Ref<Runtime::SpriteAtlas> atlas;
    StringMap<Runtime::Ref<Runtime::Sprite>> sprites;
    StringSet errorSprite;
    std::int32_t refCount = 0;
    CachedLinkedList<PoolAtlasItem*>::Node* waitReleaseIter = nullptr;
    void Clear() override;
  };
  struct LoadingAtlasItem final : IPoolItem {
    std::string bundleName;
    LoadPriority loadPriority = LoadPriority::Normal;
    std::deque<SpriteCallbackInfo> callbackList;
    std::uint64_t loadingSerialId = 0;
    void Clear() override;
  };
  struct AtlasTextures {
    std::unordered_set<const Runtime::Texture*> textures;
    std::vector<Runtime::Ref<Runtime::Texture>> handles;
    std::int32_t textureMemSize = 0;
  };

  static SpriteAtlasPools& Instance();
  void Initialize();
  void Update();
  void OnGameStop();

  void LoadSprite(std::uint64_t serialId, std::string_view bundleName, std::string_view spriteName,
                  LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                  std::any userData = {}) override;
  void CancleLoadSprite(std::uint64_t serialId) override;
  void ReleaseSprite(std::uint64_t serialId) override;

  std::int64_t GetTotalLoadTextureSize() const { return totalLoadAssetSize; }
  std::int32_t GetSpriteAtlasCount() const { return atlasCount; }
  std::int32_t GetSpriteAtlasMemSize() const { return atlasMemSize; }
  const PoolAtlasItem* FindPooled(std::string_view bundleName) const;

  void OnLoadAsset(const std::string&, const std::string&, Runtime::AssetBundle*, Runtime::Object*) override {}
  void OnUnloadAsset(const std::string& bundleName, const std::string& assetName, Runtime::Object* asset) override;

  static constexpr const char* imageAtlasName = "images_atlas.spriteatlas";
  WebGLAssetPools pools;

 private:
  SpriteAtlasPools() = default;
  Runtime::Sprite* GetSpriteFromAtlas(PoolAtlasItem* record, std::uint64_t serialId, const std::string& spriteName);
  void AddSpriteAtlasTexture(const std::string& bundleName, Runtime::Texture* texture);
  void OnLoadAtlasCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                           Runtime::SpriteAtlas* atlas);

  StringMap<LoadingAtlasItem*> loadingAtlasItems;
  std::unordered_map<std::uint64_t, LoadingAtlasItem*> loadingSprites;
  StringMap<PoolAtlasItem*> poolAtlasItems;
  std::unordered_map<std::uint64_t, PoolAtlasItem*> refPoolAtlasItems;
  StringMap<AtlasTextures> atlasTexturesDic;
  CachedLinkedList<PoolAtlasItem*> waitReleasePoolAtlasItems;
  std::int32_t atlasCount = 0;
  std::int32_t atlasMemSize = 0;
  // Bytes ever counted; 64-bit so that a long run cannot overflow it.
  std::int64_t totalLoadAssetSize = 0;
  LoadAssetCallback loadAtlasCallback;
};

}  // namespace SrpEngine::WebGL
