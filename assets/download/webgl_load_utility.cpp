/*
 * Schedules bundle loads: a request becomes an item in a queue for its priority, and Update walks
 * the queues from the highest index down, answering items from the disk cache or starting
 * transfers while slots are free. A finished transfer is checked for size and md5, then written to
 * the cache or opened from memory. A failed try puts the item back in its queue until its retries
 * are spent, after which the completions run. Everything shares one process-wide State without
 * locks, so calls and completions must not overlap on different threads. Bundle requests are
 * refused before Initialize, and waiting items move only when Update is called.
 */
#include "assets/download/webgl_load_utility.h"

#include <array>
#include <exception>
#include <unordered_map>
#include <vector>

#include "assets/pools/string_keys.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_shared.h"
#include "assets/download/webgl_update_url.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/http/web_request.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace SrpEngine::WebGL {

namespace {

using Runtime::LogType;
using Runtime::WebRequest;
using Complete = WebGLLoadUtility::Complete;

// One load from request to completion, owned by State::items. The queues and loadingDic hold plain
// pointers to it, so it must be out of both before it goes back to the pool. Between queue and
// completion it may be in neither a queue nor a transfer, while its cache write is pending.
struct LoadItem {
  std::uint64_t id = 0;
  std::string bundleName;
  std::string md5;
  std::string extension;
  std::int32_t size = 0;
  std::int32_t timeout = 0;
  bool isLua = false;
  // Byte count of the last try that failed on size or transport; 0 means there is none to compare
  // with.
  std::int32_t lastDownloadedBytes = 0;
  std::string lastWrongMd5;  // digest of the last try that had the right size but not the right md5
  std::int32_t retryCount = 0;
  std::string updateUrl;  // the update URL of the last transfer
  LoadPriority loadPriority = LoadPriority::Normal;
  // The LoadRequester bits of those still wanting the bundle. At zero the next walk that meets the
  // item in a queue cancels it.
  std::int32_t loadRequesterFlag = 0;
  // Links of the priority queue; waiting is true while linked.
  bool waiting = false;
  LoadItem* prev = nullptr;
  LoadItem* next = nullptr;
  std::vector<Complete> completes;
  std::unique_ptr<WebRequest> www;

  // Leaves id alone, since AcquireItem gives a new one. It clears the links without repairing the
  // neighbours, so the item must be unlinked first or, as in Clear, the queues dropped whole.
  void Reset() {
    bundleName.clear();
    md5.clear();
    extension.clear();
    size = timeout = lastDownloadedBytes = retryCount = loadRequesterFlag = 0;
    lastWrongMd5.clear();
    updateUrl.clear();
    isLua = waiting = false;
    loadPriority = LoadPriority::Normal;
    prev = next = nullptr;
    completes.clear();
    www.reset();
  }
};

// One priority's queue. While a pass walks it, walkNext is the next item to
// visit; unlinking that item moves it on, and an item appended at the end
// of the walk becomes it, so items appended during the walk are reached.
struct Queue {
  LoadItem* head = nullptr;
  LoadItem* tail = nullptr;
  LoadItem* walkNext = nullptr;
  bool walking = false;
  int count = 0;
};

struct State {
  bool isInitialized = false;
  int downloadingCount = 0;
  int maxDownloadingCount = 15;
  int syncLoadCountOnce = 0;
  int maxSyncLoadingCountOnce = 5;
  int wxCacheCheckCountOnce = 0;
  int busyQueueDownloadingCount = 6;
  int maxRetryCount = 10;
  int timeout = 10;
  bool openTimeOut = true;
  IWebGLLoad* iWebglLoad = nullptr;
  WebGLLoadUtility::CollectDownloadAction collectDownloadAction;
  WebGLLoadUtility::DelDiskCacheFileAction delDiskCacheFileAction;
  bool isUseSyncLoadFromWxCache = false;
  bool isUseUIHighPriority = false;
  bool isDebugNetOff = false;
  std::string ipAddress;
  std::int64_t totalDownloadedAssetBundleSize = 0;
  std::int64_t downloadedAssetBundleSize = 0;
  std::int32_t totaDownloadCount = 0;
  std::int32_t downloadedAsstetBundleCount = 0;

  std::array<Queue, kMaxPriorityCount> queues;
  std::unordered_map<std::uint64_t, std::unique_ptr<LoadItem>> items;  // every live item
  std::vector<std::unique_ptr<LoadItem>> pool;
  // Items by bundle name, so that a second request joins the first. Lua items are not entered
  // here.
  StringMap<LoadItem*> loadingDic;
  // A name enters when its item is queued, not when the bundle arrives, and stays until Clear.
  StringSet downloadedAbNameSet;
  std::uint64_t nextItemId = 1;
  // Raised by Clear: answers of an older generation are dropped.
  std::uint64_t generation = 1;
};

// Never destroyed: transfers may still be torn down while the process exits.
State& S() {
  static State* const state = new State();
  return *state;
}

int Index(LoadPriority priority) {
  return static_cast<int>(priority);
}

// Whatever a completion throws stops here, so the other completions of the item and the rest of an
// Update walk still run.
void Call(const Complete& complete, Runtime::AssetBundle* bundle, LoadResult result) {
  if (!complete) return;
  try {
    complete(bundle, result);
  } catch (const std::exception& e) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLLoadUtility] completion failed: {0}", e.what());
  } catch (...) {
    Runtime::Debug::LogError("[WebGLLoadUtility] completion failed");
  }
}

// Appends, so items of one priority are visited in the order they were queued. The priority
// indexes the array unchecked and must already be in range.
void Enqueue(LoadItem& item) {
  Queue& q = S().queues[static_cast<std::size_t>(Index(item.loadPriority))];
  item.waiting = true;
  item.prev = q.tail;
  item.next = nullptr;
  (q.tail ? q.tail->next : q.head) = &item;
  q.tail = &item;
  ++q.count;
  if (q.walking && !q.walkNext) q.walkNext = &item;
}

// Does nothing for an item that is not queued. The queue is found through loadPriority, which must
// therefore not change while the item is linked, or another queue's ends and count would be
// altered.
void Unlink(LoadItem& item) {
  if (!item.waiting) return;
  Queue& q = S().queues[static_cast<std::size_t>(Index(item.loadPriority))];
  if (q.walkNext == &item) q.walkNext = item.next;
  (item.prev ? item.prev->next : q.head) = item.next;
  (item.next ? item.next->prev : q.tail) = item.prev;
  item.prev = item.next = nullptr;
  item.waiting = false;
  --q.count;
}

LoadItem& AcquireItem() {
  State& s = S();
  std::unique_ptr<LoadItem> item;
  if (s.pool.empty()) {
    item = std::make_unique<LoadItem>();
  } else {
    item = std::move(s.pool.back());
    s.pool.pop_back();
  }
  // A reused item gets a new id as well, so a late answer for its former load finds nothing
  // instead of hitting the new one. The map holds a pointer, so the returned reference stays valid
  // while the map grows.
  item->id = s.nextItemId++;
  LoadItem& ref = *item;
  s.items.emplace(ref.id, std::move(item));
  return ref;
}

// Unlinks the item, forgets it and gives it back to the pool. The caller has
// taken what it still needs from it.
void ReleaseItem(LoadItem& item) {
  State& s = S();
  Unlink(item);
  // An entry under a Lua item's name would belong to a different load, so it is left alone. The
  // lookup has to come before Reset clears the name.
  if (!item.isLua) {
    const auto it = s.loadingDic.find(item.bundleName);
    if (it != s.loadingDic.end() && it->second == &item) s.loadingDic.erase(it);
  }
  const auto owned = s.items.find(item.id);
  std::unique_ptr<LoadItem> back = std::move(owned->second);
  s.items.erase(owned);
  back->Reset();
  s.pool.push_back(std::move(back));
}

LoadItem* FindItem(std::uint64_t id) {
  const auto it = S().items.find(id);
  return it == S().items.end() ? nullptr : it->second.get();
}

void CompleteItem(LoadItem& item, Runtime::AssetBundle* bundle, LoadResult result) {
  State& s = S();
  s.totalDownloadedAssetBundleSize += item.size;
  // Everything needed later is copied out first, because ReleaseItem resets the item. It is
  // released before the completions run, so one that asks for the same bundle again does not join
  // a load that is already over.
  const std::string name = item.bundleName;
  const std::int32_t size = item.size;
  const bool switchUrl = item.retryCount >= s.maxRetryCount;
  const std::string failedUrl = item.updateUrl;
  std::vector<Complete> completes = std::move(item.completes);

  if (bundle) {
    // The bundle may be the one the cache already holds under this name, in which case it is not
    // offered again.
    if (WebGLBundleCache::PeekAssetBundle(name) != bundle &&
        !WebGLBundleCache::CacheAssetBundle(name, bundle, size)) {
      // Refused (not initialised, or another bundle under this name): nobody
      // would ever unload the offered one.
      bundle->Unload(true);
    }
    if (s.collectDownloadAction) {
      s.collectDownloadAction(name, s.iWebglLoad ? s.iWebglLoad->GetMainRoleLevel() : 0, size);
    }
  }
  ReleaseItem(item);

  // All bundles are fetched before the first completion runs, so what one completion does to the
  // cache does not change what the later ones are handed. On failure the list stays null.
  std::vector<Runtime::AssetBundle*> given(completes.size(), nullptr);
  if (bundle) {
    for (auto& b : given) b = WebGLBundleCache::GetAssetBundle(name);
  }
  for (std::size_t i = 0; i < completes.size(); ++i) {
    // A bundle the cache would not keep is no success for the caller.
    const LoadResult r = result == LoadResult::Succ && !given[i] ? LoadResult::ErrorFile : result;
    Call(completes[i], given[i], r);
  }
  // Away from the URL this item used; another item that failed there may have switched already.
  if (switchUrl) WebGLUpdateUrl::SwitchUpdateUrlFrom(failedUrl);
}

// The item is released before its completions hear of the cancel, so they may request the same
// bundle again and get a new item.
void CancelItem(LoadItem& item) {
  std::vector<Complete> completes = std::move(item.completes);
  ReleaseItem(item);
  for (const Complete& complete : completes) Call(complete, nullptr, LoadResult::Cancel);
}

// Ends one try. With maxRetryCount 10, tries fail at retryCount 0 to 9 and are queued again; the
// failure at 10 completes the item, which makes eleven tries. The result of an earlier failure is
// dropped, so callers see only the last one.
void FinishTry(LoadItem& item, Runtime::AssetBundle* bundle, LoadResult result) {
  item.www.reset();
  if (bundle || item.retryCount >= S().maxRetryCount) {
    CompleteItem(item, bundle, result);
    return;
  }
  ++item.retryCount;
  // The item goes to the tail of its priority's queue and waits for an Update walk, behind the
  // items already there.
  Enqueue(item);
}

// A write's answer; the item may be gone when the scheduler was cleared meanwhile.
void OnTryFinished(std::uint64_t id, std::uint64_t generation, const std::string& bundleName,
                   Runtime::AssetBundle* bundle, LoadResult result) {
  LoadItem* item = generation == S().generation ? FindItem(id) : nullptr;
  if (!item) {
    // Nobody will receive this bundle any more, so it is unloaded, unless it is the very one the
    // cache holds for others.
    if (bundle && WebGLBundleCache::PeekAssetBundle(bundleName) != bundle) bundle->Unload(true);
    return;
  }
  FinishTry(*item, bundle, result);
}

// The response, whose md5 matched, taken over without a copy.
Runtime::AssetBundle* OpenFromMemory(const std::string& bundleName, WebRequest& www) {
  // A bundle already open under this name is used, and the received bytes are then left in the
  // request.
  if (Runtime::AssetBundle* open = WebGLBundleCache::PeekAssetBundle(bundleName)) return open;
  return Runtime::AssetBundle::LoadFromVerifiedBytes(www.TakeData());
}

void OnTransferDone(std::uint64_t id, std::uint64_t generation) {
  State& s = S();
  LoadItem* found = generation == s.generation ? FindItem(id) : nullptr;
  if (!found) return;
  LoadItem& item = *found;
  // The slot is given back before the outcome is known, so neither a retry in the queue nor a
  // pending cache write occupies one.
  if (s.downloadingCount > 0) --s.downloadingCount;
  WebRequest& www = *item.www;

  const std::uint64_t received = www.DownloadedBytes();
  // A size of 0 or less means there is nothing to compare, and the size check is skipped.
  const bool wrongSize = item.size > 0 && received != static_cast<std::uint64_t>(item.size);
  // With the debug switch on, a transfer that really succeeded is treated as a failed one.
  const bool nothingReceived = s.isDebugNetOff || received == 0;
  if (wrongSize || nothingReceived || www.Result() != Runtime::WebRequestResult::Success) {
    // The same wrong size twice points to the file and not to the network. With 1000 bytes
    // expected, a first answer of 800 is BadError and a second of 800 is ErrorFile. The comparison
    // must come before the count is overwritten below.
    const bool repeatedWrongSize = wrongSize && item.lastDownloadedBytes > 0 &&
                                   received == static_cast<std::uint64_t>(item.lastDownloadedBytes);
    Runtime::Debug::LogFormat(
        LogType::Error,
        repeatedWrongSize ? "[WebGLLoadUtility] CoroutineDownloadInWeb 下载失败, 可能出Bug，文件大小对不上， "
                            "{0} {1} {2}, 尝试次数：{3}, 错误code:{4}, clientIP:{5}"
                          : "[WebGLLoadUtility] CoroutineDownloadInWeb 下载失败, 可能网络不好， {0} {1} {2}, "
                            "尝试次数：{3}, 错误code:{4}, clientIP:{5}",
        www.Url(), item.size, received, item.retryCount, LoadShared::ErrorCode(www), s.ipAddress);
    // The field has 32 bits, so a larger count is held at the greatest value it can store.
    item.lastDownloadedBytes = static_cast<std::int32_t>(std::min<std::uint64_t>(received, 0x7fffffff));
    FinishTry(item, nullptr, repeatedWrongSize ? LoadResult::ErrorFile : LoadResult::BadError);
    return;
  }

  // Nothing is written or opened before it matches the manifest. The digest
  // was taken as the bytes arrived.
  const std::string digest = www.Md5Hex();
  if (!WebGLLoadCache::SameMd5(digest, item.md5)) {
    // The same reasoning as for the size: one wrong digest may be a damaged transfer, the same one
    // twice in a row is reported as a bad file.
    const bool repeated = !item.lastWrongMd5.empty() && item.lastWrongMd5 == digest;
    Runtime::Debug::LogFormat(LogType::Error,
                              "[WebGLLoadUtility] CoroutineDownloadInWeb 下载失败, md5不一致， {0} {1} {2}, "
                              "尝试次数：{3}, clientIP:{4}",
                              www.Url(), item.md5, digest, item.retryCount, s.ipAddress);
    item.lastWrongMd5 = digest;
    FinishTry(item, nullptr, repeated ? LoadResult::ErrorFile : LoadResult::BadError);
    return;
  }

  if (WebGLLoadCache::IsUseCache()) {
    // True only for priorities strictly above UIRawImage.
    const bool isSync = Index(item.loadPriority) > Index(LoadPriority::UIRawImage);
    // The request moves into the write, but the item stays in items and loadingDic, so further
    // requests for the bundle still join it. The callback holds id and generation instead of the
    // item, which may be gone by then, and its own copy of the name for that case.
    WebGLLoadCache::TryWriteCache(
        item.bundleName, item.md5, item.extension, item.isLua, item.size, std::move(item.www),
        [id, generation, name = item.bundleName](Runtime::AssetBundle* bundle, LoadResult result) {
          OnTryFinished(id, generation, name, bundle, result);
        },
        isSync);
    return;
  }
  // Without the disk cache the bundle is opened straight from the response.
  Runtime::AssetBundle* bundle = OpenFromMemory(item.bundleName, www);
  // A response that cannot be opened counts as a failed try and is fetched again while retries are
  // left.
  FinishTry(item, bundle, bundle ? LoadResult::Succ : LoadResult::ExceptionFile);
}

void StartTransfer(LoadItem& item) {
  State& s = S();
  // Read anew for each try, so a retry after a switch goes to the new URL. It is stored because
  // CompleteItem must switch away from the URL that was really used.
  item.updateUrl = WebGLUpdateUrl::GetUpdateUrl();
  // Bundle "ui" with md5 "ab12" and extension ".x" is fetched from "ui_ab12.x" under the update
  // URL, and a Lua bundle from the LuaAssetBundle folder below it.
  const std::string url = item.isLua ? Runtime::Format("{0}/LuaAssetBundle/{1}_{2}{3}", item.updateUrl,
                                                       item.bundleName, item.md5, item.extension)
                                     : Runtime::Format("{0}/{1}_{2}{3}", item.updateUrl, item.bundleName,
                                                       item.md5, item.extension);
  item.www = WebRequest::Get(url);
  item.www->EnableMd5();
  // With the disk cache the body goes to a file beside its cache file, which
  // the write renames once the md5 matched; it is kept in memory as well, for
  // the bundle is opened from it at once.
  WebGLLoadCache::PrepareDownload(*item.www, item.bundleName, item.md5, item.extension, item.isLua);
  item.www->KeepBodyInMemory();
  if (s.openTimeOut) item.www->SetTimeout(item.timeout);
  const std::uint64_t id = item.id, generation = s.generation;
  item.www->SetCompleted([id, generation](WebRequest&) { OnTransferDone(id, generation); });
  // Counted before Send. If the transfer ended inside Send, counting afterwards would leave a slot
  // taken for good.
  ++s.downloadingCount;
  ++s.totaDownloadCount;
  item.www->Send();
}

// Offers a waiting item to the file-system path; true when it was taken.
bool Offer(LoadItem& item) {
  State& s = S();
  // The disk cache is asked even when all slots are taken, so stored bundles are not held up by
  // running transfers.
  if (WebGLLoadCache::IsUseCache()) {
    if (Runtime::AssetBundle* bundle =
            WebGLLoadCache::TryReadCache(item.bundleName, item.md5, item.extension, item.isLua, item.size)) {
      Unlink(item);
      CompleteItem(item, bundle, LoadResult::Succ);
      return true;
    }
  }
  if (s.downloadingCount >= s.maxDownloadingCount) return false;
  // Must come before the transfer starts, because a failed try links the item again, and linking
  // it twice would break the queue.
  Unlink(item);
  StartTransfer(item);
  return true;
}

// Returns true when the request was refused. The completion has then already been called, so the
// caller must just return.
bool RefuseBeforeInitialize(std::string_view what, std::string_view bundleName, const Complete& complete) {
  if (S().isInitialized) return false;
  Runtime::Debug::LogFormat(LogType::Error, "[WebGLLoadUtility] BigBug!!!, {0}失败，未初始化 {1}", what,
                            bundleName);
  Call(complete, nullptr, LoadResult::BadError);
  return true;
}

// Bundle and md5 become a file name in the cache and a path on the server. A
// name that reads as a download temporary could be taken for one (and
// deleted at start-up), or a temporary for it.
bool IsSafeName(std::string_view bundleName, std::string_view md5, std::string_view extension) {
  const std::string name = WebGLLoadCache::CacheFileName(bundleName, md5, extension, false);
  return Runtime::TemporaryOwner(name) == 0 && Runtime::ConfinePath("cache", name).has_value();
}

// The priority becomes an array index, so a value outside the range is logged and replaced by
// Normal.
LoadPriority CheckedPriority(LoadPriority priority) {
  if (Index(priority) >= 0 && Index(priority) < kMaxPriorityCount) return priority;
  Runtime::Debug::LogFormat(LogType::Error, "[WebGLLoadUtility] BigBug!!!, 无效的优先级 {0}",
                            Index(priority));
  return LoadPriority::Normal;
}

// Answers at once when it can: refused, not in the manifest, or already in the bundle cache. The
// completion may therefore run before this returns. Otherwise the request joins the load in
// progress or queues a new item.
void Request(std::string_view bundleName, std::string_view md5, std::string_view extension, std::int32_t size,
             Complete complete, LoadPriority priority, LoadRequester requester) {
  State& s = S();
  if (RefuseBeforeInitialize("DownloadAssetBundle", bundleName, complete)) return;
  if (bundleName.empty() || md5.empty() || !IsSafeName(bundleName, md5, extension)) {
    Runtime::Debug::LogFormat(
        LogType::Error,
        "[WebGLLoadUtility] DownloadAssetBundle失败，加载的bundle不在manifest中 bundleName={0}, md5={1}",
        bundleName, md5);
    Call(complete, nullptr, LoadResult::NotExists);
    return;
  }
  priority = CheckedPriority(priority);
  if (Runtime::AssetBundle* bundle = WebGLBundleCache::GetAssetBundle(bundleName)) {
    Call(complete, bundle, LoadResult::Succ);
    return;
  }
  const auto bit = static_cast<std::int32_t>(requester);
  if (const auto it = s.loadingDic.find(bundleName); it != s.loadingDic.end()) {
    LoadItem& item = *it->second;
    WebGLLoadUtility::TryChangeDownloadPriority(bundleName, priority);
    // Only a log: the request is joined all the same. Dependence is exempt, so several loads may
    // ask for one dependency under that flag without a message.
    if (requester != LoadRequester::Dependence && (item.loadRequesterFlag & bit) != 0) {
      Runtime::Debug::LogFormat(LogType::Error,
                                "[WebGLLoadUtility] BigBug!!!, 同个模块在请求相同的资源加载 {0}, {1}, {2}",
                                bundleName, item.loadRequesterFlag, LoadRequesterName(requester));
    }
    // This also revives an item whose last requester had cancelled, provided no walk has removed
    // it yet.
    item.loadRequesterFlag |= bit;
    item.completes.push_back(std::move(complete));
    return;
  }
  // A name adds to these totals once until Clear, however often it is loaded again.
  if (s.downloadedAbNameSet.emplace(bundleName).second) {
    s.downloadedAssetBundleSize += size;
    ++s.downloadedAsstetBundleCount;
  }
  LoadItem& item = AcquireItem();
  item.bundleName = std::string(bundleName);
  item.md5 = std::string(md5);
  item.extension = std::string(extension);
  item.size = size;
  item.timeout = WebGLLoadUtility::CalTimeoutBySize(size);
  item.completes.push_back(std::move(complete));
  item.isLua = false;
  item.loadPriority = priority;
  item.loadRequesterFlag = bit;
  // Nothing is transferred here; an Update walk starts the item. A request made from a completion
  // during a walk can still be reached by that walk.
  Enqueue(item);
  s.loadingDic.emplace(item.bundleName, &item);
}

}  // namespace

bool LoadShared::UseTimeouts() {
  return S().openTimeOut;
}

IWebGLLoad* LoadShared::SyncWxCache() {
  const State& s = S();
  return s.isUseSyncLoadFromWxCache ? s.iWebglLoad : nullptr;
}

std::string LoadShared::ErrorCode(const WebRequest& www) {
  return www.Error().empty() ? std::string(Runtime::WebRequestResultName(www.Result())) : www.Error();
}

void WebGLLoadUtility::Initialize(std::string ipAddress) {
  State& s = S();
  s.ipAddress = std::move(ipAddress);
  // Items still waiting from before stay in their queues and are served.
  s.isInitialized = true;
}

// Drops every load without calling its completions, so whoever waits for one must not depend on an
// answer. The limits, the timeout, the host interface and the IP address are kept.
void WebGLLoadUtility::Clear() {
  State& s = S();
  if (!s.isInitialized) return;
  s.isInitialized = false;
  ++s.generation;
  s.downloadingCount = s.syncLoadCountOnce = s.wxCacheCheckCountOnce = 0;
  s.totalDownloadedAssetBundleSize = s.downloadedAssetBundleSize = 0;
  s.totaDownloadCount = s.downloadedAsstetBundleCount = 0;
  s.downloadedAbNameSet.clear();
  s.loadingDic.clear();
  s.collectDownloadAction = nullptr;
  s.delDiskCacheFileAction = nullptr;
  s.isUseUIHighPriority = false;
  // Replaced whole, the walk flags included, instead of unlinking item by item. An Update that is
  // still on the stack must not touch its queue afterwards.
  s.queues = {};
  // Destroying a request aborts its transfer; its completion never runs.
  auto items = std::move(s.items);
  s.items.clear();
  for (auto& [id, item] : items) {
    item->Reset();
    s.pool.push_back(std::move(item));
  }
}

// Visits every waiting item of a queue, not just the head, since a later one may be in the disk
// cache while an earlier one lacks a slot.
void WebGLLoadUtility::Update() {
  State& s = S();
  if (!s.isInitialized) return;
  s.syncLoadCountOnce = 0;
  const std::uint64_t generation = s.generation;
  for (int p = kMaxPriorityCount - 1; p >= 0; --p) {
    if (s.syncLoadCountOnce + s.downloadingCount >= s.maxDownloadingCount + s.maxSyncLoadingCountOnce) break;
    Queue& q = s.queues[static_cast<std::size_t>(p)];
    q.walking = true;
    q.walkNext = q.head;
    while (q.walkNext) {
      LoadItem& item = *q.walkNext;
      // Moved on before the item is handled, because handling may release it and clear its links.
      q.walkNext = item.next;
      // Cancelled by all its requesters while it waited; its completions get Cancel here.
      if (item.loadRequesterFlag == 0) {
        Unlink(item);
        CancelItem(item);
      } else {
        Offer(item);
      }
      // A completion called Clear, so the queues were emptied and the item reset. Going on would
      // walk a state that this pass no longer belongs to.
      if (generation != s.generation) return;  // cleared by a completion
    }
    q.walking = false;
  }
}

void WebGLLoadUtility::DownloadAssetBundle(std::string_view bundleName, Complete complete,
                                           LoadPriority loadPriority, LoadRequester loadRequester) {
  const auto* info = WebGLAssetBundleManifest::Find(bundleName);
  // A bundle missing from the manifest leaves the md5 empty, which Request answers with NotExists.
  const std::string md5 = info ? std::string(info->md5) : std::string();
  Request(bundleName, md5, abExtension, info ? info->size : 0, std::move(complete), loadPriority,
          loadRequester);
}

void WebGLLoadUtility::DownloadAssetBundle(std::string_view bundleName, Complete complete,
                                           LoadPriority loadPriority) {
  DownloadAssetBundle(bundleName, std::move(complete), loadPriority, LoadRequester::Unknown);
}

void WebGLLoadUtility::DownloadAssetBundle(std::string_view bundleName, std::string_view md5,
                                           std::string_view extension, std::int32_t size, Complete complete,
                                           LoadPriority loadPriority) {
  Request(bundleName, md5, extension, size, std::move(complete), loadPriority, LoadRequester::Unknown);
}

// Always queues a new item at High priority. Since Lua items are not in loadingDic, two requests
// for one name are two loads, and CancleDownload and TryChangeDownloadPriority do not reach them.
void WebGLLoadUtility::DownloadLuaAssetBundle(std::string_view bundleName, std::string_view md5,
                                              std::int32_t size, Complete complete) {
  State& s = S();
  if (RefuseBeforeInitialize("DownloadLuaAssetBundle", bundleName, complete)) return;
  if (bundleName.empty() || md5.empty() || !IsSafeName(bundleName, md5, abExtension)) {
    Runtime::Debug::LogFormat(
        LogType::Error,
        "[WebGLLoadUtility] DownloadLuaAssetBundle失败，加载的bundle不在manifest中 bundleName={0}, md5={1}",
        bundleName, md5);
    Call(complete, nullptr, LoadResult::NotExists);
    return;
  }
  s.totalDownloadedAssetBundleSize += size;
  s.downloadedAssetBundleSize += size;
  LoadItem& item = AcquireItem();
  item.bundleName = std::string(bundleName);
  item.md5 = std::string(md5);
  item.extension = abExtension;
  item.size = size;
  item.timeout = CalTimeoutBySize(size);
  item.completes.push_back(std::move(complete));
  item.isLua = true;
  item.loadPriority = LoadPriority::High;
  item.loadRequesterFlag = static_cast<std::int32_t>(LoadRequester::Unknown);
  Enqueue(item);
}

// Withdraws one requester's interest and calls no completion itself. The item goes only when no
// bit is left and a walk meets it in its queue; a transfer already running goes on, and if it
// succeeds its completions still get the bundle.
void WebGLLoadUtility::CancleDownload(std::string_view bundleName, LoadRequester loadRequester) {
  State& s = S();
  const auto it = s.loadingDic.find(bundleName);
  if (it == s.loadingDic.end()) {
    Runtime::Debug::LogFormat(
        LogType::Error, "[WebGLLoadUtility] BigBug!!!, CancleDownload失败，对应的Bundle并未在加载中, {0}",
        bundleName);
    return;
  }
  LoadItem& item = *it->second;
  const auto bits = static_cast<std::int32_t>(loadRequester);
  if ((item.loadRequesterFlag & bits) != 0) {
    item.loadRequesterFlag &= ~bits;
    return;
  }
  Runtime::Debug::LogFormat(LogType::Error,
                            "[WebGLLoadUtility] BigBug!!!, CancleDownload失败，未在下载该资源 {0}, {1}, {2}",
                            bundleName, item.loadRequesterFlag, LoadRequesterName(loadRequester));
}

void WebGLLoadUtility::TryChangeDownloadPriority(std::string_view bundleName, LoadPriority newLoadPriority) {
  State& s = S();
  const auto it = s.loadingDic.find(bundleName);
  if (it == s.loadingDic.end()) return;
  LoadItem& item = *it->second;
  // A priority is only ever raised, and only while the item waits. Once it is being transferred or
  // written it keeps the priority it had.
  if (!item.waiting || Index(newLoadPriority) <= Index(item.loadPriority)) return;
  if (Index(newLoadPriority) >= kMaxPriorityCount) return;
  Unlink(item);
  // The change has to lie between the two calls, as both find the queue through this field. The
  // item goes to the tail of the new queue.
  item.loadPriority = newLoadPriority;
  Enqueue(item);
}

// Returns true only if loads were requested. It returns false both for an unknown bundle and when
// nothing is left to fetch; the callback's flag tells the two apart.
bool WebGLLoadUtility::StealDownload(std::string_view bundleName, bool includeDeps, StealCallback callback,
                                     float cacheTime) {
  State& s = S();
  const std::string name(bundleName);
  if (!WebGLAssetBundleManifest::IsExists(name)) {
    if (callback) callback(name, false);
    return false;
  }
  std::vector<std::string> candidates;
  if (!s.downloadedAbNameSet.contains(name)) candidates.push_back(name);
  if (includeDeps) {
    for (const std::string_view dep : WebGLAssetBundleManifest::GetABDepList(name)) {
      if (!s.downloadedAbNameSet.contains(dep)) candidates.emplace_back(dep);
    }
  }
  if (candidates.empty()) {
    if (callback) callback(name, true);
    return false;
  }
  struct Run {
    int loaded = 0;
    int total = 0;
    bool ok = true;
    StealCallback callback;
  };
  auto run = std::make_shared<Run>();
  // Set before the loop, because a load may complete inside its own request; a total still growing
  // could be reached too early.
  run->total = static_cast<int>(candidates.size());
  run->callback = std::move(callback);
  for (const std::string& candidate : candidates) {
    DownloadAssetBundle(
        candidate,
        [run, candidate, cacheTime](Runtime::AssetBundle* bundle, LoadResult result) {
          if (!S().isInitialized) return;
          if (result != LoadResult::Succ || !bundle) {
            // One failure marks the whole run as failed, but the other loads go on and the
            // callback waits for the last of them.
            run->ok = false;
          } else if (cacheTime <= 0) {
            // The run wants the bundle fetched, not held, so it is given back at once, or after
            // cacheTime when that is positive.
            WebGLBundleCache::ReleaseAssetBundle(candidate);
          } else {
            WebGLBundleCache::DelayReleaseAssetBundle(candidate, cacheTime);
          }
          if (++run->loaded == run->total && run->callback) run->callback(candidate, run->ok);
        },
        LoadPriority::Steal, LoadRequester::Steal);
  }
  return true;
}

// The larger of the set timeout and one second per 70000 bytes. With the timeout at 10, a size of
// 1400000 gives 20, while 500000 gives 7 and so stays at 10.
std::int32_t WebGLLoadUtility::CalTimeoutBySize(std::int32_t size) {
  return std::max(S().timeout, size / 70000);
}

void WebGLLoadUtility::DelDiskCacheFile(const std::string& name) {
  if (S().delDiskCacheFileAction) S().delDiskCacheFileAction(name);
}

// Read at the end of each try, so a change also applies to items already loading.
void WebGLLoadUtility::SetMaxRetryCount(std::int32_t count) {
  S().maxRetryCount = count;
}
// Each item takes its timeout when it is requested, so a change affects later requests only.
void WebGLLoadUtility::SetTimeout(std::int32_t seconds) {
  S().timeout = seconds;
}
// A lower limit aborts nothing; new transfers wait until enough of the running ones have ended.
void WebGLLoadUtility::SetMaxDownloadCount(std::int32_t count) {
  S().maxDownloadingCount = count;
}
void WebGLLoadUtility::SetBusyQueueDownloadingCount(std::int32_t count) {
  S().busyQueueDownloadingCount = count;
}
void WebGLLoadUtility::SetMaxSynLoadCountOnce(std::int32_t count) {
  S().maxSyncLoadingCountOnce = count;
}
// The pointer is kept but not owned, and Clear does not drop it. The object must live until
// another one, or null, is set.
void WebGLLoadUtility::SetWebGlLoadInterface(IWebGLLoad* load) {
  S().iWebglLoad = load;
}
IWebGLLoad* WebGLLoadUtility::GetWebGlLoadInterface() {
  return S().iWebglLoad;
}
void WebGLLoadUtility::SetCollectDownloadAction(CollectDownloadAction action) {
  S().collectDownloadAction = std::move(action);
}
void WebGLLoadUtility::SetDelDiskCacheFileAction(DelDiskCacheFileAction action) {
  S().delDiskCacheFileAction = std::move(action);
}
void WebGLLoadUtility::SetIsUseSyncLoadFromWxCache(bool value) {
  S().isUseSyncLoadFromWxCache = value;
}
void WebGLLoadUtility::SetIsUseUIHighPriority(bool value) {
  S().isUseUIHighPriority = value;
}
bool WebGLLoadUtility::IsUseUIHighPriority() {
  return S().isUseUIHighPriority;
}
// Takes effect when a transfer ends. Bundles in the disk cache are still served.
void WebGLLoadUtility::DebugNetOff(bool off) {
  S().isDebugNetOff = off;
}

bool WebGLLoadUtility::IsInitialized() {
  return S().isInitialized;
}
// Transfers only; an item whose cache write is pending is not included.
int WebGLLoadUtility::downloadingCount() {
  return S().downloadingCount;
}
int WebGLLoadUtility::maxDownloadingCount() {
  return S().maxDownloadingCount;
}
int WebGLLoadUtility::maxRetryCount() {
  return S().maxRetryCount;
}
// Covers items that wait, transfer or are being written, but no Lua items.
int WebGLLoadUtility::loadingCount() {
  return static_cast<int>(S().loadingDic.size());
}
// Unlike loadingCount this includes Lua items, since it sums the queues.
int WebGLLoadUtility::waitingCount() {
  int count = 0;
  for (const Queue& q : S().queues) count += q.count;
  return count;
}
// Gives -1 when no load under this name is in progress, which is also the answer for a Lua bundle.
int WebGLLoadUtility::ItemPriority(std::string_view bundleName) {
  const auto it = S().loadingDic.find(bundleName);
  return it == S().loadingDic.end() ? -1 : Index(it->second->loadPriority);
}
bool WebGLLoadUtility::IsWaiting(std::string_view bundleName) {
  const auto it = S().loadingDic.find(bundleName);
  return it != S().loadingDic.end() && it->second->waiting;
}
std::int64_t WebGLLoadUtility::totalDownloadedAssetBundleSize() {
  return S().totalDownloadedAssetBundleSize;
}
std::int64_t WebGLLoadUtility::downloadedAssetBundleSize() {
  return S().downloadedAssetBundleSize;
}
// Counts started transfers, so each retry adds one.
std::int32_t WebGLLoadUtility::totaDownloadCount() {
  return S().totaDownloadCount;
}
std::int32_t WebGLLoadUtility::downloadedAsstetBundleCount() {
  return S().downloadedAsstetBundleCount;
}
const std::string& WebGLLoadUtility::ipAddress() {
  return S().ipAddress;
}

}  // namespace SrpEngine::WebGL
