// The bundle download scheduler: merges requests per bundle name into one
// item, keeps items in 16 priority queues, and in each pass (Update) serves
// them from WxSync down: a valid disk-cache file completes at once, else a
// transfer starts while fewer than 15 are in flight. A failed try (network,
// nothing received, wrong size, wrong md5, failed write or open) goes back to
// the tail of its queue, up to 11 tries; then the request fails and the
// update URL switches. Also background downloads, and text and byte GETs
// with retries and local copies (in webgl_load_get.cpp, with state of their
// own). Main thread only; all state is static.
//
// Completions run inside the request call (bundle-cache hit, refusals), in
// the pass (disk hits, cancellations), in the HTTP poll of the frame
// (finished transfers and the writes done at once) and in the disk cache's
// Update (queued writes). Every request is answered exactly once, except
// that Clear drops waiting and in-flight items without answers (restart).
// A bundle handed to a completion with Succ carries one bundle-cache
// reference for that completion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "assets/download/iwebgl_load.h"
#include "assets/load_types.h"

namespace Runtime {
class AssetBundle;
}

namespace SrpEngine::WebGL {

class WebGLLoadUtility {
 public:
  using LoadPriority = WebGL::LoadPriority;
  using LoadRequester = WebGL::LoadRequester;
  using LoadResult = WebGL::LoadResult;
  using ResourcePriorityComparer = WebGL::ResourcePriorityComparer;

  // (bundle or null, result).
  using Complete = std::function<void(Runtime::AssetBundle* bundle, LoadResult result)>;
  using GetComplete = std::function<void(bool ok, const std::string& text)>;
  using GetBytesComplete = std::function<void(bool ok, std::span<const std::uint8_t> bytes)>;
  // (bundle name, every candidate arrived).
  using StealCallback = std::function<void(const std::string& bundleName, bool ok)>;
  // (bundle name, main-role level, size) for every completed download.
  using CollectDownloadAction = std::function<void(const std::string&, std::int32_t, std::int32_t)>;
  using DelDiskCacheFileAction = std::function<void(const std::string&)>;

  static constexpr const char* abExtension = ".ab";

  // Stores the address and starts serving. A second call keeps the waiting items.
  static void Initialize(std::string ipAddress);
  // Stops serving: drops every item (in-flight transfers are aborted, no
  // completion runs), zeroes the counters and statistics, drops the collect
  // and delete actions. Settings and the host interface stay.
  static void Clear();
  // One pass over the queues, when initialised.
  static void Update();

  // A bundle of the manifest. Before Initialize: refused ("BigBug!!!" line),
  // answered (null, BadError).
  static void DownloadAssetBundle(std::string_view bundleName, Complete complete, LoadPriority loadPriority,
                                  LoadRequester loadRequester);
  static void DownloadAssetBundle(std::string_view bundleName, Complete complete,
                                  LoadPriority loadPriority = LoadPriority::Normal);
  // A bundle named by the caller; a size of 0 is unknown and checked by the md5 alone.
  static void DownloadAssetBundle(std::string_view bundleName, std::string_view md5,
                                  std::string_view extension, std::int32_t size, Complete complete,
                                  LoadPriority loadPriority = LoadPriority::Normal);
  // A script bundle: its own item at High every call, never merged, cancelled or raised.
  static void DownloadLuaAssetBundle(std::string_view bundleName, std::string_view md5, std::int32_t size,
                                     Complete complete);
  // Withdraws requester bits; a waiting item left without bits ends with Cancel in the next pass.
  static void CancleDownload(std::string_view bundleName, LoadRequester loadRequester);
  // Moves a waiting item to the tail of a higher priority's queue.
  static void TryChangeDownloadPriority(std::string_view bundleName, LoadPriority newLoadPriority);
  // Fetches the bundle (and its dependencies) at Steal; each arrival is
  // released at once (cacheTime <= 0) or after cacheTime seconds. The callback
  // runs once when the last candidate ends; false when nothing was started.
  static bool StealDownload(std::string_view bundleName, bool includeDeps, StealCallback callback,
                            float cacheTime = 0.0f);

  // GET of a text with retries (retries use no local copy). Works whether or
  // not the service is initialised. The completion runs once.
  static void RequestGet(std::string url, GetComplete complete, int tryCount = 8, int timeout = 60,
                         bool useCache = false);
  static void RequestGetBytes(std::string url, GetBytesComplete complete, int tryCount = 16, int timeout = 15,
                              bool useCache = false);
  // Inside a completion with false: what ended the last try, the status line
  // ("HTTP/1.1 404 Not Found") or the transport error.
  static const std::string& LastGetError();
  // Deletes the local copy that RequestGet with useCache would serve for `url`
  // (under whichever update URL it was stored), for a reader that refused the
  // text; nothing when there is none. Packaged copies are left alone.
  static void DeleteLocalCopy(std::string_view url);

  // max(timeout, size / 70000) seconds.
  static std::int32_t CalTimeoutBySize(std::int32_t size);
  static void DelDiskCacheFile(const std::string& name);

  static void SetMaxRetryCount(std::int32_t count);
  static void SetTimeout(std::int32_t seconds);
  static void SetMaxDownloadCount(std::int32_t count);
  static void SetBusyQueueDownloadingCount(std::int32_t count);
  static void SetMaxSynLoadCountOnce(std::int32_t count);
  // Not owned; the host keeps it alive while set.
  static void SetWebGlLoadInterface(IWebGLLoad* load);
  static IWebGLLoad* GetWebGlLoadInterface();
  static void SetCollectDownloadAction(CollectDownloadAction action);
  static void SetDelDiskCacheFileAction(DelDiskCacheFileAction action);
  static void SetIsUseSyncLoadFromWxCache(bool value);
  static void SetIsUseUIHighPriority(bool value);
  static bool IsUseUIHighPriority();
  // Test switch: every finished transfer counts as failed.
  static void DebugNetOff(bool off = true);

  // For inspection.
  static bool IsInitialized();
  static int downloadingCount();
  static int maxDownloadingCount();
  static int maxRetryCount();
  // Items of non-Lua bundles from request to end.
  static int loadingCount();
  // Items waiting in the queues.
  static int waitingCount();
  static int textRequestCount();
  // The priority a bundle's item waits or runs at; -1 when it has none.
  static int ItemPriority(std::string_view bundleName);
  static bool IsWaiting(std::string_view bundleName);
  static std::int64_t totalDownloadedAssetBundleSize();
  static std::int64_t downloadedAssetBundleSize();
  static std::int32_t totaDownloadCount();
  static std::int32_t downloadedAsstetBundleCount();
  static const std::string& ipAddress();
};

}  // namespace SrpEngine::WebGL
