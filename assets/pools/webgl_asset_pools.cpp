// The generic pool's state machine, kept whole in one file although it runs
// past 900 lines: the requests, the passes and the sweeps move the same
// records between the same lists and states, and each transition reads best
// beside the others (and inlines into them). Its inspection is in
// webgl_asset_pools_validate.cpp.
#include "assets/pools/webgl_asset_pools.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <limits>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/webgl_base_res.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/webgl_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/sprite.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

namespace {

using LoadState = WebGLAssetPools::LoadState;
using Runtime::LogType;

// Priorities are compared as ints, and the passes start from the highest: RenderSync and above are
// worked inside the request, loads up to UIRenderSync keep to the budgets, and failed downloads up
// to UIRawImage wait longer before their retry.
constexpr int kRenderSync = static_cast<int>(LoadPriority::RenderSync);
constexpr int kLastBudgeted = static_cast<int>(LoadPriority::UIRenderSync);
constexpr int kSlowRetryUpTo = static_cast<int>(LoadPriority::UIRawImage);
// Erased map nodes are kept for reuse up to this number and freed beyond it, which bounds what a
// burst of loads leaves behind.
constexpr std::size_t kMaxSpareNodes = 4096;
constexpr int kMaxSpareRecords = 1024;
constexpr float kIconIdleSeconds = 5.0f;

int Index(LoadPriority priority) {
  return static_cast<int>(priority);
}

// The sweeps walk records that are rarely in cache: the next one is fetched
// while the current one is worked. A look reads the first 64 bytes of a
// record, which may straddle two cache lines.
void Prefetch(const void* record) {
  if (!record) return;
  __builtin_prefetch(record);
  // For a record that starts 48 bytes into a 64-byte cache line, the first fetch brings its bytes
  // 0 to 15 and this one brings the rest.
  __builtin_prefetch(static_cast<const char*>(record) + 63);
}

// Forwards bundle requests to the shared WebGLLoadUtility scheduler; Source hands it out while no
// other source is installed.
class SchedulerSource final : public WebGLAssetPools::IBundleSource {
 public:
  void DownloadAssetBundle(std::string_view bundleName, WebGLLoadUtility::Complete complete,
                           LoadPriority loadPriority, LoadRequester loadRequester) override {
    WebGLLoadUtility::DownloadAssetBundle(bundleName, std::move(complete), loadPriority, loadRequester);
  }
  void CancleDownload(std::string_view bundleName, LoadRequester loadRequester) override {
    WebGLLoadUtility::CancleDownload(bundleName, loadRequester);
  }
  void TryChangeDownloadPriority(std::string_view bundleName, LoadPriority newLoadPriority) override {
    WebGLLoadUtility::TryChangeDownloadPriority(bundleName, newLoadPriority);
  }
};

// Returns a reference so that SetBundleSource can assign through it. The pointer is not owned:
// whoever installs a source must keep it alive for as long as a pool can call it.
WebGLAssetPools::IBundleSource*& InstalledSource() {
  static WebGLAssetPools::IBundleSource* source = nullptr;
  return source;
}

WebGLAssetPools::IBundleSource& Source() {
  // The source is looked up at each call. Change it only while nothing is downloading, since a
  // cancel or a priority change would otherwise go to a source that did not start the download.
  static SchedulerSource scheduler;
  WebGLAssetPools::IBundleSource* installed = InstalledSource();
  return installed ? *installed : scheduler;
}

// Pooled sprites per texture, over all pools: a texture that a pooled sprite
// still shows is never unloaded with another sprite or by a texture pool.
std::unordered_map<Runtime::InstanceId, int>& SpriteTextureUsers() {
  // The map is not freed, so a pool with static lifetime can still reach it from its destructor at
  // program exit, when a plain static map might be gone already.
  static auto* const users = new std::unordered_map<Runtime::InstanceId, int>();
  return *users;
}

// The names an answer hands its callback, copied out of the record first:
// the callback may Destroy the pool, which clears every record. One pair of
// buffers per nesting level of answers, kept, so that answering allocates
// nothing once they have grown to the longest names.
class AnswerNames {
 public:
  // Enter claims a level before the names are written, so a callback that leads to another answer
  // fills the next pair and not the strings the outer callback is still reading.
  AnswerNames(std::string_view bundleName, std::string_view assetName) : names_(Enter()) {
    names_.first.assign(bundleName);
    names_.second.assign(assetName);
  }
  ~AnswerNames() { --depth_; }
  AnswerNames(const AnswerNames&) = delete;
  AnswerNames& operator=(const AnswerNames&) = delete;
  const std::string& bundleName() const { return names_.first; }
  const std::string& assetName() const { return names_.second; }

 private:
  using Names = std::pair<std::string, std::string>;
  static Names& Enter() {
    if (depth_ == levels_.size()) levels_.emplace_back();  // a deque: outer levels stay put
    return levels_[depth_++];
  }
  static inline thread_local std::deque<Names> levels_;
  static inline thread_local std::size_t depth_ = 0;
  Names& names_;
};

// An exception ends here with an error line. The callers still have lists and counters to settle
// after the callback, and one failing callback must not keep the remaining requests from their
// answers.
void Invoke(const LoadAssetCallback& callback, std::uint64_t serialId, std::string_view bundleName,
            std::string_view assetName, Runtime::Object* asset, const std::any& userData) {
  const AnswerNames names(bundleName, assetName);
  try {
    callback(serialId, names.bundleName(), names.assetName(), asset, userData);
  } catch (const std::exception& e) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] callback failed {0}, {1}: {2}",
                              names.bundleName(), names.assetName(), e.what());
  } catch (...) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] callback failed {0}, {1}",
                              names.bundleName(), names.assetName());
  }
}

// Contains exceptions for the pool's hooks in the same way: the load or unload around a throwing
// hook goes on as if it had returned.
template <class F>
void Guard(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] {0} failed: {1}", what, e.what());
  } catch (...) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] {0} failed", what);
  }
}

// Needs a non-null asset. A null request type accepts whatever was loaded, and a derived type
// matches a request for its base.
bool Matches(const Runtime::Object* asset, const Runtime::Type* requestType) {
  return !requestType || asset->GetType().IsA(*requestType);
}

bool IsIconBundle(std::string_view bundleName) {
  const WebGLBaseRes* baseRes = WebGLBundleCache::baseRes.get();
  // Every name starts with an empty prefix, so an empty iconDir is ruled out first; otherwise all
  // bundles would count as icons.
  return baseRes && !baseRes->iconDir.empty() && bundleName.starts_with(baseRes->iconDir);
}

// A map insert that reuses a spare node when there is one.
template <class Map, class Key>
void InsertReusing(Map& map, std::vector<typename Map::node_type>& spare, const Key& key,
                   typename Map::mapped_type value) {
  if (spare.empty()) {
    map.emplace(key, value);
    return;
  }
  // The key must not be in the map yet: insert would refuse the node, which is then destroyed, and
  // the value would not be stored. LoadAsset makes sure of that beforehand, with FindAsset for
  // names and Admit for serial ids.
  typename Map::node_type node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  node.mapped() = value;
  map.insert(std::move(node));
}

// Extracting takes the node out without freeing it, so a later InsertReusing can fill it with a
// new key. The iterator must not be used afterwards to go on walking the map.
template <class Map>
void EraseKeeping(Map& map, std::vector<typename Map::node_type>& spare, typename Map::iterator it) {
  if (spare.size() >= kMaxSpareNodes) {
    map.erase(it);
  } else {
    spare.push_back(map.extract(it));
  }
}

}  // namespace

// ---------------------------------------------------------------- records

WebGLAssetPools::Setting::Setting() {
  // Base lifetimes in seconds of an unreferenced asset, indexed by its lifeLevel: with Normal
  // capacity an asset at level 2 gets 240. Low capacity takes the default, which has the shortest
  // times.
  switch (WebGLMemory::memoryCapacity) {
    case WebGLMemory::MemoryCapacity::Big: lifeTimes = {300, 600, 900, 1200}; break;
    case WebGLMemory::MemoryCapacity::Normal: lifeTimes = {120, 180, 240, 300}; break;
    default: lifeTimes = {30, 60, 120, 180}; break;
  }
}

// The list node pointer has to end up null. A leftover allIter would make Link refuse the record
// when it is reused and keep it out of allDeps_, where FreeEverything looks for it.
void WebGLAssetPools::DepAbItem::Clear() {
  bundleName.clear();
  assetBundle.Reset();
  loadState = LoadState::None;
  owner = nullptr;
  allIter = nullptr;
}

// Callback and user data are dropped here, so a spare record does not keep alive what they
// captured.
void WebGLAssetPools::AssetCallbackInfo::Clear() {
  serialId = 0;
  callback = nullptr;
  userData.reset();
  requestType = nullptr;
}

// Resets the fields alone. Lists and abDic must have let go of the record before: MaybeRecycle
// checks that, and FreeEverything empties the lists before it releases records.
void WebGLAssetPools::AssetBundleItem::Clear() {
  bundleName.clear();
  assetBundle.Reset();
  loadState = LoadState::None;
  downloadRetryCount = 0;
  downloadNextRetryTime = 0.0f;
  loadPriority = LoadPriority::Steal;
  assets.clear();
  depAbItems.clear();
  abAssetCount = 0;
  loadedAssetCount = 0;
  lastLoadAssetEndTime = 0.0f;
  waitDownloadIter = downloadFailIter = allIter = nullptr;
  waitUnloadLink = {};
  assetRecordCount = 0;
  cacheEntry = {};
  inAbDic = false;
  pendingDownloads = 0;
}

// The engine hold and the sprite's texture count must be given back earlier, since held and
// spriteTextureId are what tells the pool that they exist.
void WebGLAssetPools::AssetItem::Clear() {
  ownABItem = nullptr;
  asset.Reset();
  loadState = LoadState::None;
  loadPriority = LoadPriority::Steal;
  bundleName.clear();
  assetName.clear();
  refCount = 0;
  lastReleaseTime = lastAddExpTime = 0.0f;
  lifeLevel = lifeExp = 0;
  mem = 0;
  unloadPolicy = WebGLMemory::AssetUnloadPolicy::Normal;
  waitLoadIter = waitCallbackIter = allIter = nullptr;
  waitUnloadLink = {};
  callbackList.Clear();
  inAssets = held = dropAfterAnswer = false;
  spriteTextureId = 0;
}

template <class T>
bool WebGLAssetPools::RecordList<T>::Link(Node*& node, T* record) {
  // The node pointer inside the record doubles as its membership flag, null meaning not in the
  // list. A second link is refused with false, and LinkWaitDownload and LinkWaitLoad then leave
  // priority and counters unchanged.
  if (node) {
    Runtime::Debug::LogError("[WebGLAssetPools] BigBug!!! a record was linked into a list twice");
    return false;
  }
  node = list.AddLast(record);
  return true;
}

template <class T>
void WebGLAssetPools::RecordList<T>::Unlink(Node*& node) {
  if (!node) return;
  // A pass keeps its next record in cursor while it works the current one. If that work unlinks
  // the next record, the cursor steps past it here; otherwise the pass would go on from a removed
  // node.
  if (cursor == node) cursor = node->Next();
  if (!list.Remove(node))
    Runtime::Debug::LogError("[WebGLAssetPools] BigBug!!! a record left a list it was not in");
  node = nullptr;
}

// ---------------------------------------------------------------- life cycle

WebGLAssetPools::WebGLAssetPools() : alive_(std::make_shared<bool>(true)) {}

// The flag is shared with the completions of downloads in flight. It turns false before the
// records go, so a completion that arrives later touches neither the pool nor a record and just
// gives its bundle back to the cache.
WebGLAssetPools::~WebGLAssetPools() {
  *alive_ = false;
  FreeEverything();
}

void WebGLAssetPools::Initialize(const Runtime::Type& assetType, Setting setting) {
  // A pool that still has records is destroyed first, which also starts a new generation so that
  // completions from before are ignored. Requests still pending are dropped without an answer.
  if (allBundles_.list.Count() > 0 || allAssets_.list.Count() > 0) Destroy();
  assetType_ = &assetType;
  setting_ = setting;
  isInitialized = true;
  // Enough spare records that steady load and unload churn allocates none.
  ObjectPools::SetMaxPoolItemCount<AssetItem>(kMaxSpareRecords);
  ObjectPools::SetMaxPoolItemCount<AssetBundleItem>(kMaxSpareRecords);
  ObjectPools::SetMaxPoolItemCount<DepAbItem>(kMaxSpareRecords);
  ObjectPools::SetMaxPoolItemCount<AssetCallbackInfo>(kMaxSpareRecords);
  assetCount = 0;
  assetSize = 0;
  curDownloadCountInFrames = {};
  curLoadCountInFrames = {};
  curTotalLoadCount = 0;
}

void WebGLAssetPools::Destroy() {
  FreeEverything();
  isInitialized = false;
  // Completions captured the old number, and the answer code compares it after each callback. Both
  // notice that the records they knew are gone, even if the pool has been initialised again in the
  // meantime.
  ++generation_;
}

// These totals span the pools, so no pool may still have waiting records at this point: one with 3
// waiting downloads would later subtract them from the zeroed total in FreeEverything and leave it
// at -3.
void WebGLAssetPools::DestroyGlobalPoolData() {
  isUseBudgetLimit = true;
  totalPoolWaitDownloadCount = 0;
  totalPoolWaitLoadCount = 0;
  totalAssetMemPolicyCount = 0;
  totalPoolLoadAssetTimes = 0;
  totalPoolLoadAssetSize = 0;
}

// The choice applies to all pools at once, and null brings the scheduler back.
void WebGLAssetPools::SetBundleSource(IBundleSource* source) {
  InstalledSource() = source;
}

// Ends the work without calling a callback. The order matters: holds, texture counts and requests
// are given back while the items can still be walked, then the lists lose their nodes, and last
// the records are released, so no list is left pointing at a released record.
void WebGLAssetPools::FreeEverything() {
  for (auto* node = allAssets_.list.First(); node; node = node->Next()) {
    AssetItem& item = *node->Value();
    UnholdLoaded(item);
    // A non-zero id means that this item is counted as a user of that texture. The last user
    // removes the entry, so the map does not collect textures that no pooled sprite shows.
    if (item.spriteTextureId) {
      auto& users = SpriteTextureUsers();
      if (auto it = users.find(item.spriteTextureId); it != users.end() && --it->second <= 0) users.erase(it);
    }
    while (auto* request = item.callbackList.First()) {
      AssetCallbackInfo* info = request->Value();
      item.callbackList.Remove(request);
      ObjectPools::Release(std::unique_ptr<AssetCallbackInfo>(info));
    }
  }
  for (auto& l : waitDownloadList) l.list.Clear(), l.cursor = nullptr;
  for (auto& l : waitLoadLists) l.list.Clear(), l.cursor = nullptr;
  waitCallbackAssetList.list.Clear();
  waitCallbackAssetList.cursor = nullptr;
  downloadFailList.list.Clear();
  downloadFailList.cursor = nullptr;
  waitUnloadAssetList.Reset();
  waitUnloadABList.Reset();
  while (auto* node = allAssets_.list.First()) {
    AssetItem* item = node->Value();
    allAssets_.list.Remove(node);
    ObjectPools::Release(std::unique_ptr<AssetItem>(item));
  }
  while (auto* node = allDeps_.list.First()) {
    DepAbItem* dep = node->Value();
    allDeps_.list.Remove(node);
    ObjectPools::Release(std::unique_ptr<DepAbItem>(dep));
  }
  while (auto* node = allBundles_.list.First()) {
    AssetBundleItem* bundle = node->Value();
    allBundles_.list.Remove(node);
    ObjectPools::Release(std::unique_ptr<AssetBundleItem>(bundle));
  }
  abDic.clear();
  loadingAssetItemTasks.clear();
  // This pool's share leaves the all-pools totals before its own counts are zeroed; the other way
  // round nothing would be subtracted.
  totalPoolWaitDownloadCount -= totalWaitDownloadCount;
  totalPoolWaitLoadCount -= totalWaitLoadCount;
  totalWaitDownloadCount = totalWaitLoadCount = 0;
  assetCount = 0;
  assetSize = 0;
  curDownloadCountInFrames = {};
  curLoadCountInFrames = {};
  curTotalLoadCount = 0;
}

// ---------------------------------------------------------------- records and lists

WebGLAssetPools::AssetBundleItem* WebGLAssetPools::FindBundle(std::string_view bundleName) const {
  return abDic.Find(bundleName);
}

WebGLAssetPools::AssetItem* WebGLAssetPools::FindAsset(const AssetBundleItem& bundle,
                                                       std::string_view assetName) const {
  const auto it = bundle.assets.find(assetName);
  return it == bundle.assets.end() ? nullptr : it->second;
}

const WebGLAssetPools::AssetBundleItem* WebGLAssetPools::FindBundleItem(std::string_view bundleName) const {
  return FindBundle(bundleName);
}

const WebGLAssetPools::AssetItem* WebGLAssetPools::FindAssetItem(std::string_view bundleName,
                                                                 std::string_view assetName) const {
  const AssetBundleItem* bundle = FindBundle(bundleName);
  return bundle ? FindAsset(*bundle, assetName) : nullptr;
}

// The own count and the all-pools total move by the same delta. FreeEverything relies on that when
// it subtracts this pool's share.
void WebGLAssetPools::CountWaitDownload(int delta) {
  totalWaitDownloadCount += delta;
  totalPoolWaitDownloadCount += delta;
}

void WebGLAssetPools::CountWaitLoad(int delta) {
  totalWaitLoadCount += delta;
  totalPoolWaitLoadCount += delta;
}

// loadPriority tells which list the bundle is in, and UnlinkWaitDownload finds the list by it. To
// change the priority of a waiting bundle, unlink it first and then link it again; writing the
// field alone would make the unlink look in the wrong list.
void WebGLAssetPools::LinkWaitDownload(AssetBundleItem& bundle, LoadPriority priority) {
  if (waitDownloadList[static_cast<std::size_t>(Index(priority))].Link(bundle.waitDownloadIter, &bundle)) {
    bundle.loadPriority = priority;
    CountWaitDownload(1);
  }
}

void WebGLAssetPools::UnlinkWaitDownload(AssetBundleItem& bundle) {
  // Callers may pass a bundle that is not waiting. Without this test the waiting count would be
  // lowered for it all the same.
  if (!bundle.waitDownloadIter) return;
  waitDownloadList[static_cast<std::size_t>(Index(bundle.loadPriority))].Unlink(bundle.waitDownloadIter);
  CountWaitDownload(-1);
}

// The rule for bundles holds for items too: while waitLoadIter is set, loadPriority must name the
// list the item is in.
void WebGLAssetPools::LinkWaitLoad(AssetItem& item, LoadPriority priority) {
  if (waitLoadLists[static_cast<std::size_t>(Index(priority))].Link(item.waitLoadIter, &item)) {
    item.loadPriority = priority;
    CountWaitLoad(1);
  }
}

void WebGLAssetPools::UnlinkWaitLoad(AssetItem& item) {
  if (!item.waitLoadIter) return;
  waitLoadLists[static_cast<std::size_t>(Index(item.loadPriority))].Unlink(item.waitLoadIter);
  CountWaitLoad(-1);
}

void WebGLAssetPools::LinkBundleSweep(AssetBundleItem& bundle) {
  // A record that is still swept keeps its place: one node per list.
  waitUnloadABList.PushBack(&bundle);
}

// The record is found by its own bundleName, so the name must be set before this call and stay
// unchanged until RemoveFromAbDic.
void WebGLAssetPools::AddToAbDic(AssetBundleItem& bundle) {
  abDic.Insert(&bundle);
  bundle.inAbDic = true;
}

void WebGLAssetPools::RemoveFromAbDic(AssetBundleItem& bundle) {
  if (!bundle.inAbDic) return;
  abDic.Erase(&bundle);
  bundle.inAbDic = false;
}

void WebGLAssetPools::AddToAssets(AssetItem& item) {
  InsertReusing(item.ownABItem->assets, spareAssetNodes_, item.assetName, &item);
  // Repeats the size of the map, so that the bundle sweep can recognise an emptied bundle without
  // reading the map itself.
  item.ownABItem->assetRecordCount = static_cast<std::int32_t>(item.ownABItem->assets.size());
  item.inAssets = true;
}

void WebGLAssetPools::RemoveFromAssets(AssetItem& item) {
  if (item.inAssets && item.ownABItem) {
    auto& assets = item.ownABItem->assets;
    const auto it = assets.find(item.assetName);
    // Erases the entry only if it is this very record; another record under the same name would
    // stay.
    if (it != assets.end() && it->second == &item) EraseKeeping(assets, spareAssetNodes_, it);
    item.ownABItem->assetRecordCount = static_cast<std::int32_t>(assets.size());
  }
  item.inAssets = false;
  // The way back to the bundle is gone from here on. CancleLoadAsset and UnloadAssetItem therefore
  // read or update the bundle before they call this method.
  item.ownABItem = nullptr;
}

void WebGLAssetPools::RegisterTask(std::uint64_t serialId, AssetItem& item) {
  InsertReusing(loadingAssetItemTasks, spareTaskNodes_, serialId, &item);
}

void WebGLAssetPools::UnregisterTask(std::uint64_t serialId) {
  const auto it = loadingAssetItemTasks.find(serialId);
  if (it != loadingAssetItemTasks.end()) EraseKeeping(loadingAssetItemTasks, spareTaskNodes_, it);
}

WebGLAssetPools::AssetBundleItem* WebGLAssetPools::NewBundleItem(std::string_view bundleName,
                                                                 LoadPriority priority) {
  // The raw pointer is owned through allBundles_ from the next line on, until MaybeRecycle or
  // FreeEverything hands it back to ObjectPools. The name is filled in early because the
  // dependency list, the asset count and abDic all depend on it.
  AssetBundleItem* bundle = ObjectPools::Acquire<AssetBundleItem>().release();
  allBundles_.Link(bundle->allIter, bundle);
  bundle->bundleName.assign(bundleName);
  bundle->loadState = LoadState::WaitLoad;
  BuildDepItems(*bundle);
  bundle->abAssetCount = WebGLAssetBundleManifest::GetABAssetCount(bundleName);
  AddToAbDic(*bundle);
  LinkWaitDownload(*bundle, priority);
  LinkBundleSweep(*bundle);
  return bundle;
}

WebGLAssetPools::AssetItem* WebGLAssetPools::NewAssetItem(AssetBundleItem& bundle, std::string_view assetName,
                                                          LoadPriority priority) {
  // The bundle must not have a record under this name yet, which LoadAsset finds out with
  // FindAsset. The asset sweep watches the item from the start but passes over it until it has
  // loaded.
  AssetItem* item = ObjectPools::Acquire<AssetItem>().release();
  allAssets_.Link(item->allIter, item);
  item->ownABItem = &bundle;
  item->bundleName.assign(bundle.bundleName);
  item->assetName.assign(assetName);
  item->loadState = LoadState::WaitLoad;
  item->unloadPolicy =
      GetAssetUnloadPolicyOrNormal(WebGLBundleCache::baseRes.get(), bundle.bundleName, assetName);
  // Zero switches off the idle drop for Low capacity until a load ends and stamps the time again,
  // so a bundle with a fresh request does not count as idle.
  bundle.lastLoadAssetEndTime = 0.0f;
  AddToAssets(*item);
  LinkWaitLoad(*item, priority);
  waitUnloadAssetList.PushBack(item);
  return item;
}

void WebGLAssetPools::BuildDepItems(AssetBundleItem& bundle) {
  // Records from an earlier round go first, so a bundle that is requested again does not hold the
  // same dependency twice.
  ReleaseDepItems(bundle);
  for (const std::string_view name : WebGLAssetBundleManifest::GetABDepList(bundle.bundleName)) {
    DepAbItem* dep = ObjectPools::Acquire<DepAbItem>().release();
    allDeps_.Link(dep->allIter, dep);
    dep->bundleName.assign(name);
    dep->loadState = LoadState::WaitLoad;
    dep->owner = &bundle;
    bundle.depAbItems.push_back(dep);
  }
}

// What happens depends on the state. A dependency in flight is only cut loose, because its
// completion still points at the record; a loaded one gives its bundle back to the cache; one that
// is waiting or has failed holds nothing and is just freed.
void WebGLAssetPools::ReleaseDepItems(AssetBundleItem& bundle) {
  for (DepAbItem* dep : bundle.depAbItems) {
    if (dep->loadState == LoadState::Loading) {
      // Its completion is still to come: it gives the bundle back then.
      dep->owner = nullptr;
      continue;
    }
    if (dep->loadState == LoadState::LoadSucc) WebGLBundleCache::ReleaseAssetBundle(dep->bundleName);
    FreeDep(*dep);
  }
  bundle.depAbItems.clear();
}

void WebGLAssetPools::FreeDep(DepAbItem& dep) {
  allDeps_.Unlink(dep.allIter);
  ObjectPools::Release(std::unique_ptr<DepAbItem>(&dep));
}

// Called when an item has lost a tie, and releases it once none is left. An item cancelled while
// it waits to load is still in the load list and in the asset sweep: whichever lets go first finds
// the other tie and returns here, and the second one releases it. The caller must not touch the
// item afterwards.
void WebGLAssetPools::MaybeRecycle(AssetItem& item) {
  if (item.inAssets || item.waitLoadIter || item.waitCallbackIter || item.waitUnloadLink.linked ||
      item.callbackList.Count() > 0) {
    return;
  }
  UnholdLoaded(item);
  allAssets_.Unlink(item.allIter);
  ObjectPools::Release(std::unique_ptr<AssetItem>(&item));
}

// pendingDownloads counts as a tie because a completion in flight holds a raw pointer to the
// record. A bundle that failed for good is still in abDic and is therefore kept, so that
// FailedForGood can settle later requests for it.
void WebGLAssetPools::MaybeRecycle(AssetBundleItem& bundle) {
  if (bundle.inAbDic || bundle.waitDownloadIter || bundle.waitUnloadLink.linked || bundle.downloadFailIter ||
      bundle.pendingDownloads > 0 || !bundle.assets.empty()) {
    return;
  }
  ReleaseDepItems(bundle);
  allBundles_.Unlink(bundle.allIter);
  ObjectPools::Release(std::unique_ptr<AssetBundleItem>(&bundle));
}

// A waiting record that will never load: out of every list, then recycled.
void WebGLAssetPools::DropAsset(AssetItem& item) {
  UnlinkWaitLoad(item);
  waitCallbackAssetList.Unlink(item.waitCallbackIter);
  waitUnloadAssetList.Remove(&item);
  RemoveFromAssets(item);
  MaybeRecycle(item);
}

void WebGLAssetPools::HoldLoaded(AssetItem& item) {
  Runtime::Object* asset = item.asset.Get();
  // The flag limits an item to one hold, so a single Unhold balances it however often this is
  // called.
  if (!asset || item.held) return;
  Runtime::Resources::Hold(asset);
  item.held = true;
  // A sprite also makes its item a user of the texture. The id is stored in the item because the
  // sprite may be destroyed by the time the count is taken back, and could then no longer be asked
  // for its texture.
  if (asset->IsA<Runtime::Sprite>()) {
    if (const Runtime::Texture2D* texture = static_cast<Runtime::Sprite*>(asset)->texture()) {
      item.spriteTextureId = texture->GetInstanceID();
      ++SpriteTextureUsers()[item.spriteTextureId];
    }
  }
}

// If the asset was destroyed in the meantime there is nothing to unhold and just the flag is
// cleared. The texture count is left alone here; the callers deal with it.
void WebGLAssetPools::UnholdLoaded(AssetItem& item) {
  if (!item.held) return;
  if (Runtime::Object* asset = item.asset.Get()) Runtime::Resources::Unhold(asset);
  item.held = false;
}

// The figures of a loaded asset that was destroyed from outside, taken back
// before it loads again, so that counts and memory stay true.
void WebGLAssetPools::ForgetLoadedFigures(AssetItem& item) {
  item.held = false;  // the engine dropped the hold with the object
  if (item.spriteTextureId) {
    auto& users = SpriteTextureUsers();
    if (auto it = users.find(item.spriteTextureId); it != users.end() && --it->second <= 0) users.erase(it);
    item.spriteTextureId = 0;
  }
  if (item.unloadPolicy != WebGLMemory::AssetUnloadPolicy::Normal) --totalAssetMemPolicyCount;
  if (item.ownABItem) --item.ownABItem->loadedAssetCount;
  --assetCount;
  // mem still has the value that was added at load time, so the subtraction matches the addition.
  // It is zeroed afterwards so that the same bytes cannot be taken back twice.
  assetSize -= item.mem;
  WebGLMemory::graphicMem -= item.mem;
  item.mem = 0;
  item.asset.Reset();
}

// ---------------------------------------------------------------- requests

void WebGLAssetPools::LoadAsset(std::uint64_t applyedSerialId, std::string_view bundleName,
                                std::string_view assetName, LoadPriority loadPriority,
                                bool isRetryDownloadAgain, LoadAssetCallback callback, std::any userData,
                                const Runtime::Type* requestType) {
  Request request{applyedSerialId, bundleName, assetName, loadPriority, callback, userData, requestType};
  // Once admitted, a request ends in one of three ways: answered at once from a settled record,
  // answered with null because the bundle failed for good, or enlisted for the answer pass. A
  // callback may destroy the pool, so the first two paths return without touching a record again.
  if (!Admit(request)) return;

  AssetBundleItem* bundle = FindBundle(bundleName);
  if (!bundle) bundle = NewBundleItem(bundleName, request.loadPriority);
  // Taken before RequestBundleAgain, which writes the new priority into the bundle. With the value
  // from afterwards, the comparison further down would see no raise, and an item waiting at a
  // lower priority would keep its old place.
  const LoadPriority currentPriority = bundle->loadPriority;
  AssetItem* item = FindAsset(*bundle, assetName);
  if (!item) item = NewAssetItem(*bundle, assetName, request.loadPriority);
  if (AnswerFromRecord(*item, request)) return;

  // A bundle in state LoadSuccButUnloadFlase was dropped while its loaded assets stayed, so an
  // asset that is not loaded yet needs it again. A failed bundle is requested again only if the
  // caller asks for that.
  if (bundle->loadState == LoadState::LoadSuccButUnloadFlase ||
      (bundle->loadState == LoadState::LoadFail && isRetryDownloadAgain)) {
    RequestBundleAgain(*bundle, request.loadPriority);
  }
  if (FailedForGood(*bundle)) return AnswerFailedForGood(*item, request);

  Enlist(*item, request);
  if (Index(currentPriority) < Index(request.loadPriority)) RaisePriority(*bundle, *item, request.loadPriority);
  if (Index(request.loadPriority) >= kRenderSync) WorkInsideRequest(*bundle, applyedSerialId);
}

// False when the request is refused: answered with null, or left without an
// answer when its serial id is pending already. An invalid priority is
// corrected to Normal.
bool WebGLAssetPools::Admit(Request& request) {
  const std::string_view bundleName = request.bundleName;
  const std::string_view assetName = request.assetName;
  if (!request.callback) {
    Runtime::Debug::LogFormat(LogType::Error, "[AssetLoadPools]LoadAsset callback can not be null {0}, {1}",
                              bundleName, assetName);
    return false;
  }
  // Refusals that still get an answer go through here: an error line, then the callback with null
  // from inside LoadAsset.
  const auto refuse = [&](std::string_view why) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] BigBug!!! LoadAsset, {0}: {1}, {2}", why,
                              bundleName, assetName);
    Invoke(request.callback, request.serialId, bundleName, assetName, nullptr, request.userData);
    return false;
  };
  if (!isInitialized) return refuse("the pool is not initialised");
  if (bundleName.empty() || assetName.empty()) return refuse("empty name");
  // The priority later serves as an index into the per-priority lists and counters, so it has to
  // be within 0 and kMaxPriorityCount - 1 before the request goes on.
  if (Index(request.loadPriority) < 0 || Index(request.loadPriority) >= kMaxPriorityCount) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] BigBug!!! LoadAsset, invalid priority {0}",
                              Index(request.loadPriority));
    request.loadPriority = LoadPriority::Normal;
  }
  if (IsPending(request.serialId)) {
    // The caller's key must be unique while pending; the request is refused.
    Runtime::Debug::LogFormat(
        LogType::Error, "[WebGLAssetPools] BigBug!!! LoadAsset, serial id {0} is pending already, {1}, {2}",
        request.serialId, bundleName, assetName);
    return false;
  }
  return true;
}

// A record that is loaded or failed answers at once (true). A loaded record
// whose asset was destroyed from outside waits to load again instead.
bool WebGLAssetPools::AnswerFromRecord(AssetItem& item, const Request& request) {
  // An asset that could not be loaded from its bundle keeps its record, and later requests get
  // null from it without another attempt.
  if (item.loadState == LoadState::LoadFail) {
    Invoke(request.callback, request.serialId, item.bundleName, item.assetName, nullptr, request.userData);
    return true;
  }
  if (item.loadState != LoadState::LoadSucc) return false;
  Runtime::Object* asset = item.asset.Get();
  if (!asset) {
    WaitAgainAfterOutsideDestroy(item, request);
    return false;
  }
  if (!Matches(asset, request.requestType)) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] LoadAsset, the asset is not a {0}: {1}, {2}, {3}",
                              request.requestType->Name(), request.bundleName, request.assetName,
                              asset->GetType().Name());
    Invoke(request.callback, request.serialId, item.bundleName, item.assetName, nullptr, request.userData);
    return true;
  }
  // A non-null answer is one reference, which the caller gives back with ReleaseAsset. A
  // lastReleaseTime of 0 marks the asset as in use: the sweep ages an asset only from a value
  // above 0.
  ++item.refCount;
  item.lastReleaseTime = 0.0f;
  AddLifeExp(item, WebGLFrameTime());
  Invoke(request.callback, request.serialId, item.bundleName, item.assetName, asset, request.userData);
  return true;
}

void WebGLAssetPools::WaitAgainAfterOutsideDestroy(AssetItem& item, const Request& request) {
  Runtime::Debug::LogFormat(
      LogType::Error,
      "[AssetLoadPools]LoadAsset, load state is succ but asset is null, maybe destroyed by "
      "outside, try recover state, load again, {0} {1} refCount:{2}",
      request.bundleName, request.assetName, item.refCount);
  ForgetLoadedFigures(item);
  // Waiting again, it is no longer a released asset for the sweep to age.
  item.loadState = LoadState::WaitLoad;
  item.lastReleaseTime = 0.0f;
  // AnswerFromRecord returns false after this, so LoadAsset carries on as for a new item and also
  // requests the bundle again if it was dropped.
  LinkWaitLoad(item, request.loadPriority);
}

// A bundle that was dropped after its loads, or failed and is retried: its
// record waits for its dependencies and its download again.
void WebGLAssetPools::RequestBundleAgain(AssetBundleItem& bundle, LoadPriority priority) {
  bundle.loadState = LoadState::WaitLoad;
  BuildDepItems(bundle);
  // A failed bundle may still be queued for a retry. It leaves that list as well, or RetryPass
  // would later queue a bundle that is already waiting or downloading. The sweep may have let go
  // of the record in the meantime, hence the new link at the end.
  UnlinkWaitDownload(bundle);
  downloadFailList.Unlink(bundle.downloadFailIter);
  LinkWaitDownload(bundle, priority);
  LinkBundleSweep(bundle);
}

// Nothing would ever bring the bundle: answer now instead of leaving the
// request pending. The record goes first, since the callback may call into
// the pool or destroy it.
void WebGLAssetPools::AnswerFailedForGood(AssetItem& item, const Request& request) {
  // An item that others are waiting on stays for their answer. After DropAsset the item may be
  // released, so the names for the callback come from the request and not from the record.
  if (item.callbackList.Count() == 0) DropAsset(item);
  Invoke(request.callback, request.serialId, request.bundleName, request.assetName, nullptr, request.userData);
}

// The request waits on its record for the answer pass.
void WebGLAssetPools::Enlist(AssetItem& item, Request& request) {
  // Requests for the same asset gather on one item and share a single load. The task entry made at
  // the end lets CancleLoadAsset find the item by its serial id alone.
  AssetCallbackInfo* info = ObjectPools::Acquire<AssetCallbackInfo>().release();
  info->serialId = request.serialId;
  info->callback = std::move(request.callback);
  info->userData = std::move(request.userData);
  info->requestType = request.requestType;
  item.callbackList.AddLast(info);
  RegisterTask(request.serialId, item);
}

// Priorities RenderSync and above are worked inside the request.
void WebGLAssetPools::WorkInsideRequest(AssetBundleItem& bundle, std::uint64_t serialId) {
  const std::uint64_t generation = generation_;
  // Download, load and answer follow each other as in a step, so with a cached bundle the caller
  // can have the asset before LoadAsset returns. The download budget still applies. CallbackPass
  // is not limited to this request: it also answers other items that are queued by now.
  WorkDownload(bundle);
  if (generation != generation_) return;
  // The record may have been answered and dropped meanwhile: look it up again.
  if (const auto it = loadingAssetItemTasks.find(serialId); it != loadingAssetItemTasks.end()) {
    WorkLoad(*it->second);
  }
  CallbackPass();
}

bool WebGLAssetPools::FailedForGood(const AssetBundleItem& bundle) const {
  // A failed bundle in downloadFailList has a retry coming, so its requests keep waiting; outside
  // that list the failure is final.
  return bundle.loadState == LoadState::LoadFail && !bundle.downloadFailIter;
}

void WebGLAssetPools::RaisePriority(AssetBundleItem& bundle, AssetItem& item, LoadPriority newPriority) {
  // Priorities are raised here and not lowered. A bundle with dependencies keeps its priority; one
  // without is raised at its source if it is downloading, or moved to the higher list if it is
  // waiting. The item is tested on its own, so it can rise while its bundle stays where it is.
  if (Index(bundle.loadPriority) < Index(newPriority) && bundle.depAbItems.empty()) {
    if (bundle.loadState == LoadState::Loading) {
      Source().TryChangeDownloadPriority(bundle.bundleName, newPriority);
    } else if (bundle.loadState == LoadState::WaitLoad && bundle.waitDownloadIter) {
      UnlinkWaitDownload(bundle);
      LinkWaitDownload(bundle, newPriority);
    }
  }
  if (Index(item.loadPriority) < Index(newPriority) && item.loadState == LoadState::WaitLoad &&
      item.waitLoadIter) {
    UnlinkWaitLoad(item);
    LinkWaitLoad(item, newPriority);
  }
}

void WebGLAssetPools::TryChangeLoadPriority(std::string_view bundleName, std::string_view assetName,
                                            LoadPriority newLoadPriority) {
  if (!isInitialized || bundleName.empty() || assetName.empty()) return;
  if (Index(newLoadPriority) < 0 || Index(newLoadPriority) >= kMaxPriorityCount) return;
  AssetBundleItem* bundle = FindBundle(bundleName);
  AssetItem* item = bundle ? FindAsset(*bundle, assetName) : nullptr;
  if (item) RaisePriority(*bundle, *item, newLoadPriority);
}

// An unknown or already answered id is ignored. Otherwise the request goes first. The item follows
// if no other request waits on it and it has not settled, and the bundle follows if it then has no
// items and no dependencies and has not arrived yet.
void WebGLAssetPools::CancleLoadAsset(std::uint64_t serialId) {
  const auto it = loadingAssetItemTasks.find(serialId);
  if (it == loadingAssetItemTasks.end()) return;
  AssetItem& item = *it->second;
  UnregisterTask(serialId);
  for (auto* node = item.callbackList.First(); node; node = node->Next()) {
    if (node->Value()->serialId != serialId) continue;
    AssetCallbackInfo* info = node->Value();
    // The loop has to end after this removal, since the removed node cannot be asked for its
    // successor.
    item.callbackList.Remove(node);
    ObjectPools::Release(std::unique_ptr<AssetCallbackInfo>(info));
    break;
  }
  if (item.callbackList.Count() > 0) return;
  if (item.loadState != LoadState::WaitLoad && item.loadState != LoadState::Loading) return;
  AssetBundleItem* bundle = item.ownABItem;
  // The item leaves the map at once, so a new request for the same name gets a fresh record while
  // the cancelled one is still being let go by WorkLoad and the asset sweep.
  item.loadState = LoadState::LoadBeCancel;
  RemoveFromAssets(item);  // stays in its lists until the passes drop it
  if (!bundle || !bundle->assets.empty() || !bundle->depAbItems.empty()) return;
  if (bundle->loadState != LoadState::WaitLoad && bundle->loadState != LoadState::Loading) return;
  if (bundle->loadState == LoadState::Loading)
    Source().CancleDownload(bundle->bundleName, setting_.loadRequester);
  // The state tells the others what to do: WorkDownload lets go of a cancelled bundle that was
  // waiting, and OnBundleDownloaded gives back what still arrives for one that was downloading.
  bundle->loadState = LoadState::LoadBeCancel;
  RemoveFromAbDic(*bundle);
}

void WebGLAssetPools::ReleaseAsset(std::string_view bundleName, std::string_view assetName) {
  if (bundleName.empty() || assetName.empty()) return;
  const AssetBundleItem* bundle = FindBundle(bundleName);
  AssetItem* item = bundle ? FindAsset(*bundle, assetName) : nullptr;
  // Releasing an asset that the pool does not know, or one that was destroyed from outside, is
  // ignored without a message.
  if (!item || !item->asset) return;
  if (item->refCount <= 0) {
    // Refused: the count never goes below 0.
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] BigBug!!! {0} {1}，引用小于0", bundleName,
                              assetName);
    return;
  }
  --item->refCount;
  // Stamped at each release, but the sweep also asks for a count of 0. Going from 2 to 1 keeps the
  // asset; the release that reaches 0 sets the time from which it ages.
  item->lastReleaseTime = WebGLFrameTime();
}

Runtime::Object* WebGLAssetPools::TryGetAsset(std::string_view bundleName, std::string_view assetName,
                                              const Runtime::Type* requestType) {
  if (bundleName.empty() || assetName.empty()) return nullptr;
  const AssetBundleItem* bundle = FindBundle(bundleName);
  AssetItem* item = bundle ? FindAsset(*bundle, assetName) : nullptr;
  // Hands out an asset that is loaded already and does not start a load. A non-null result counts
  // as a reference just like an answer of LoadAsset, so it needs a ReleaseAsset too.
  if (!item || item->loadState != LoadState::LoadSucc) return nullptr;
  Runtime::Object* asset = item->asset.Get();
  if (!asset || !Matches(asset, requestType)) return nullptr;
  ++item->refCount;
  item->lastReleaseTime = 0.0f;
  AddLifeExp(*item, WebGLFrameTime());
  return asset;
}

bool WebGLAssetPools::IsExistsAsset(std::string_view bundleName, std::string_view assetName) const {
  if (bundleName.empty() || assetName.empty()) return false;
  const AssetItem* item = FindAssetItem(bundleName, assetName);
  // Takes no reference, so a true result is good for the moment only: the sweep may unload an
  // unreferenced asset in a later step.
  return item && item->loadState == LoadState::LoadSucc && item->asset;
}

void WebGLAssetPools::AddLifeExp(AssetItem& item, float now) {
  // Uses that follow closer than addExpLimitTime after the last gain add nothing, so a burst of
  // requests does not carry an asset up through the levels.
  if (now - item.lastAddExpTime < static_cast<float>(setting_.addExpLimitTime)) return;
  // Saturates instead of wrapping after hours of use.
  const int exp = item.lifeExp + setting_.addExpOnUes;
  item.lifeExp = static_cast<std::int16_t>(std::min(exp, int{std::numeric_limits<std::int16_t>::max()}));
  item.lastAddExpTime = now;
  // A call raises the level by one at most, and the last level has no way up, which keeps
  // lifeLevel a valid index. With four thresholds, for example, lastLevel is 3 and an item at
  // level 3 stays there whatever its lifeExp.
  const int lastLevel = static_cast<int>(setting_.lifeLevelUpExps.size()) - 1;
  if (item.lifeLevel < lastLevel && item.lifeExp >= setting_.lifeLevelUpExps[item.lifeLevel])
    ++item.lifeLevel;
}

// ---------------------------------------------------------------- step

void WebGLAssetPools::Update() {
  if (!isInitialized) return;
  // The sweeps see the records as the previous step left them. The passes after them are ordered
  // so that work can flow through in one step: a bundle found in the cache by the download pass
  // can be loaded from in the load pass and answered in the callback pass.
  UnloadAssetPass();
  UnloadBundlePass();
  if (totalWaitDownloadCount >= 1) {
    // Counting down gives the higher priorities the first go at the shared budgets.
    for (int p = kMaxPriorityCount - 1; p >= 0; --p) DownloadPass(p);
  }
  if (totalWaitLoadCount >= 1) {
    curTotalLoadCount = 0;
    for (int p = kMaxPriorityCount - 1; p >= 0; --p) {
      // Once this pool's total is spent, the budgeted priorities are skipped. The ones above
      // kLastBudgeted have had their turn by then, but what they loaded counts towards the same
      // total.
      if (p <= kLastBudgeted && isUseBudgetLimit && curTotalLoadCount >= setting_.maxTotalLoadCountInFrame) {
        continue;
      }
      LoadPass(p);
    }
  }
  CallbackPass();
  // A callback may have destroyed the pool, which leaves nothing to retry.
  if (!isInitialized) return;
  RetryPass();
}

void WebGLAssetPools::DownloadPass(int priority) {
  RecordList<AssetBundleItem>& l = waitDownloadList[static_cast<std::size_t>(priority)];
  l.cursor = l.list.First();
  while (l.cursor) {
    AssetBundleItem& bundle = *l.cursor->Value();
    // The cursor moves on before the work, because the work may unlink or even release the current
    // record.
    l.cursor = l.cursor->Next();
    if (!WorkDownload(bundle)) break;
  }
  l.cursor = nullptr;
}

// True lets the pass go on to the next bundle. False stops this priority for the step, because its
// download budget is used up or a dependency is still on its way; the bundle then keeps its place
// in the list.
bool WebGLAssetPools::WorkDownload(AssetBundleItem& bundle) {
  if (!bundle.waitDownloadIter) return true;
  const LoadPriority priority = bundle.loadPriority;
  const auto p = static_cast<std::size_t>(Index(priority));
  // Despite its name the counter holds downloads in flight: a start adds one and the completion
  // takes it off. With a maximum of 4 and 4 running, nothing more starts at this priority until
  // one of them ends.
  if (isUseBudgetLimit && curDownloadCountInFrames[p] >= setting_.maxDownloadCountInFrames[p]) return false;
  const DepResult deps = RequestDeps(bundle, priority);
  if (deps == DepResult::Waiting) return false;

  UnlinkWaitDownload(bundle);
  // One failed dependency is enough to fail the bundle. Its own download is not tried, no retry is
  // queued, and its waiting items get null in the answer pass.
  if (deps == DepResult::Failed) {
    ReleaseDepItems(bundle);
    bundle.loadState = LoadState::LoadFail;
    FailWaitingAssets(bundle);
    return true;
  }
  if (bundle.loadState == LoadState::LoadBeCancel) {
    ReleaseDepItems(bundle);
    MaybeRecycle(bundle);
    return true;
  }
  if (!TakeCachedBundle(bundle)) StartBundleDownload(bundle, priority);
  return true;
}

// Asks for every dependency still waiting; Waiting until each has arrived or failed.
WebGLAssetPools::DepResult WebGLAssetPools::RequestDeps(AssetBundleItem& bundle, LoadPriority priority) {
  if (bundle.depAbItems.empty()) return DepResult::AllLoaded;
  // By index: a completion may arrive inside the request.
  for (std::size_t i = 0; i < bundle.depAbItems.size(); ++i) {
    DepAbItem* dep = bundle.depAbItems[i];
    if (dep->loadState == LoadState::WaitLoad) StartDepDownload(*dep, priority);
  }
  int settled = 0;
  bool failed = false;
  for (const DepAbItem* dep : bundle.depAbItems) {
    if (dep->loadState == LoadState::LoadFail) failed = true;
    if (dep->loadState == LoadState::LoadFail || dep->loadState == LoadState::LoadSucc) ++settled;
  }
  // Waits for the last dependency even if another has failed already: with three of them, one
  // failed, one loaded and one loading, settled is 2 and the result is Waiting. Failed is reported
  // once none is left in flight.
  if (settled < static_cast<int>(bundle.depAbItems.size())) return DepResult::Waiting;
  return failed ? DepResult::Failed : DepResult::AllLoaded;
}

void WebGLAssetPools::StartDepDownload(DepAbItem& dep, LoadPriority priority) {
  ++curDownloadCountInFrames[static_cast<std::size_t>(Index(priority))];
  // Set before the request, since the completion may run inside it and its result must not be
  // overwritten with Loading.
  dep.loadState = LoadState::Loading;
  // The captured priority makes the in-flight count go down in the slot where it went up, even if
  // the bundle has changed its priority since. The name is a copy because the record may be gone
  // when the pool has ended or been destroyed.
  Source().DownloadAssetBundle(
      dep.bundleName,
      [alive = alive_, this, record = &dep, generation = generation_, priority, name = dep.bundleName](
          Runtime::AssetBundle* assetBundle, LoadResult) {
        if (!*alive || generation != generation_) {
          if (assetBundle) WebGLBundleCache::ReleaseAssetBundle(name);
          return;
        }
        OnDepDownloaded(*record, priority, assetBundle);
      },
      priority, LoadRequester::Dependence);
}

// The bundle cache holds the bundle already: the record has it at once.
bool WebGLAssetPools::TakeCachedBundle(AssetBundleItem& bundle) {
  Runtime::AssetBundle* assetBundle = WebGLBundleCache::GetAssetBundle(bundle.bundleName);
  if (!assetBundle) return false;
  // Nothing was started, so the count of downloads in flight stays as it is. The bundle can be
  // loaded from right away.
  bundle.assetBundle = assetBundle;
  bundle.loadState = LoadState::LoadSucc;
  return true;
}

void WebGLAssetPools::StartBundleDownload(AssetBundleItem& bundle, LoadPriority priority) {
  ++curDownloadCountInFrames[static_cast<std::size_t>(Index(priority))];
  // State and pendingDownloads are set before the request because the completion may arrive inside
  // it. pendingDownloads then keeps MaybeRecycle from releasing the record that the completion
  // points at, even if the bundle is cancelled meanwhile.
  bundle.loadState = LoadState::Loading;
  ++bundle.pendingDownloads;
  Source().DownloadAssetBundle(
      bundle.bundleName,
      [alive = alive_, this, record = &bundle, generation = generation_, priority, name = bundle.bundleName](
          Runtime::AssetBundle* assetBundle, LoadResult result) {
        if (!*alive || generation != generation_) {
          if (assetBundle) WebGLBundleCache::ReleaseAssetBundle(name);
          return;
        }
        OnBundleDownloaded(*record, priority, assetBundle, result);
      },
      priority, setting_.loadRequester);
}

void WebGLAssetPools::OnDepDownloaded(DepAbItem& dep, LoadPriority priority,
                                      Runtime::AssetBundle* assetBundle) {
  int& inFlight = curDownloadCountInFrames[static_cast<std::size_t>(Index(priority))];
  if (inFlight > 0) --inFlight;
  if (!dep.owner) {
    // Let go while downloading: the bundle goes straight back.
    if (assetBundle) WebGLBundleCache::ReleaseAssetBundle(dep.bundleName);
    FreeDep(dep);
    return;
  }
  if (assetBundle) {
    dep.assetBundle = assetBundle;
    dep.loadState = LoadState::LoadSucc;
  } else {
    // A dependency gets no retry of its own. RequestDeps sees the state when the owner is worked
    // next and reports the failure.
    dep.loadState = LoadState::LoadFail;
  }
}

void WebGLAssetPools::OnBundleDownloaded(AssetBundleItem& bundle, LoadPriority priority,
                                         Runtime::AssetBundle* assetBundle, LoadResult result) {
  int& inFlight = curDownloadCountInFrames[static_cast<std::size_t>(Index(priority))];
  if (inFlight > 0) --inFlight;
  --bundle.pendingDownloads;
  if (bundle.loadState != LoadState::Loading) {
    // Cancelled meanwhile: nobody here wants the bundle any more.
    if (assetBundle) WebGLBundleCache::ReleaseAssetBundle(bundle.bundleName);
    MaybeRecycle(bundle);
    return;
  }
  if (assetBundle) {
    bundle.assetBundle = assetBundle;
    bundle.loadState = LoadState::LoadSucc;
    return;
  }
  if (result == LoadResult::Cancel) {
    // Another module with our requester bit withdrew it; we still want the
    // bundle, so it is asked for again.
    bundle.loadState = LoadState::WaitLoad;
    // The bundle joins the end of its priority's list again. A withdrawal is not a failure, so the
    // retry count stays unchanged.
    LinkWaitDownload(bundle, bundle.loadPriority);
    return;
  }
  bundle.loadState = LoadState::LoadFail;
  if (result == LoadResult::BadError) {
    // The state stays LoadFail during the pause, but the link in downloadFailList tells
    // FailedForGood that a retry is coming, and the items go on waiting. After a failure at time
    // 50 the retry is due at 51 for priorities up to UIRawImage and at 50.1 above. Results other
    // than BadError get no retry.
    if (bundle.downloadRetryCount < setting_.maxDownloadRetryCount) {
      ++bundle.downloadRetryCount;
      bundle.downloadNextRetryTime =
          WebGLFrameTime() + (Index(bundle.loadPriority) <= kSlowRetryUpTo ? 1.0f : 0.1f);
      downloadFailList.Link(bundle.downloadFailIter, &bundle);
      return;
    }
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] UpdateDownloading 下载失败 {0} {1}",
                              bundle.bundleName, bundle.downloadRetryCount);
  }
  // Failed for good: the dependencies it holds would otherwise stay held.
  ReleaseDepItems(bundle);
  FailWaitingAssets(bundle);
}

// The bundle failed for good: every waiting asset of it is answered with
// null in the next answer pass and then dropped.
void WebGLAssetPools::FailWaitingAssets(AssetBundleItem& bundle) {
  // The items are collected first because RemoveFromAssets changes the very map that is being
  // walked. Items that have loaded already are left as they are.
  scratch_.clear();
  for (auto& [name, item] : bundle.assets) {
    if (item->loadState == LoadState::WaitLoad) scratch_.push_back(item);
  }
  for (AssetItem* item : scratch_) {
    UnlinkWaitLoad(*item);
    RemoveFromAssets(*item);
    item->loadState = LoadState::LoadFail;
    item->dropAfterAnswer = true;
    waitCallbackAssetList.Link(item->waitCallbackIter, item);
  }
  scratch_.clear();
}

void WebGLAssetPools::LoadPass(int priority) {
  RecordList<AssetItem>& l = waitLoadLists[static_cast<std::size_t>(priority)];
  if (l.list.Count() == 0) return;
  // Starts over with each pass, so this counter limits loads per step, unlike the one for
  // downloads, which counts what is in flight.
  curLoadCountInFrames[static_cast<std::size_t>(priority)] = 0;
  l.cursor = l.list.First();
  while (l.cursor) {
    AssetItem& item = *l.cursor->Value();
    l.cursor = l.cursor->Next();
    if (!WorkLoad(item)) break;
  }
  l.cursor = nullptr;
}

// False means that a budget is spent and the pass for this priority ends. True lets it go on even
// if this item could not load: an item whose bundle has not arrived stays in the list and is
// looked at again in a later step.
bool WebGLAssetPools::WorkLoad(AssetItem& item) {
  if (!item.waitLoadIter) return true;
  if (LoadBudgetSpent(item.loadPriority)) return false;
  if (item.loadState == LoadState::LoadBeCancel) {
    UnlinkWaitLoad(item);
    MaybeRecycle(item);
    return true;
  }
  if (!item.ownABItem) {
    FailCutOffAsset(item);
    return true;
  }
  AssetBundleItem& bundle = *item.ownABItem;
  Runtime::AssetBundle* assetBundle = bundle.assetBundle.Get();
  if (!assetBundle) {
    // Dropped while this asset waited (the idle drop of Low devices): the
    // waiting asset brings its bundle back instead of waiting for good.
    if (bundle.loadState == LoadState::LoadSuccButUnloadFlase) RequestBundleAgain(bundle, item.loadPriority);
    return true;
  }

  Runtime::Object* asset = LoadFromBundle(item, bundle, *assetBundle);
  // LoadFromBundle has already queued the item with LoadFail, so its requests get null in the
  // answer pass. Hold, hook and loaded figures are for successful loads.
  if (!asset) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLAssetPools] UpdateLoadAssetItem 加载失败 {0}, {1}, {2}",
                              item.bundleName, item.assetName, assetBundle->name());
    return true;
  }
  HoldLoaded(item);
  if (IAssetPool* hook = setting_.assetPool) {
    Guard("OnLoadAsset", [&] { hook->OnLoadAsset(item.bundleName, item.assetName, assetBundle, asset); });
  }
  // Comes after the hook because it may drop the asset bundle that the hook is given.
  CountLoadedInBundle(item, bundle);
  AddLoadedFigures(item);
  return true;
}

// Priorities up to UIRenderSync load within the per-priority, per-pool and
// all-pools budgets of the step, while budgets are on.
bool WebGLAssetPools::LoadBudgetSpent(LoadPriority priority) const {
  const auto p = static_cast<std::size_t>(Index(priority));
  return Index(priority) <= kLastBudgeted && isUseBudgetLimit &&
         (curTotalPoolsLoadCountInFrame >= maxTotalPoolsLoadCountInFrame ||
          curTotalLoadCount >= setting_.maxTotalLoadCountInFrame ||
          curLoadCountInFrames[p] >= setting_.maxLoadCountInFrames[p]);
}

// Cut off from its bundle, the record can never load: its requests are answered with null.
void WebGLAssetPools::FailCutOffAsset(AssetItem& item) {
  Runtime::Debug::LogFormat(
      LogType::Error, "[WebGLAssetPools] BigBug!!! UpdateLoadAssetItem, the record has no bundle {0}, {1}",
      item.bundleName, item.assetName);
  UnlinkWaitLoad(item);
  item.loadState = LoadState::LoadFail;
  item.dropAfterAnswer = true;
  waitCallbackAssetList.Link(item.waitCallbackIter, &item);
}

// Counts the load against the budgets, loads the asset from its bundle and
// settles the record for the answer pass; the asset, or null when it failed.
Runtime::Object* WebGLAssetPools::LoadFromBundle(AssetItem& item, AssetBundleItem& bundle,
                                                 Runtime::AssetBundle& assetBundle) {
  UnlinkWaitLoad(item);
  // Queued before the outcome is known, since success and failure both need an answer; Answer
  // reads the state when the item's turn comes.
  waitCallbackAssetList.Link(item.waitCallbackIter, &item);
  ++curTotalLoadCount;
  ++curTotalPoolsLoadCountInFrame;
  if (item.unloadPolicy != WebGLMemory::AssetUnloadPolicy::Normal) ++totalAssetMemPolicyCount;
  ++curLoadCountInFrames[static_cast<std::size_t>(Index(item.loadPriority))];
  item.loadState = LoadState::Loading;

  Runtime::Object* asset = assetBundle.LoadAsset(item.assetName, *assetType_);
  const float now = WebGLFrameTime();
  item.loadState = asset ? LoadState::LoadSucc : LoadState::LoadFail;
  item.asset = asset;
  item.mem = WebGLMemory::CalcAssetMemSize(asset, false);
  // The load itself takes no reference; Answer adds one for each request it serves. The time stamp
  // matters for an item whose requests were cancelled between load and answer: it ages from now on
  // instead of staying loaded for good.
  item.refCount = 0;
  item.lastReleaseTime = now;
  bundle.lastLoadAssetEndTime = now;
  return asset;
}

// A bundle whose counted assets are all loaded is dropped with the unload
// that keeps them.
void WebGLAssetPools::CountLoadedInBundle(const AssetItem& item, AssetBundleItem& bundle) {
  ++bundle.loadedAssetCount;
  if (bundle.loadedAssetCount > bundle.abAssetCount) {
    Runtime::Debug::LogFormat(
        LogType::Error,
        "[WebGLAssetPools] BigBug!!!, UpdateLoadAssetItem 加载的Asset数量超出记录的大小 {0}, {1}, {2}, {3}",
        item.bundleName, item.assetName, bundle.loadedAssetCount, bundle.abAssetCount);
  }
  // With an abAssetCount of 3 the third load gets here. If the cache refuses, nothing changes and
  // the bundle sweep asks again later. A bundle with dependencies is not dropped this way.
  if (bundle.loadedAssetCount >= bundle.abAssetCount && bundle.depAbItems.empty() &&
      bundle.loadState == LoadState::LoadSucc &&
      WebGLBundleCache::TryAssetBundleUnloadFalse(bundle.bundleName, bundle.cacheEntry)) {
    bundle.loadState = LoadState::LoadSuccButUnloadFlase;
    bundle.assetBundle.Reset();
  }
}

// The figures of a new load; ForgetLoadedFigures and the unload take them back.
void WebGLAssetPools::AddLoadedFigures(const AssetItem& item) {
  ++assetCount;
  assetSize += item.mem;
  // The four totals from here on add up loads and are not lowered when an asset goes, unlike
  // assetCount, assetSize and graphicMem.
  ++totalLoadAssetTimes;
  totalLoadAssetSize += item.mem;
  ++totalPoolLoadAssetTimes;
  totalPoolLoadAssetSize += item.mem;
  WebGLMemory::graphicMem += item.mem;
}

// Starts from the first item in each round, because a callback may queue further items or, through
// a request worked on the spot, run this pass itself and empty the list. A changed generation
// means that list and items are gone.
void WebGLAssetPools::CallbackPass() {
  const std::uint64_t generation = generation_;
  while (auto* node = waitCallbackAssetList.list.First()) {
    AssetItem& item = *node->Value();
    waitCallbackAssetList.Unlink(item.waitCallbackIter);
    Answer(item);
    if (generation != generation_) return;
  }
}

void WebGLAssetPools::Answer(AssetItem& item) {
  const bool settled = item.loadState == LoadState::LoadFail || item.loadState == LoadState::LoadSucc;
  if (settled && item.callbackList.Count() > 0) {
    const std::uint64_t generation = generation_;
    if (item.asset) {
      item.lastReleaseTime = 0.0f;
      AddLifeExp(item, WebGLFrameTime());
    }
    // A request leaves the list, the task map and its record before its callback runs. The
    // callback may therefore cancel the other requests, use the serial id again or destroy the
    // pool, and the loop looks for the first request anew each time.
    while (auto* node = item.callbackList.First()) {
      AssetCallbackInfo* info = node->Value();
      item.callbackList.Remove(node);
      UnregisterTask(info->serialId);
      const std::uint64_t serialId = info->serialId;
      LoadAssetCallback callback = std::move(info->callback);
      std::any userData = std::move(info->userData);
      const Runtime::Type* requestType = info->requestType;
      ObjectPools::Release(std::unique_ptr<AssetCallbackInfo>(info));

      // Read again for each request, since an earlier callback may have destroyed the asset. With
      // three requests on a new item, one of them for another type, two get the asset and refCount
      // ends at 2.
      Runtime::Object* asset = item.loadState == LoadState::LoadSucc ? item.asset.Get() : nullptr;
      if (asset && !Matches(asset, requestType)) {
        Runtime::Debug::LogFormat(
            LogType::Error, "[WebGLAssetPools] LoadAsset, the asset is not a {0}: {1}, {2}, {3}",
            requestType->Name(), item.bundleName, item.assetName, asset->GetType().Name());
        asset = nullptr;
      }
      if (asset) ++item.refCount;
      Invoke(callback, serialId, item.bundleName, item.assetName, asset, userData);
      // The pool was destroyed inside the callback and the item released with it, so not even
      // dropAfterAnswer may be read any more.
      if (generation != generation_) return;
    }
    // Nobody took a reference (type mismatches): age it from now.
    if (item.asset && item.refCount <= 0 && item.lastReleaseTime <= 0.0f)
      item.lastReleaseTime = WebGLFrameTime();
  }
  if (item.dropAfterAnswer) DropAsset(item);
}

void WebGLAssetPools::RetryPass() {
  if (downloadFailList.list.Count() == 0) return;
  const float now = WebGLFrameTime();
  for (auto* node = downloadFailList.list.Last(); node;) {
    // Read before the Unlink further down ends this node. The retry count is left alone, so
    // repeated failures reach the maximum and become final.
    auto* previous = node->Previous();
    AssetBundleItem& bundle = *node->Value();
    if (bundle.downloadNextRetryTime <= now) {
      downloadFailList.Unlink(bundle.downloadFailIter);
      bundle.loadState = LoadState::WaitLoad;
      LinkWaitDownload(bundle, bundle.loadPriority);
      // The bundle sweep dropped it while it was failed; it must watch it again.
      LinkBundleSweep(bundle);
    }
    node = previous;
  }
}

// ---------------------------------------------------------------- sweeps

void WebGLAssetPools::UnloadAssetPass() {
  auto& l = waitUnloadAssetList;
  // The cursor survives between steps, so a long list is worked in slices. A look costs 1, an
  // unload 5 more and a hook another 5, and the pass ends below 0: that allows 11 looks without an
  // unload, 2 unloads without a hook (10, 4, -2) or 1 with a hook (10, -1).
  int budget = 10;
  if (!l.cursor) l.cursor = l.First();
  const float now = WebGLFrameTime();
  // The bundle sweep's next records are fetched along the way, so that the
  // two walks wait for memory together rather than one after the other.
  const AssetBundleItem* warm = waitUnloadABList.cursor ? waitUnloadABList.cursor : waitUnloadABList.First();
  // A bundle record that leaves the sweep may be released, and warm may point at it. Once the
  // number of removals has changed, no more is fetched ahead.
  const std::uint64_t removals = waitUnloadABList.removals();
  while (l.cursor) {
    AssetItem& item = *l.cursor;
    l.cursor = l.Next(&item);
    Prefetch(l.cursor);
    if (warm && waitUnloadABList.removals() == removals) {
      // Its bundle-cache entry too: the bundle pass may ask about it.
      WebGLBundleCache::Prefetch(warm->cacheEntry);
      warm = waitUnloadABList.Next(warm);
      Prefetch(warm);
    }
    budget -= 1;
    switch (item.loadState) {
      case LoadState::None:
      case LoadState::LoadFail:
      case LoadState::LoadBeCancel:
        // A failed item that is still in its bundle's map leaves just the sweep and goes on
        // answering requests with null; one without further ties is released.
        l.Remove(&item);
        MaybeRecycle(item);
        break;
      case LoadState::LoadSucc:
        if (item.refCount <= 0 && item.lastReleaseTime > 0.0f) {
          const float life = static_cast<float>(setting_.lifeTimes[static_cast<std::size_t>(item.lifeLevel)]);
          // Compares the share of life that is left with the threshold. With a life of 120, a
          // release at 100 and now at 190, 30 / 120 = 0.25 is left, so the item is due if
          // curKillLessHpPercent is 0.25 or more. A life of 0 is due at once and is kept out of
          // the division.
          const bool due =
              life > 0.0f ? (item.lastReleaseTime + life - now) / life <= WebGLMemory::curKillLessHpPercent
                          : true;
          if (due) {
            if (WebGLMemory::IsNeedUnloadAsset(item.unloadPolicy)) {
              UnloadAssetItem(item, budget);
            } else {
              // The memory policy keeps the asset for now. It loses its experience but not its
              // level, and is judged again when the sweep comes back to it.
              item.lifeExp = 0;
            }
          }
        }
        break;
      default:  // waiting or loading: nothing loaded to unload yet
        break;
    }
    if (budget < 0) break;
  }
  // Where the next step starts: fetched while the rest of the frame runs.
  Prefetch(l.cursor ? l.cursor : l.First());
}

void WebGLAssetPools::UnloadAssetItem(AssetItem& item, int& budget) {
  if (item.unloadPolicy != WebGLMemory::AssetUnloadPolicy::Normal) --totalAssetMemPolicyCount;
  // The item leaves the sweep first, or MaybeRecycle at the end would still find it linked and
  // keep it. The hook then sees the asset alive and the record complete.
  waitUnloadAssetList.Remove(&item);
  if (IAssetPool* hook = setting_.assetPool) {
    Runtime::Object* asset = item.asset.Get();
    Guard("OnUnloadAsset", [&] { hook->OnUnloadAsset(item.bundleName, item.assetName, asset); });
    budget -= 5;
  }
  UnloadAssetByKind(item);
  item.asset.Reset();
  // Has to come before RemoveFromAssets, which clears ownABItem. UnloadAssetByKind needs that
  // pointer as well and has run by now.
  if (item.ownABItem) --item.ownABItem->loadedAssetCount;
  --assetCount;
  assetSize -= item.mem;
  WebGLMemory::graphicMem -= item.mem;
  RemoveFromAssets(item);
  MaybeRecycle(item);
  budget -= 5;
}

// Gives up this item's own claims first, the texture count and the hold, so that what HoldCount
// and SpriteTextureUsers still report belongs to others. The kind of the asset then decides how it
// is unloaded.
void WebGLAssetPools::UnloadAssetByKind(AssetItem& item) {
  // This sprite no longer shows its texture; others may.
  bool textureFree = true;
  if (item.spriteTextureId) {
    auto& users = SpriteTextureUsers();
    if (auto it = users.find(item.spriteTextureId); it != users.end()) {
      // Two pooled sprites on one texture count 2. Unloading the first leaves 1 and the texture
      // stays; unloading the second reaches 0, and the texture can go too unless something else
      // holds it.
      textureFree = --it->second <= 0;
      if (textureFree) users.erase(it);
    }
    item.spriteTextureId = 0;
  }
  UnholdLoaded(item);
  Runtime::Object* asset = item.asset.Get();
  // Another pool loaded the same object and still holds it: it stays.
  if (asset && Runtime::Resources::HoldCount(asset) > 0) return;
  if (!asset) {
    Runtime::Debug::LogFormat(
        LogType::Error,
        "[WebGLAssetPools] BigBug!!!, UpdateUnloadAsset, 资源已被其他地方释放或者加载失败？: "
        "{0} {1} {2}",
        item.bundleName, waitUnloadAssetList.Count(), item.assetName);
    return;
  }
  if (asset->IsA<Runtime::GameObject>()) {
    // A template goes with its bundle, unless the bundle is gone already.
    const AssetBundleItem* bundle = item.ownABItem;
    if (bundle && bundle->loadState == LoadState::LoadSuccButUnloadFlase)
      Runtime::Object::DestroyImmediate(asset);
    return;
  }
  if (asset->IsA<Runtime::Sprite>()) {
    Runtime::Texture2D* texture = static_cast<Runtime::Sprite*>(asset)->texture();
    // Shared textures stay while another pooled sprite or any holder uses them.
    if (texture && textureFree && Runtime::Resources::HoldCount(texture) == 0) {
      Runtime::Resources::UnloadAsset(texture);
    }
    Runtime::Resources::UnloadAsset(asset);
    return;
  }
  if (SpriteTextureUsers().contains(asset->GetInstanceID())) return;  // a pooled sprite still shows it
  Runtime::Resources::UnloadAsset(asset);
}

void WebGLAssetPools::UnloadBundlePass() {
  auto& l = waitUnloadABList;
  // A look costs 1, and a drop or the removal of an emptied bundle 5 more. A pass therefore ends
  // after 21 plain looks at the latest, or after 4 drops in a row (20, 14, 8, 2, -4).
  int budget = 20;
  if (!l.cursor) l.cursor = l.First();
  const float now = WebGLFrameTime();
  const bool low = WebGLMemory::memoryCapacity == WebGLMemory::MemoryCapacity::Low;
  // If the cache refuses, nothing changes and the record stays in the sweep to be asked about
  // again. After a drop it leaves the sweep but stays in abDic, where LoadAsset and WorkLoad
  // recognise the state and request the bundle again.
  const auto dropBundle = [&](AssetBundleItem& bundle) {
    if (!WebGLBundleCache::TryAssetBundleUnloadFalse(bundle.bundleName, bundle.cacheEntry)) return false;
    l.Remove(&bundle);
    bundle.assetBundle.Reset();
    bundle.loadState = LoadState::LoadSuccButUnloadFlase;
    budget -= 5;
    return true;
  };
  while (l.cursor) {
    AssetBundleItem& bundle = *l.cursor;
    budget -= 1;
    // A record still waiting or downloading holds the pass here until it settles.
    if (bundle.loadState == LoadState::WaitLoad || bundle.loadState == LoadState::Loading) break;
    // Moved on after the waiting test, so that a pass held there resumes at the same record, and
    // before the work below, which may release the record.
    l.cursor = l.Next(&bundle);
    Prefetch(l.cursor);
    // The next record's bundle-cache entry is asked about as often as the
    // record is looked at (a refused bundle is asked again at every visit).
    if (l.cursor) WebGLBundleCache::Prefetch(l.cursor->cacheEntry);
    const bool succ = bundle.loadState == LoadState::LoadSucc;
    if (bundle.loadState == LoadState::None || bundle.loadState == LoadState::LoadFail ||
        bundle.loadState == LoadState::LoadBeCancel) {
      // A failed bundle leaves the sweep but stays in abDic. RetryPass and RequestBundleAgain link
      // it here again when they bring it back.
      l.Remove(&bundle);
      MaybeRecycle(bundle);
    } else if (bundle.assetRecordCount == 0) {
      l.Remove(&bundle);
      // Only a bundle that is still loaded is given back. One in state LoadSuccButUnloadFlase went
      // through TryAssetBundleUnloadFalse already and had no dependencies at that time.
      if (succ) {
        WebGLBundleCache::ReleaseAssetBundle(bundle.bundleName);
        bundle.assetBundle.Reset();
        ReleaseDepItems(bundle);
      }
      bundle.loadState = LoadState::None;
      RemoveFromAbDic(bundle);
      MaybeRecycle(bundle);
      budget -= 5;
    } else if (succ) {
      // Cheap tests first: most records are passed over, reading one cache line.
      bool settledHere = false;
      if (low && bundle.lastLoadAssetEndTime > 0.0f) {
        // With an autoIdle of 30, a bundle idle for less than 5 seconds is passed over and one
        // idle for 30 or more is due whatever its name. In between the name decides: an icon
        // bundle idle for 12 seconds is due, another one is not.
        const float idleFor = now - bundle.lastLoadAssetEndTime;
        const auto autoIdle = static_cast<float>(setting_.autoUnloadFalseInOverTime);
        // The name is read only when the idle time alone does not decide.
        if (idleFor >= std::min(kIconIdleSeconds, autoIdle) && bundle.depAbItems.empty() &&
            (idleFor >= std::max(kIconIdleSeconds, autoIdle) ||
             idleFor >= (IsIconBundle(bundle.bundleName) ? kIconIdleSeconds : autoIdle))) {
          if (dropBundle(bundle)) bundle.lastLoadAssetEndTime = 0.0f;
          settledHere = true;  // dropped, or passed over when the cache refused
        }
      }
      // The second reason for a drop applies at any memory capacity and without an idle time: the
      // counted assets are all loaded. It is left out when the idle test has asked the cache
      // already, so a visit asks once at most.
      if (!settledHere && bundle.abAssetCount > 0 && bundle.loadedAssetCount >= bundle.abAssetCount &&
          bundle.depAbItems.empty()) {
        dropBundle(bundle);
      }
    }
    if (budget < 0) break;
  }
  Prefetch(l.cursor ? l.cursor : l.First());
}

}  // namespace SrpEngine::WebGL
