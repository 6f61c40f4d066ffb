/*
 * Hands out sprites by serial id from two pools, one that loads each sprite as its own asset and
 * one that loads a whole atlas per bundle and picks sprites from it by name. In both, requests for
 * the same asset share one loading item and one load; the answer moves them to a pooled record
 * that counts the serial ids using it. A release only puts an unused record on a list, and Update
 * later gives the asset back to the generic pool underneath. A pooled record stands for one
 * reference in that pool, however many requests it serves. Loading items and pooled records are
 * recycled through the object pools.
 */
#include "assets/pools/sprite_pools.h"

#include "assets/pools/pool_records.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/webgl_memory.h"
#include "runtime/assets/resources.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

using Runtime::Debug;
using Runtime::LogType;
using Runtime::Object;
using Runtime::Sprite;
using Runtime::SpriteAtlas;

namespace {

constexpr std::string_view kUiPrefix = "uis/";

// Used for the request that starts a load: "uis/shop" asked at Normal starts at UIRenderSync,
// while "actors/a" keeps the priority asked for. Requests that join later are compared with the
// value stored here.
LoadPriority FirstLoadPriority(std::string_view bundleName, LoadPriority asked) {
  return bundleName.starts_with(kUiPrefix) ? LoadPriority::UIRenderSync : asked;
}

void Answer(const SpriteCallbackInfo& info, const std::string& bundleName, const std::string& name, Object* sprite) {
  if (info.callback) info.callback(info.serialId, bundleName, name, sprite, info.userData);
}

// A serial id keys both the loading and the reference map, so taking it twice would overwrite the
// first request's entry and lose track of its reference. The second request is answered with null
// and the first is left alone. The callback is called unchecked, so callers must have ruled out an
// empty one.
bool Refused(bool duplicate, std::string_view pool, std::uint64_t serialId, const std::string& bundleName,
             const std::string& name, const LoadAssetCallback& callback, const std::any& userData) {
  if (!duplicate) return false;
  Debug::LogFormat(LogType::Error, "[{0}]LoadSprite serial id is in use already {1}, {2}, {3}", pool, bundleName,
                   name, serialId);
  callback(serialId, bundleName, name, nullptr, userData);
  return true;
}

}  // namespace

// ---- SpritePools ----

void SpritePools::PoolSpriteItem::Clear() {
  // The record is reused for another asset, so no field may carry over. A leftover linkListIter,
  // for instance, would make Unlist remove a node that does not belong to the new use.
  bundleName.clear();
  assetName.clear();
  sprite = nullptr;
  refCount = 0;
  needCache = false;
  linkListIter = nullptr;
}

void SpritePools::LoadingSpriteItem::Clear() {
  bundleName.clear();
  assetName.clear();
  loadPriority = LoadPriority::Normal;
  // Also drops the callbacks and user data of requests still waiting, without calling them.
  callbackList.clear();
  loadingSerialId = 0;
}

SpritePools& SpritePools::Instance() {
  // Allocated once and not deleted here, so the pool is not torn down by static destruction at
  // exit.
  static SpritePools* const instance = new SpritePools();
  return *instance;
}

void SpritePools::Initialize() {
  WebGLAssetPools::Setting setting;
  setting.loadRequester = LoadRequester::SpritePool;
  pools.Initialize(Sprite::StaticType(), setting);
}

// How many unused icon sprites may stay loaded. A negative maxCachedSpriteCount means not computed
// yet; after that the stored value is returned even if the settings change. With iconCacheCount 50
// the result is 200 on Big memory, 100 on Normal and 50 otherwise.
std::int32_t SpritePools::MaxCachedSpriteCount() {
  if (maxCachedSpriteCount >= 0) return maxCachedSpriteCount;
  const WebGLBaseRes* baseRes = WebGLBundleCache::baseRes.get();
  if (!baseRes) return 0;  // not stored: computed again once the setting is there
  const int factor = WebGLMemory::memoryCapacity == WebGLMemory::MemoryCapacity::Big      ? 4
                     : WebGLMemory::memoryCapacity == WebGLMemory::MemoryCapacity::Normal ? 2
                                                                                          : 1;
  maxCachedSpriteCount = baseRes->iconCacheCount * factor;
  return maxCachedSpriteCount;
}

// Decides whether a bundle's sprites are kept after their last release. The prefix is taken from
// the settings once; until they exist a built-in one stands in and the settings are tried again on
// the next call. A cache size of 0 or an empty prefix means no bundle counts as an icon bundle;
// without the second check an empty prefix would match every bundle.
bool SpritePools::IsIconBundle(std::string_view bundleName) {
  if (!pathMatchTaken_) {
    if (const WebGLBaseRes* baseRes = WebGLBundleCache::baseRes.get()) {
      cachedSpritePathMatch = baseRes->iconDir;
      pathMatchTaken_ = true;
    } else {
      cachedSpritePathMatch = "uis/uires/res/k9ve/item_";
    }
  }
  return MaxCachedSpriteCount() > 0 && !cachedSpritePathMatch.empty() &&
         bundleName.starts_with(cachedSpritePathMatch);
}

// Only looks: it takes no reference, so the record may go in a later Update.
const SpritePools::PoolSpriteItem* SpritePools::FindPooled(std::string_view bundleName,
                                                           std::string_view assetName) const {
  return FindNested(poolSpriteItems, bundleName, assetName);
}

// Takes a record off the list it waits on, if it is on one. needCache picks the list here just as
// in ReleaseSprite, so it must not change while the record is listed, or the node would be removed
// from the wrong list.
void SpritePools::Unlist(PoolSpriteItem* record) {
  if (!record->linkListIter) return;
  (record->needCache ? cachedPoolSpriteItems : waitReleasePoolSpriteItems).Remove(record->linkListIter);
  record->linkListIter = nullptr;
}

// Has three ways to an answer: a live pooled sprite is returned at once, a load already under way
// gets one more waiting request, and otherwise a new load starts. The callback can therefore run
// before this method returns.
void SpritePools::LoadSprite(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                             LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                             std::any userData) {
  const std::string bundle(bundleName);
  const std::string asset(assetName);
  if (!callback) {
    Debug::LogFormat(LogType::Error, "[SpritePools]LoadSprite callback can not be null {0}, {1}", bundle, asset);
    return;
  }
  if (Refused(loadingSprites.contains(serialId) || refPoolSpriteItems.contains(serialId), "SpritePools", serialId,
              bundle, asset, callback, userData))
    return;
  if (PoolSpriteItem* record = FindNested(poolSpriteItems, bundle, asset)) {
    if (record->sprite && !record->sprite->IsDestroyPending()) {
      // The reference is booked and the record unlisted before the callback runs, so the callback
      // may itself call ReleaseSprite with this id.
      refPoolSpriteItems[serialId] = record;
      ++record->refCount;
      Unlist(record);
      callback(serialId, bundle, asset, record->sprite.Get(), userData);
      return;
    }
    // The dead sprite's record stays in the map; the code goes on to load, and
    // OnLoadCachedSpriteCallback puts the new sprite into that same record.
    Debug::LogFormat(LogType::Error, "[SpritePools]LoadSprite pooled sprite is null, maybe be destroyed by outside {0}, {1}",
                     bundle, asset);
  }
  if (LoadingSpriteItem* item = FindNested(loadingSpriteItems, bundle, asset)) {
    // The sprite name stays empty in the request, since the item already holds the one asset name
    // that all its requests share.
    item->callbackList.push_back({serialId, {}, std::move(callback), std::move(userData)});
    loadingSprites[serialId] = item;
    // The shared load is only ever raised, so a low-priority request cannot slow down those
    // already waiting.
    if (static_cast<int>(loadPriority) > static_cast<int>(item->loadPriority)) {
      item->loadPriority = loadPriority;
      pools.TryChangeLoadPriority(bundle, asset, loadPriority);
    }
    return;
  }
  LoadingSpriteItem* item = TakeRecord<LoadingSpriteItem>();
  item->bundleName = bundle;
  item->assetName = asset;
  item->loadPriority = FirstLoadPriority(bundle, loadPriority);
  item->callbackList.push_back({serialId, {}, std::move(callback), std::move(userData)});
  // The item is entered in both maps and given its loading id before LoadAsset is called, so that
  // an answer arriving from inside that call would still find it and match its id.
  loadingSprites[serialId] = item;
  loadingSpriteItems[bundle][asset] = item;
  item->loadingSerialId = WebGLRes::ApplyForSerialId();
  // Built once and shared by all loads: it captures nothing and reaches the pool through
  // Instance(). It turns the loaded object into a Sprite or null. An object of another kind is
  // released here, because no record will hold it, and the requests are then answered with null.
  if (!loadCachedSpriteCallback) {
    loadCachedSpriteCallback = [](std::uint64_t id, const std::string& b, const std::string& a, Object* object,
                                  const std::any&) {
      SpritePools& self = Instance();
      Sprite* sprite = nullptr;
      if (object && !object->IsA<Sprite>()) {
        Debug::LogFormat(LogType::Error, "[SpritePools]StaticLoadCachedSpriteCallback asset is not sprite {0}, {1}, {2}",
                         b, a, object->name());
        self.pools.ReleaseAsset(b, a);
      } else if (!object) {
        Debug::LogFormat(LogType::Error, "[SpritePools]StaticLoadCachedSpriteCallback callback asset is null {0}, {1}",
                         b, a);
      } else {
        sprite = static_cast<Sprite*>(object);
      }
      self.OnLoadCachedSpriteCallback(id, b, a, sprite);
    };
  }
  pools.LoadAsset(item->loadingSerialId, bundle, asset, item->loadPriority, isRetryDownloadAgain,
                  loadCachedSpriteCallback);
}

// Ends a load: finds the waiting item, stores the sprite in a pooled record and answers the
// requests in the order they came. A null sprite creates no record, and each request then gets
// null.
void SpritePools::OnLoadCachedSpriteCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                             const std::string& assetName, Sprite* sprite) {
  LoadingSpriteItem* item = FindNested(loadingSpriteItems, bundleName, assetName);
  if (!item) {
    Debug::LogFormat(LogType::Error, "[SpritePools]OnLoadCachedSpriteCallback, can not find loading sprite item {0}, {1}",
                     bundleName, assetName);
    // No item will take over this reference, so it is given back here.
    if (sprite) pools.ReleaseAsset(bundleName, assetName);
    return;
  }
  // A sprite can be cancelled and asked for again before the first answer comes. If the item now
  // waits for load 9 and the answer is for load 7, that answer is dropped and the item goes on
  // waiting.
  if (item->loadingSerialId != loadingSerialId) {
    Debug::LogFormat(LogType::Error,
                     "[SpritePools]OnLoadCachedSpriteCallback, loading serial id is not matched {0}, {1}, {2}, {3}",
                     bundleName, assetName, item->loadingSerialId, loadingSerialId);
    if (sprite) pools.ReleaseAsset(bundleName, assetName);
    return;
  }
  // Zero marks the item as being answered. If a callback cancels the last request still waiting,
  // CancleLoadSprite sees the zero and leaves the item alone, so the loop below can go on using
  // it.
  item->loadingSerialId = 0;
  EraseNested(loadingSpriteItems, bundleName, assetName, item);
  // Nobody waits any more, so the sprite goes straight back and no record is made.
  if (item->callbackList.empty() && sprite) {
    pools.ReleaseAsset(bundleName, assetName);
    sprite = nullptr;
  }
  PoolSpriteItem* record = nullptr;
  if (sprite) {
    record = FindNested(poolSpriteItems, bundleName, assetName);
    if (!record) {
      record = TakeRecord<PoolSpriteItem>();
      record->bundleName = bundleName;
      record->assetName = assetName;
      // Fixed when the record is made, so the choice of list stays the same for the record's whole
      // use.
      record->needCache = IsIconBundle(bundleName);
      poolSpriteItems[bundleName][assetName] = record;
    }
    // A record holds one reference in the generic pool. If it already has a live sprite, the
    // reference that came with this answer is surplus and is released.
    if (record->sprite && !record->sprite->IsDestroyPending()) {
      Debug::LogFormat(LogType::Error, "[SpritePools]OnLoadCachedSpriteCallback, sprite had existed in pool sprite item {0}, {1}",
                       bundleName, assetName);
      pools.ReleaseAsset(bundleName, assetName);
    } else {
      record->sprite = sprite;
    }
  }
  // Each request is moved out and popped before its callback runs, so the callback may cancel
  // others in the list. Its reference is booked first, so it may also release its own sprite.
  // Three waiting requests leave refCount at 3, and it takes three ReleaseSprite calls to bring it
  // back to 0.
  while (!item->callbackList.empty()) {
    SpriteCallbackInfo info = std::move(item->callbackList.front());
    item->callbackList.pop_front();
    loadingSprites.erase(info.serialId);
    if (record) {
      refPoolSpriteItems[info.serialId] = record;
      ++record->refCount;
      Unlist(record);
    }
    Answer(info, bundleName, assetName, record ? record->sprite.Get() : nullptr);
  }
  GiveRecord(item);
}

// Gives up the reference held under this id. The entry is erased, so a second call with the same
// id does nothing, as does an id still loading or never answered with a sprite. The sprite itself
// stays loaded until an Update gives it back, and a new request before then takes the record off
// its list again.
void SpritePools::ReleaseSprite(std::uint64_t serialId) {
  auto it = refPoolSpriteItems.find(serialId);
  if (it == refPoolSpriteItems.end()) return;
  PoolSpriteItem* record = it->second;
  refPoolSpriteItems.erase(it);
  if (--record->refCount == 0) {
    // Added at the end, so the front of the list is the record that has been unused longest.
    record->linkListIter = (record->needCache ? cachedPoolSpriteItems : waitReleasePoolSpriteItems).AddLast(record);
  } else if (record->refCount < 0) {
    Debug::LogFormat(LogType::Error, "[SpritePools]ReleaseSprite ref count less than zero, {0}, {1}",
                     record->bundleName, record->assetName);
  }
}

// Withdraws a request that is still waiting, without calling its callback. An id already answered
// is not in loadingSprites and needs ReleaseSprite instead. With requests A and B on one load,
// cancelling A leaves the load running for B; cancelling B as well stops it.
void SpritePools::CancleLoadSprite(std::uint64_t serialId) {
  auto it = loadingSprites.find(serialId);
  if (it == loadingSprites.end()) return;
  LoadingSpriteItem* item = it->second;
  loadingSprites.erase(it);
  EraseFirstRequest(item->callbackList, serialId);
  if (!item->callbackList.empty() || item->loadingSerialId == 0) return;
  EraseNested(loadingSpriteItems, item->bundleName, item->assetName, item);
  // Copied first, because giving the item back clears it.
  const std::uint64_t loadingSerialId = item->loadingSerialId;
  GiveRecord(item);
  pools.CancleLoadAsset(loadingSerialId);
}

// Removes an unused record and returns its reference to the generic pool. The map entry must go
// while the record still has its names, and the names are moved out before GiveRecord clears them,
// since ReleaseAsset needs them last.
void SpritePools::GiveBack(PoolSpriteItem* record) {
  Unlist(record);
  EraseNested(poolSpriteItems, record->bundleName, record->assetName, record);
  const std::string bundleName = std::move(record->bundleName);
  const std::string assetName = std::move(record->assetName);
  GiveRecord(record);
  pools.ReleaseAsset(bundleName, assetName);
}

// Gives back all unused sprites outside the icon bundles, then the longest unused icons above the
// limit: with a limit of 50 and 53 unused icons, the first three go. GiveBack takes each record
// off its list, which is what ends the loops.
void SpritePools::Update() {
  pools.Update();
  while (auto* node = waitReleasePoolSpriteItems.First()) GiveBack(node->Value());
  const int keep = MaxCachedSpriteCount();
  while (cachedPoolSpriteItems.Count() > keep) GiveBack(cachedPoolSpriteItems.First()->Value());
}

// Drops all requests and references without calling any callback. The lists and the reference map
// hold plain pointers to records, so they are emptied before the records go back. Loads are
// cancelled and sprites released before the generic pool is destroyed.
void SpritePools::OnGameStop() {
  loadingSprites.clear();
  for (auto& [bundle, dic] : loadingSpriteItems) {
    for (auto& [asset, item] : dic) {
      if (item->loadingSerialId != 0) pools.CancleLoadAsset(item->loadingSerialId);
      GiveRecord(item);
    }
  }
  loadingSpriteItems.clear();
  waitReleasePoolSpriteItems.Clear();
  cachedPoolSpriteItems.Clear();
  refPoolSpriteItems.clear();
  for (auto& [bundle, dic] : poolSpriteItems) {
    for (auto& [asset, record] : dic) {
      // One release per record, whatever its refCount, because the record holds a single reference
      // in the generic pool.
      pools.ReleaseAsset(record->bundleName, record->assetName);
      GiveRecord(record);
    }
  }
  poolSpriteItems.clear();
  pools.Destroy();
}

// ---- SpriteAtlasPools ----

void SpriteAtlasPools::PoolAtlasItem::Clear() {
  bundleName.clear();
  atlas = nullptr;
  sprites.clear();
  // Names left here would silence the missing-sprite error for the next atlas that uses this
  // record.
  errorSprite.clear();
  refCount = 0;
  waitReleaseIter = nullptr;
}

void SpriteAtlasPools::LoadingAtlasItem::Clear() {
  bundleName.clear();
  loadPriority = LoadPriority::Normal;
  callbackList.clear();
  loadingSerialId = 0;
}

SpriteAtlasPools& SpriteAtlasPools::Instance() {
  static SpriteAtlasPools* const instance = new SpriteAtlasPools();
  return *instance;
}

void SpriteAtlasPools::Initialize() {
  WebGLAssetPools::Setting setting;
  setting.loadRequester = LoadRequester::SpriteAtlasPool;
  // Makes this object the generic pool's hook, through which OnUnloadAsset learns that an atlas
  // goes and its textures must follow.
  setting.assetPool = this;
  pools.Initialize(SpriteAtlas::StaticType(), setting);
}

const SpriteAtlasPools::PoolAtlasItem* SpriteAtlasPools::FindPooled(std::string_view bundleName) const {
  auto it = poolAtlasItems.find(bundleName);
  return it == poolAtlasItems.end() ? nullptr : it->second;
}

// Works like SpritePools::LoadSprite, but items and records are keyed by bundle alone, as each
// bundle is loaded for one atlas asset, imageAtlasName. Requests for different sprites of a bundle
// therefore share a load.
void SpriteAtlasPools::LoadSprite(std::uint64_t serialId, std::string_view bundleName, std::string_view spriteName,
                                  LoadPriority loadPriority, bool isRetryDownloadAgain, LoadAssetCallback callback,
                                  std::any userData) {
  const std::string bundle(bundleName);
  const std::string name(spriteName);
  if (!callback) {
    Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]LoadSprite callback can not be null {0}, {1}", bundle, name);
    return;
  }
  if (Refused(loadingSprites.contains(serialId) || refPoolAtlasItems.contains(serialId), "SpriteAtlasPools",
              serialId, bundle, name, callback, userData))
    return;
  if (auto it = poolAtlasItems.find(bundle); it != poolAtlasItems.end()) {
    PoolAtlasItem* record = it->second;
    if (record->atlas && !record->atlas->IsDestroyPending()) {
      // May be null when the atlas has no such sprite; then no reference is taken and the id needs
      // no release.
      Sprite* sprite = GetSpriteFromAtlas(record, serialId, name);
      callback(serialId, bundle, name, sprite, userData);
      return;
    }
    Debug::LogFormat(LogType::Error,
                     "[SpriteAtlasPools]LoadSprite pooled atlas is null, maybe be destroyed by outside {0}, {1}", bundle,
                     name);
  }
  if (auto it = loadingAtlasItems.find(bundle); it != loadingAtlasItems.end()) {
    LoadingAtlasItem* item = it->second;
    if (static_cast<int>(loadPriority) > static_cast<int>(item->loadPriority)) {
      item->loadPriority = loadPriority;
      pools.TryChangeLoadPriority(bundle, imageAtlasName, loadPriority);
    }
    // Each request keeps its own sprite name, since those waiting on one atlas may want different
    // sprites.
    item->callbackList.push_back({serialId, name, std::move(callback), std::move(userData)});
    loadingSprites[serialId] = item;
    return;
  }
  LoadingAtlasItem* item = TakeRecord<LoadingAtlasItem>();
  item->bundleName = bundle;
  item->loadPriority = FirstLoadPriority(bundle, loadPriority);
  item->callbackList.push_back({serialId, name, std::move(callback), std::move(userData)});
  loadingSprites[serialId] = item;
  loadingAtlasItems[bundle] = item;
  item->loadingSerialId = WebGLRes::ApplyForSerialId();
  if (!loadAtlasCallback) {
    // Captures nothing and serves every atlas load. An object that is not an atlas is released
    // here and passed on as null, so that the waiting requests still get an answer.
    loadAtlasCallback = [](std::uint64_t id, const std::string& b, const std::string& a, Object* object,
                           const std::any&) {
      SpriteAtlasPools& self = Instance();
      SpriteAtlas* atlas = nullptr;
      if (object && !object->IsA<SpriteAtlas>()) {
        Debug::LogFormat(LogType::Error,
                         "[SpriteAtlasPools]StaticLoadCachedSpriteCallback callback asset is not sprite atlas {0}, {1}, {2}",
                         b, a, object->name());
        self.pools.ReleaseAsset(b, a);
      } else if (!object) {
        Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]StaticLoadCachedSpriteCallback callback asset is null {0}, {1}",
                         b, a);
      } else {
        atlas = static_cast<SpriteAtlas*>(object);
      }
      self.OnLoadAtlasCallback(id, b, atlas);
    };
  }
  pools.LoadAsset(item->loadingSerialId, bundle, imageAtlasName, item->loadPriority, isRetryDownloadAgain,
                  loadAtlasCallback);
}

// Finds a sprite by name, first among those already taken from the atlas, then in the atlas
// itself, and books one reference on the whole atlas for serialId. The record's atlas must be
// alive, which the callers see to before calling.
Sprite* SpriteAtlasPools::GetSpriteFromAtlas(PoolAtlasItem* record, std::uint64_t serialId,
                                             const std::string& spriteName) {
  Sprite* sprite = nullptr;
  if (auto it = record->sprites.find(spriteName); it != record->sprites.end()) {
    if (it->second && !it->second->IsDestroyPending()) {
      sprite = it->second.Get();
    } else {
      Debug::LogFormat(LogType::Error,
                       "[SpriteAtlasPools]GetSpriteFromAtlas pooled sprite is null, maybe be destroyed by outside {0}, {1}",
                       record->bundleName, spriteName);
      record->sprites.erase(it);
    }
  }
  if (!sprite) {
    sprite = record->atlas->GetSprite(spriteName);
    if (!sprite) {
      // insert reports true only for a new name, so a missing sprite is logged once per record
      // however often it is asked for.
      if (record->errorSprite.insert(spriteName).second) {
        Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]GetSpriteFromAtlas sprite not exists in atlas, {0} {1}",
                         record->bundleName, spriteName);
      }
      return nullptr;
    }
    record->sprites[spriteName] = sprite;
    AddSpriteAtlasTexture(record->bundleName, sprite->texture());
  }
  refPoolAtlasItems[serialId] = record;
  ++record->refCount;
  // The atlas may have been waiting for release with no users; it is in use again and must leave
  // the list before the next Update.
  if (record->waitReleaseIter) {
    waitReleasePoolAtlasItems.Remove(record->waitReleaseIter);
    record->waitReleaseIter = nullptr;
  }
  return sprite;
}

// Books the memory of a texture the first time a sprite of the bundle uses it. Ten sprites spread
// over two textures add 2 to atlasCount, which counts textures and not atlases. The size is also
// kept per bundle, so that OnUnloadAsset can take off exactly what was added.
void SpriteAtlasPools::AddSpriteAtlasTexture(const std::string& bundleName, Runtime::Texture* texture) {
  if (!texture) return;
  AtlasTextures& entry = atlasTexturesDic[bundleName];
  if (!entry.textures.insert(texture).second) return;
  entry.handles.emplace_back(texture);
  const std::int32_t size = WebGLMemory::CalcAssetMemSize(texture, false);
  ++atlasCount;
  entry.textureMemSize += size;
  atlasMemSize += size;
  totalLoadAssetSize += size;
  WebGLMemory::graphicMem += size;
}

void SpriteAtlasPools::OnLoadAtlasCallback(std::uint64_t loadingSerialId, const std::string& bundleName,
                                           SpriteAtlas* atlas) {
  auto found = loadingAtlasItems.find(bundleName);
  if (found == loadingAtlasItems.end()) {
    Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]OnLoadAtlasCallback, can not find loading atlas item {0}, {1}",
                     bundleName, imageAtlasName);
    if (atlas) pools.ReleaseAsset(bundleName, imageAtlasName);
    return;
  }
  LoadingAtlasItem* item = found->second;
  // An answer to an earlier, cancelled load of the same bundle must not complete the present item,
  // so only its reference is given back.
  if (item->loadingSerialId != loadingSerialId) {
    Debug::LogFormat(LogType::Error,
                     "[SpriteAtlasPools]OnLoadAtlasCallback, loading serial id is not matched {0}, {1}, {2}, {3}",
                     bundleName, imageAtlasName, item->loadingSerialId, loadingSerialId);
    if (atlas) pools.ReleaseAsset(bundleName, imageAtlasName);
    return;
  }
  // As in the sprite pool, zero keeps a cancel made from a callback from recycling the item while
  // it is being answered.
  item->loadingSerialId = 0;
  loadingAtlasItems.erase(found);
  if (item->callbackList.empty() && atlas) {
    pools.ReleaseAsset(bundleName, imageAtlasName);
    atlas = nullptr;
  }
  PoolAtlasItem* record = nullptr;
  if (atlas) {
    // A reference to the map's own slot: a bundle not pooled yet yields null here, and the new
    // record is stored in the map through it.
    PoolAtlasItem*& slot = poolAtlasItems[bundleName];
    if (!slot) {
      slot = TakeRecord<PoolAtlasItem>();
      slot->bundleName = bundleName;
    }
    record = slot;
    if (record->atlas && !record->atlas->IsDestroyPending()) {
      Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]OnLoadAtlasCallback, atlas had existed in pool atlas item {0}, {1}",
                       bundleName, imageAtlasName);
      pools.ReleaseAsset(bundleName, imageAtlasName);
    } else {
      record->atlas = atlas;
    }
  }
  while (!item->callbackList.empty()) {
    SpriteCallbackInfo info = std::move(item->callbackList.front());
    item->callbackList.pop_front();
    loadingSprites.erase(info.serialId);
    // The reference is booked inside GetSpriteFromAtlas and only when a sprite is found, so an
    // atlas can come out of this loop with no users.
    Sprite* sprite = record ? GetSpriteFromAtlas(record, info.serialId, info.spriteName) : nullptr;
    Answer(info, bundleName, info.spriteName, sprite);
  }
  // An atlas none of whose requests got a sprite goes back at the next step.
  if (record && record->refCount == 0 && !record->waitReleaseIter)
    record->waitReleaseIter = waitReleasePoolAtlasItems.AddLast(record);
  GiveRecord(item);
}

// References count per atlas, not per sprite: with two sprites of one bundle in use, the atlas is
// listed for release only when both ids are given up.
void SpriteAtlasPools::ReleaseSprite(std::uint64_t serialId) {
  auto it = refPoolAtlasItems.find(serialId);
  if (it == refPoolAtlasItems.end()) return;
  PoolAtlasItem* record = it->second;
  refPoolAtlasItems.erase(it);
  if (--record->refCount == 0) {
    record->waitReleaseIter = waitReleasePoolAtlasItems.AddLast(record);
  } else if (record->refCount < 0) {
    Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]ReleaseSprite ref count less than zero, {0}", record->bundleName);
  }
}

// Stops the atlas load only when no request for any sprite of the bundle is left; requests for
// other names keep it going.
void SpriteAtlasPools::CancleLoadSprite(std::uint64_t serialId) {
  auto it = loadingSprites.find(serialId);
  if (it == loadingSprites.end()) return;
  LoadingAtlasItem* item = it->second;
  loadingSprites.erase(it);
  EraseFirstRequest(item->callbackList, serialId);
  if (!item->callbackList.empty() || item->loadingSerialId == 0) return;
  loadingAtlasItems.erase(item->bundleName);
  const std::uint64_t loadingSerialId = item->loadingSerialId;
  GiveRecord(item);
  pools.CancleLoadAsset(loadingSerialId);
}

// Gives back every unused atlas; unlike icon sprites, none are kept for later use.
void SpriteAtlasPools::Update() {
  pools.Update();
  while (auto* node = waitReleasePoolAtlasItems.First()) {
    PoolAtlasItem* record = node->Value();
    waitReleasePoolAtlasItems.Remove(node);
    record->waitReleaseIter = nullptr;
    // The bundle leaves the map before ReleaseAsset, so that if the release leads to
    // OnUnloadAsset, the atlas no longer counts as pooled there.
    poolAtlasItems.erase(record->bundleName);
    const std::string bundleName = std::move(record->bundleName);
    GiveRecord(record);
    pools.ReleaseAsset(bundleName, imageAtlasName);
  }
}

// Undoes the bookkeeping of AddSpriteAtlasTexture for a bundle and unloads the textures it
// gathered. totalLoadAssetSize is left as it is, so it remains a running sum of what was loaded.
void SpriteAtlasPools::OnUnloadAsset(const std::string& bundleName, const std::string& assetName, Object*) {
  auto it = atlasTexturesDic.find(bundleName);
  if (it == atlasTexturesDic.end()) {
    Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]OnUnloadAsset can not find atlas textures, {0} {1}", bundleName,
                     assetName);
    return;
  }
  if (poolAtlasItems.contains(bundleName)) {
    Debug::LogFormat(LogType::Error, "[SpriteAtlasPools]OnUnloadAsset atlas is still pooled, {0} {1}", bundleName,
                     assetName);
  }
  // Moved out first, because erasing the entry ends the life of what the iterator points to.
  AtlasTextures textures = std::move(it->second);
  atlasTexturesDic.erase(it);
  atlasCount -= static_cast<std::int32_t>(textures.textures.size());
  atlasMemSize -= textures.textureMemSize;
  WebGLMemory::graphicMem -= textures.textureMemSize;
  for (Runtime::Ref<Runtime::Texture>& texture : textures.handles) {
    if (texture) Runtime::Resources::UnloadAsset(texture.Get());
  }
}

// Cancels loads, drops references and releases each pooled atlas once, without answering waiting
// requests.
void SpriteAtlasPools::OnGameStop() {
  loadingSprites.clear();
  for (auto& [bundle, item] : loadingAtlasItems) {
    if (item->loadingSerialId != 0) pools.CancleLoadAsset(item->loadingSerialId);
    GiveRecord(item);
  }
  loadingAtlasItems.clear();
  waitReleasePoolAtlasItems.Clear();
  refPoolAtlasItems.clear();
  for (auto& [bundle, record] : poolAtlasItems) {
    pools.ReleaseAsset(record->bundleName, imageAtlasName);
    GiveRecord(record);
  }
  poolAtlasItems.clear();
  // Comes before the texture table is cleared, so that an OnUnloadAsset called during Destroy
  // still finds its bundle's entry.
  pools.Destroy();
  atlasTexturesDic.clear();
  atlasCount = 0;
  atlasMemSize = 0;
}

}  // namespace SrpEngine::WebGL
