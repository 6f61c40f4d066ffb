// The scripts' downloads after a successful boot: the game Lua batch with
// its suffix index, the novice-area Lua bundles, scene bundles and bundle
// lists. The boot chain itself is in host/webgl_loader.cpp.
#include <algorithm>

#include "assets/download/webgl_load_utility.h"
#include "core/srp_scheduler.h"
#include "host/lua_bundle_loader.h"
#include "host/webgl_loader.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

using Runtime::Format;

std::map<std::string, std::string, std::less<>>& WebGLLoader::SuffixLuaAssetName2BundleName() {
  static std::map<std::string, std::string, std::less<>> map;
  return map;
}

// Expects a bare asset name, since OnLoadLuaBundle stores the text after the last slash. A name
// not indexed so far gives an empty string.
std::string WebGLLoader::TryGetSuffixLuaBundleName(std::string_view luaAssetName) {
  auto& map = SuffixLuaAssetName2BundleName();
  const auto it = map.find(luaAssetName);
  return it == map.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- script-called

bool WebGLLoader::CheckBootDone(const char* errorLine, std::string_view suffix) const {
  // When this fails the callers return without running their callbacks, so the log line is the
  // only sign of a refused start.
  if (loadResult.isSucc) return true;
  Runtime::Debug::LogError(std::string(errorLine) + std::string(suffix));
  return false;
}

void WebGLLoader::StartDownloadLuaAssetBundles(NumberCallback progress, BoolCallback complete) {
  if (!CheckBootDone("[WebGLLoader] StartDownloadLuaAssetBundles， 请在加载游戏的LuaBundles前先执行完WebGLLoader的所有Step!"))
    return;
  loadLuaProgress = std::move(progress);
  loadLuaComplete = std::move(complete);
  LoadLuaAssetBundles();
}

// Runs again after each successful download, so it both starts further records and detects the
// end: queue empty and loadedCount up to totalLoadCount.
void WebGLLoader::LoadLuaAssetBundles() {
  if (!waitLoadAbQueue.empty() || loadedCount < totalLoadCount) {
    // Queued minus in flight, at most ten: kept as the game's scripts know it.
    const int n = std::min(static_cast<int>(waitLoadAbQueue.size()) - loadingCount, maxLoadingCount);
    // n bounds the starts of one call. With 25 queued and none in flight it is 10; when the first
    // of those finishes, 15 are queued and 9 in flight, so 6 more start. A negative n starts
    // nothing. The queue is tested on each turn because a download completing inside the call
    // takes records itself.
    for (int i = 0; i < n && !waitLoadAbQueue.empty(); ++i) LoadLuaAssetBundleOnce();
    return;
  }
  Runtime::Debug::Log(Format("[WebGLLoader] TryLoadLuaAssetBundles Succ {0} {1}", loadedCount, totalLoadCount));
  if (loadLuaComplete) loadLuaComplete(true);
}

void WebGLLoader::LoadLuaAssetBundleOnce() {
  // Copied before pop_front destroys the queue's own element; the callback keeps the copy for its
  // log line and the index.
  Record item = waitLoadAbQueue.front();
  waitLoadAbQueue.pop_front();
  ++loadingCount;
  DownloadLuaRecord(item, [this, item](bool ok) {
    ++loadedCount;
    --loadingCount;
    if (!ok) {
      Runtime::Debug::LogError(Format("[WebGLLoader] LoadLuaConfigAssetBundleOnce Fail {0}  {1}", item->abName, item->md5));
      if (loadLuaComplete) loadLuaComplete(false);
      return;
    }
    if (loadLuaProgress && totalLoadCount > 0) {
      loadLuaProgress(static_cast<float>(loadedCount) / static_cast<float>(totalLoadCount));
    }
    // Indexed before LoadLuaAssetBundles runs, because that call may report completion and the
    // receiver may look names up at once.
    OnLoadLuaBundle(*item);
    LoadLuaAssetBundles();
  });
}

void WebGLLoader::OnLoadLuaBundle(const LuaBundleRecord& item) {
  if (!suffixBundleName2BundleItem.contains(item.abName) || !item.ab) return;
  auto& map = SuffixLuaAssetName2BundleName();
  for (const std::string& assetName : item.ab->GetAllAssetNames()) {
    const std::size_t slash = assetName.rfind('/');
    // "a/b/foo.lua" is stored as "foo.lua", a name without a slash as it is. emplace leaves an
    // existing entry alone, so the first bundle indexed keeps a shared name.
    map.emplace(slash == std::string::npos ? assetName : assetName.substr(slash + 1), item.abName);
  }
}

void WebGLLoader::StartDownloadXinshouLuaAssetBundles(BoolCallback complete) {
  if (!CheckBootDone(
          "[WebGLLoader] StartDownloadXinshouLuaAssetBundles， 请在加载游戏的LuaBundles前先执行完WebGLLoader的所有Step!"))
    return;
  auto fail = [complete](const Record& item) {
    Runtime::Debug::LogError(Format("[WebGLLoader] DownloadXinshouLuaAssetBundles Fail {0} {1}", item ? item->abName : "",
                    item ? item->md5 : ""));
    if (complete) complete(false);
  };
  if (!xinshouLuaAbItem || !releasableLuaAbItem) {
    fail(xinshouLuaAbItem ? releasableLuaAbItem : xinshouLuaAbItem);
    return;
  }
  Record xinshou = xinshouLuaAbItem;
  Record releasable = releasableLuaAbItem;
  // The second download starts only after the first has succeeded. The lambdas hold their own
  // record copies, so later changes to the members do not reach them.
  DownloadLuaRecord(xinshou, [this, xinshou, releasable, complete, fail](bool ok) {
    if (!ok) {
      fail(xinshou);
      return;
    }
    DownloadLuaRecord(releasable, [releasable, complete, fail](bool ok2) {
      if (!ok2) {
        fail(releasable);
        return;
      }
      if (complete) complete(true);
    });
  });
}

void WebGLLoader::StartDownloadSceneBundles(const std::string& sceneBundleName, BoolCallback complete) {
  if (!CheckBootDone("[WebGLLoader] StartDownloadSceneBundles， 请在下载场景前先执行完WebGLLoader的所有Step!  ",
                     sceneBundleName))
    return;
  WebGLLoadUtility::StealDownload(
      sceneBundleName, true,
      [complete](const std::string&, bool ok) {
        if (complete) complete(ok);
      },
      60.0f);
}

void WebGLLoader::PreDownloadBundles(std::vector<std::string> bundleNames, float cacheTime, BoolCallback complete) {
  if (!CheckBootDone("[WebGLLoader] StartDownloadMiniGame， 请在下载前先执行完WebGLLoader的所有Step!")) return;
  // StartStealDownload reads the name at index 0 straight away, so an empty list must end here; it
  // counts as success.
  if (bundleNames.empty()) {
    if (complete) complete(true);
    return;
  }
  StartStealDownload(std::make_shared<std::vector<std::string>>(std::move(bundleNames)), 0, cacheTime,
                     std::move(complete));
}

// Downloads one name, then schedules the next, so the order is kept and the first failure ends the
// run. The steps share one vector. With three names, index 2 is the last, since 2 + 1 >= 3.
void WebGLLoader::StartStealDownload(std::shared_ptr<std::vector<std::string>> names, std::size_t index,
                                     float cacheTime, BoolCallback complete) {
  auto token = Token();
  WebGLLoadUtility::StealDownload(
      (*names)[index], true,
      [this, token, names, index, cacheTime, complete](const std::string&, bool ok) {
        if (token.expired()) return;
        if (!ok) {
          Runtime::Debug::LogError(Format("StealDownload Fail {0}", (*names)[index]));
          if (complete) complete(false);
          return;
        }
        if (index + 1 >= names->size()) {
          if (complete) complete(true);
          return;
        }
        // The token is tested again when the scheduler runs this, because it can expire between
        // the two steps.
        Modules::SRPScheduler::Instance().Delay([this, token, names, index, cacheTime, complete] {
          if (!token.expired()) StartStealDownload(names, index + 1, cacheTime, complete);
        });
      },
      cacheTime);
}

}  // namespace SrpEngine::WebGL
