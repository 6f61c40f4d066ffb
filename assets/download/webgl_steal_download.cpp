/*
 * Walks a list sorted by level with one index. Update requests the entry at the index and closes a
 * gate by zeroing nextDownloadTime; the completion, OnEntryDone, opens it again. A run number
 * captured by each completion ties it to the run that asked. A completion that finds the index
 * past the end finishes the run and drops the list, so another start needs Initialize first.
 */
#include "assets/download/webgl_steal_download.h"

#include <algorithm>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/webgl_game_engine_event.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_time.h"
#include "core/device/system_infos.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

std::int32_t WebGLStealDownload::WindowFor(std::int32_t roleLevel) {
  // At role level 5 the window is 2 + 3 = 5, reaching entries up to level 10; at 14 it is 2,
  // reaching 16.
  return loadNextLevelCount + (roleLevel >= 5 && roleLevel <= 13 ? 3 : 0);
}

float WebGLStealDownload::CacheTimeFor(std::int32_t roleLevel) {
  return roleLevel >= 5 && roleLevel <= 13 ? 180.0f : 60.0f;
}

void WebGLStealDownload::Initialize(const WebGLStealDownloadSetting& setting) {
  isInitialized = true;
  std::vector<ABItem> list;
  for (const ABItem& item : setting.abList)
    if (item.use) list.push_back(item);
  // Later code relies on this order: the last entry has the highest level, and Update stops at the
  // first entry beyond the window. Entries of equal level keep the setting's order.
  std::stable_sort(list.begin(), list.end(),
                   [](const ABItem& a, const ABItem& b) { return a.level < b.level; });
  abList = std::move(list);
}

void WebGLStealDownload::Clear() {
  isInitialized = false;
  abList.reset();
  isStealDownloading = false;
  stealDownloadIndex = -1;
  targetDownloadIndex = -1;
  stealDownloadSize = 0;
  calcRoleLevel = 0;
  nextDownloadTime = 0.0f;
  loadNextLevelCount = 2;
  // Counted up rather than reset, since a reset number could match one held by an old completion.
  ++run_;
}

void WebGLStealDownload::StartStealXinshou() {
  const std::int32_t roleLevel = WebGLGameEngineEvent::roleLevel;
  // The last check also guarantees that the search below finds an entry. With levels 3, 8, 8, 12
  // and role level 8 the index becomes 1.
  if (isStealDownloading || !SystemInfos::GetIsAssetBundle() || !abList || abList->empty() ||
      abList->back().level < roleLevel)
    return;
  const auto first = std::find_if(abList->begin(), abList->end(),
                                  [roleLevel](const ABItem& item) { return item.level >= roleLevel; });
  stealDownloadIndex = static_cast<std::int32_t>(first - abList->begin());
  isStealDownloading = true;
  nextDownloadTime = WebGLFrameTime();
  ++run_;
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLStealDownload] StartStealDownload: {0}, {1}",
                            roleLevel, stealDownloadIndex);
}

void WebGLStealDownload::OnRoleLevelChange() {
  if (!isStealDownloading || !abList) return;
  const std::int32_t roleLevel = WebGLGameEngineEvent::roleLevel;
  if (roleLevel == calcRoleLevel) return;
  calcRoleLevel = roleLevel;
  // Summed in 64 bits so that a very high level cannot overflow. At role level 6 the limit is 11:
  // of entries 9, 11, 12 the target is index 2, the first one beyond. If none is beyond, it is the
  // last entry.
  const std::int64_t limit = static_cast<std::int64_t>(roleLevel) + WindowFor(roleLevel);
  const auto size = static_cast<std::int32_t>(abList->size());
  targetDownloadIndex = size - 1;
  for (std::int32_t i = std::max(stealDownloadIndex, 0); i < size; ++i) {
    if ((*abList)[static_cast<std::size_t>(i)].level > limit) {
      targetDownloadIndex = i;
      break;
    }
  }
}

void WebGLStealDownload::Update() {
  if (!isStealDownloading || !abList || nextDownloadTime <= 0.0f || WebGLFrameTime() < nextDownloadTime)
    return;
  const std::int32_t roleLevel = WebGLGameEngineEvent::roleLevel;
  if (roleLevel < 2) return;
  const std::int32_t window = WindowFor(roleLevel);
  const float cacheTime = CacheTimeFor(roleLevel);
  const std::uint32_t run = run_;
  // Everything is tested again on each turn, because a completion may run inside StealDownload and
  // end the run.
  while (isStealDownloading && abList && stealDownloadIndex >= 0 &&
         stealDownloadIndex < static_cast<std::int32_t>(abList->size())) {
    // A copy, since such a completion can destroy the list while the name is still in use.
    const ABItem item = (*abList)[static_cast<std::size_t>(stealDownloadIndex)];
    if (static_cast<std::int64_t>(item.level) - roleLevel > window) break;
    // The index and the gate are set before the request: a completion running inside the call must
    // see the advanced index, and the time it sets must not be zeroed afterwards.
    ++stealDownloadIndex;
    stealDownloadSize += WebGLAssetBundleManifest::TryGetABSize(item.name);
    nextDownloadTime = 0.0f;
    if (WebGLLoadUtility::StealDownload(
            item.name, true, [run](const std::string&, bool) { OnEntryDone(run); }, cacheTime))
      break;
  }
}

// A failed entry counts as done too: the callback drops the ok flag, and the index has already
// moved on.
void WebGLStealDownload::OnEntryDone(std::uint32_t run) {
  // A completion of an earlier run (before a Clear or a new start) moves nothing.
  if (run != run_ || !isStealDownloading || !abList) return;
  nextDownloadTime = WebGLFrameTime() + (WebGLGameEngineEvent::roleLevel >= 14 ? 0.01f : 0.0f);
  if (stealDownloadIndex >= static_cast<std::int32_t>(abList->size())) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLStealDownload] 所有资源偷偷下载完成: {0}, {1}",
                              abList->size(), WebGLGameEngineEvent::roleLevel);
    abList.reset();
    isStealDownloading = false;
  }
}

}  // namespace SrpEngine::WebGL
