/*
 * Tracks open bundles by name and decides when each is unloaded. CacheAssetBundle creates an
 * entry, GetAssetBundle and ReleaseAssetBundle move its count, and a count that returns to 0 links
 * the entry into an unload queue. Update first turns due delayed releases into ordinary ones, then
 * unloads a few queued entries. Entry storage goes back to a pool instead of being freed, and a
 * counter in it tells an EntryRef whether it still names the same bundle. Initialize must come
 * first, since caching and releasing do nothing without it; OnGameStop undoes it.
 */
#include "assets/download/webgl_bundle_cache.h"

#include <vector>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/pools/webgl_asset_database.h"
#include "assets/webgl_base_res.h"
#include "assets/webgl_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

// What an unload ask through an EntryRef reads comes first, in one cache line.
struct WebGLBundleCache::AssetBundleItem {
  // Counts the times this storage went back to the pool: an EntryRef taken
  // before then no longer names it.
  std::uint64_t incarnation = 0;
  // Can turn null while the entry is still cached, when the bundle is destroyed elsewhere, so it
  // is tested before use.
  Runtime::Ref<Runtime::AssetBundle> assetBundle;
  AssetBundleState bundleState = AssetBundleState::None;
  // 0 for a fresh entry and for one queued with UnloadTrue; an entry queued with UnloadFalse still
  // shows 1.
  std::int32_t refCount = 0;
  AssetBundleUnloadType unloadType = AssetBundleUnloadType::None;
  // The number added to the memory total when cached; Unload subtracts the same one.
  std::int32_t size = 0;
  // Unload finds the map entry by this name, so it must not change while the entry is cached.
  std::string bundleName;
  // Links of the unload queue; queued is true while linked.
  bool queued = false;
  AssetBundleItem* prev = nullptr;
  AssetBundleItem* next = nullptr;
};

StringMap<std::unique_ptr<WebGLBundleCache::AssetBundleItem>>& WebGLBundleCache::Dic() {
  static auto* const dic = new StringMap<std::unique_ptr<AssetBundleItem>>();
  return *dic;
}

int WebGLBundleCache::Count() {
  return static_cast<int>(Dic().size());
}

// Entries are never freed, only moved between the map and this pool, so an
// EntryRef always points at live storage.
std::vector<std::unique_ptr<WebGLBundleCache::AssetBundleItem>>& WebGLBundleCache::ItemPool() {
  static auto* const pool = new std::vector<std::unique_ptr<AssetBundleItem>>();
  return *pool;
}

std::vector<WebGLBundleCache::DelayReleaseItem>& WebGLBundleCache::DelayReleaseList() {
  static std::vector<DelayReleaseItem> list;
  return list;
}

void WebGLBundleCache::Initialize() {
  isInitialized_ = true;
}

WebGLBundleCache::AssetBundleItem* WebGLBundleCache::Find(std::string_view bundleName) {
  const auto it = Dic().find(bundleName);
  return it == Dic().end() ? nullptr : it->second.get();
}

bool WebGLBundleCache::CacheAssetBundle(std::string_view bundleName, Runtime::AssetBundle* assetBundle,
                                        std::int32_t size) {
  if (!isInitialized_ || !assetBundle) return false;
  if (Find(bundleName)) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLBundleCache] BigBug!!! CacheAssetBundle 重复Cache, {0}", bundleName);
    return false;
  }
  totalABMemSize_ += size;
  ++totalAbCount_;
  std::unique_ptr<AssetBundleItem> item;
  auto& pool = ItemPool();
  if (pool.empty()) {
    item = std::make_unique<AssetBundleItem>();
  } else {
    // Recycle has already reset a pooled entry, apart from its incarnation, which has to carry on
    // counting.
    item = std::move(pool.back());
    pool.pop_back();
  }
  item->bundleName = std::string(bundleName);
  item->assetBundle = assetBundle;
  item->size = size;
  // A count of 0 alone does not queue the bundle. It stays open until someone takes it and gives
  // it back, or the game stops.
  item->refCount = 0;
  // Without base resources every bundle counts as an ordinary one.
  if (baseRes && baseRes->IsHoldCacheAb(bundleName)) {
    item->bundleState = AssetBundleState::LoadedAndDontDestroy;
    // Grows only: a kept bundle does not enter the unload queue, so nothing is subtracted before
    // OnGameStop sets the total to 0.
    totalABSizeInMemPolicy_ += size;
  } else {
    item->bundleState = AssetBundleState::Loaded;
  }
  Dic().emplace(item->bundleName, std::move(item));
  return true;
}

Runtime::AssetBundle* WebGLBundleCache::GetAssetBundle(std::string_view bundleName) {
  AssetBundleItem* item = Find(bundleName);
  if (!item) return nullptr;
  if (!item->assetBundle) {
    Runtime::Debug::LogFormat(
        Runtime::LogType::Error,
        "[WebGLBundleCache] BigBug!!! GetAssetBundle, AssetBundle已被其他地方非法释放, {0}", bundleName);
    return nullptr;
  }
  if (item->queued) {
    // An entry queued by TryAssetBundleUnloadFalse still counts the reference
    // its old holder gave up; the new taker inherits it.
    if (item->unloadType != AssetBundleUnloadType::UnloadFalse) ++item->refCount;
    Unlink(*item);
    // Without this reset, ReleaseAssetBundle would refuse the new taker's release, because it
    // still saw UnloadFalse.
    item->unloadType = AssetBundleUnloadType::None;
  } else {
    ++item->refCount;
  }
  return item->assetBundle.Get();
}

Runtime::AssetBundle* WebGLBundleCache::PeekAssetBundle(std::string_view bundleName) {
  AssetBundleItem* item = Find(bundleName);
  // A queued bundle stays queued, so the pointer holds just until an unload step reaches the
  // entry. GetAssetBundle is the call for longer use.
  return item ? item->assetBundle.Get() : nullptr;
}

void WebGLBundleCache::ReleaseAssetBundle(std::string_view bundleName) {
  if (!isInitialized_) return;
  AssetBundleItem* item = Find(bundleName);
  if (!item) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle 释放一个不存在的AB, {0}",
                              bundleName);
    return;
  }
  // GetAssetBundle still counts up for kept bundles, so their count shows how often they were
  // taken, not how many holders are left.
  if (item->bundleState == AssetBundleState::LoadedAndDontDestroy) return;
  // UnloadFalse means that the last reference was already handed over to the queue, although the
  // count still reads 1.
  if (item->refCount <= 0 || item->unloadType == AssetBundleUnloadType::UnloadFalse) {
    // Refused: a count below 0 would keep the bundle out of the unload queue for good.
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle 释放引用小于0， {0}, {1}",
                              bundleName, item->refCount - 1);
    return;
  }
  --item->refCount;
  if (!item->assetBundle) {
    Runtime::Debug::LogFormat(
        Runtime::LogType::Error,
        "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle， AssetBunle被非法释放了 {0}, {1}", bundleName,
        item->refCount);
    return;
  }
  if (item->refCount == 0) Queue(*item, AssetBundleUnloadType::UnloadTrue);
}

bool WebGLBundleCache::TryAssetBundleUnloadFalse(std::string_view bundleName) {
  EntryRef ref;
  return TryAssetBundleUnloadFalse(bundleName, ref);
}

bool WebGLBundleCache::TryAssetBundleUnloadFalse(std::string_view bundleName, EntryRef& ref) {
  if (!isInitialized_) return false;
  // A live entry keeps its name, and a name has one entry: no lookup needed.
  if (ref.item && ref.item->incarnation == ref.incarnation) return TryUnloadFalse(*ref.item);
  AssetBundleItem* item = Find(bundleName);
  if (!item) {
    ref = {};
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLBundleCache] BigBug!!! ReleaseAssetBundle 释放一个不存在的AB, {0}",
                              bundleName);
    return false;
  }
  // Remembers the entry with its current incarnation. If that storage is later recycled for
  // another name, its counter has gone from, say, 0 to 1, the comparison above fails and the name
  // is looked up again.
  ref = {item, item->incarnation};
  return TryUnloadFalse(*item);
}

bool WebGLBundleCache::TryUnloadFalse(AssetBundleItem& item) {
  if (item.bundleState == AssetBundleState::LoadedAndDontDestroy || !item.assetBundle) return false;
  // The count remains 1 after a successful call, so it alone would let a second ask succeed; the
  // type check refuses that.
  if (item.refCount != 1 || item.unloadType == AssetBundleUnloadType::UnloadFalse) return false;
  Queue(item, AssetBundleUnloadType::UnloadFalse);
  return true;
}

void WebGLBundleCache::DelayReleaseAssetBundle(std::string_view bundleName, float cacheTime) {
  // The size is stored with the request, so Update subtracts the same amount even if the manifest
  // has been replaced meanwhile. A name missing from the manifest adds 0.
  const std::int32_t size = WebGLAssetBundleManifest::TryGetABSize(bundleName);
  DelayReleaseList().push_back({std::string(bundleName), WebGLFrameTime() + cacheTime, size});
  totalDelayUnloadAbMemSize_ += size;
}

int WebGLBundleCache::DelayedCount() {
  return static_cast<int>(DelayReleaseList().size());
}

void WebGLBundleCache::Queue(AssetBundleItem& item, AssetBundleUnloadType type) {
  // Set before the test below: an entry already linked keeps its place and just changes its type.
  item.unloadType = type;
  if (item.queued) return;
  item.queued = true;
  item.prev = queueTail_;
  item.next = nullptr;
  if (queueTail_) {
    queueTail_->next = &item;
  } else {
    queueHead_ = &item;
  }
  queueTail_ = &item;
  ++queuedCount_;
}

void WebGLBundleCache::Unlink(AssetBundleItem& item) {
  if (!item.queued) return;
  // Must run while item.next is still set. With A, B, C queued and the cursor on A, it moves to B;
  // behind the tail it becomes null, and the next step starts at the head again.
  if (cursor_ == &item) cursor_ = item.next;
  (item.prev ? item.prev->next : queueHead_) = item.next;
  (item.next ? item.next->prev : queueTail_) = item.prev;
  // unloadType is left alone, because Unload reads it after the entry has left the queue.
  item.prev = item.next = nullptr;
  item.queued = false;
  --queuedCount_;
}

// The entry must be in the map and already unlinked: recycling wipes its links, and neighbours
// would go on pointing at pooled storage.
void WebGLBundleCache::Unload(AssetBundleItem& item) {
  totalABMemSize_ -= item.size;
  --totalAbCount_;
  // UnloadTrue destroys the loaded objects together with the bundle, UnloadFalse leaves them
  // alive.
  const bool unloadAll = item.unloadType != AssetBundleUnloadType::UnloadFalse;
  if (Runtime::AssetBundle* bundle = item.assetBundle.Get()) bundle->Unload(unloadAll);
  const auto it = Dic().find(item.bundleName);
  // Ownership is taken out before the erase, which would otherwise free storage that an EntryRef
  // may still read.
  std::unique_ptr<AssetBundleItem> owned = std::move(it->second);
  Dic().erase(it);
  Recycle(std::move(owned));
}

void WebGLBundleCache::Recycle(std::unique_ptr<AssetBundleItem> item) {
  // Read before the reset below sets it to 0; the raised value makes every EntryRef to this entry
  // stale.
  const std::uint64_t incarnation = item->incarnation + 1;
  *item = AssetBundleItem{};
  item->incarnation = incarnation;
  ItemPool().push_back(std::move(item));
}

void WebGLBundleCache::Update() {
  auto& list = DelayReleaseList();
  if (!list.empty()) {
    const float now = WebGLFrameTime();
    std::vector<std::string> due;
    std::size_t kept = 0;
    // Packs the waiting items to the front in order. With A and C due out of A, B, C, D, B moves
    // to 0, D to 1 and kept ends at 2. Due names are put aside, so the list is complete again
    // before any release runs.
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].unloadTime <= now) {
        totalDelayUnloadAbMemSize_ -= list[i].size;
        due.push_back(std::move(list[i].bundleName));
      } else {
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
      }
    }
    list.resize(kept);
    // Comes before the unload step, so a bundle that drops to 0 here can be unloaded in the same
    // Update.
    for (const std::string& name : due) ReleaseAssetBundle(name);
  }
  UpdateUnloadAssetBundles(false);
}

void WebGLBundleCache::UpdateUnloadAssetBundles(bool forceToAll) {
  constexpr int kCost = 20;
  if (!cursor_) cursor_ = queueHead_;
  // 40 at a cost of 20 each allows two unloads per call.
  int budget = 40;
  if (forceToAll) {
    cursor_ = queueHead_;
    // Five queued bundles give 100, exactly five rounds; starting at the head makes them cover the
    // whole queue.
    budget = kCost * queuedCount_;
  }
  while (budget > 0 && cursor_) {
    AssetBundleItem* item = cursor_;
    Unlink(*item);  // moves the cursor on
    budget -= kCost;
    Unload(*item);
  }
}

void WebGLBundleCache::OnGameStop() {
  isInitialized_ = false;
  // Holds the bundles while the table is emptied. They are unloaded last, when the table, queue
  // and totals are already reset.
  std::vector<Runtime::Ref<Runtime::AssetBundle>> open;
  open.reserve(Dic().size());
  for (auto& [name, item] : Dic()) {
    if (item->assetBundle) open.push_back(item->assetBundle);
    // Also clears the entry's queue links, so the queue needs no walk and its pointers are simply
    // dropped below.
    Recycle(std::move(item));
  }
  Dic().clear();
  queueHead_ = queueTail_ = cursor_ = nullptr;
  queuedCount_ = 0;
  DelayReleaseList().clear();
  baseRes.reset();
  database = nullptr;
  totalABMemSize_ = 0;
  totalAbCount_ = 0;
  totalDelayUnloadAbMemSize_ = 0;
  totalABSizeInMemPolicy_ = 0;
  for (auto& bundle : open) {
    // Tested again because a handle may have turned null since it was collected. Kept bundles are
    // unloaded here too.
    if (bundle) bundle->Unload(true);
  }
}

std::int32_t WebGLBundleCache::RefCount(std::string_view bundleName) {
  const AssetBundleItem* item = Find(bundleName);
  return item ? item->refCount : -1;
}

WebGLBundleCache::AssetBundleState WebGLBundleCache::State(std::string_view bundleName) {
  const AssetBundleItem* item = Find(bundleName);
  return item ? item->bundleState : AssetBundleState::None;
}

WebGLBundleCache::AssetBundleUnloadType WebGLBundleCache::UnloadType(std::string_view bundleName) {
  const AssetBundleItem* item = Find(bundleName);
  return item ? item->unloadType : AssetBundleUnloadType::None;
}

}  // namespace SrpEngine::WebGL
