/*
 * Walks the manifest's bundle names and hands them to the load utility one at a time. Initialize
 * takes the list and starts a run, Update starts the next name once its frame time has come, and
 * the completion callback sets that time again. A run number ties each callback to the run that
 * started it.
 */
#include "assets/download/webgl_download_all_bundles.h"

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_time.h"
#include "core/device/system_infos.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

void WebGLDownloadAllBundles::Initialize() {
  abNameList = WebGLAssetBundleManifest::GetAssetBundleNameList();
  if (abNameList->empty()) Runtime::Debug::LogError("资源信息读取失败，资源清单可能未初始化");
  // Set even for an empty list; StartDownload then returns at once and Update has nothing to do.
  isInitialized = true;
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDownloadAllBundles] Initialize: {0}",
                            abNameList->size());
  StartDownload();
}

void WebGLDownloadAllBundles::StartDownload() {
  if (isDownloading || !SystemInfos::GetIsAssetBundle() || !abNameList || abNameList->empty()) return;
  downloadIndex = 0;
  isDownloading = true;
  nextDownloadTime = WebGLFrameTime();
  // A callback still holding an older number no longer matches and is dropped in OnBundleDone.
  ++run_;
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDownloadAllBundles] StartDownload: {0}",
                            downloadIndex);
}

void WebGLDownloadAllBundles::Clear() {
  isInitialized = false;
  abNameList.reset();
  isDownloading = false;
  downloadIndex = -1;
  downloadSize = 0;
  nextDownloadTime = 0.0f;
  ++run_;
}

void WebGLDownloadAllBundles::Update() {
  if (!isInitialized || !isDownloading || !abNameList || nextDownloadTime <= 0.0f ||
      WebGLFrameTime() < nextDownloadTime)
    return;
  const std::uint32_t run = run_;
  while (isDownloading && abNameList && downloadIndex >= 0 &&
         downloadIndex < static_cast<std::int32_t>(abNameList->size())) {
    const std::string name = (*abNameList)[static_cast<std::size_t>(downloadIndex)];
    ++downloadIndex;
    downloadSize += WebGLAssetBundleManifest::TryGetABSize(name);
    // Zero makes later Updates return early while this download runs. It is set before the call,
    // so a completion arriving inside StealDownload can still set the time.
    nextDownloadTime = 0.0f;
    // False moves on to the next name in the same frame; true ends the loop until the completion.
    if (WebGLLoadUtility::StealDownload(
            name, true, [run](const std::string&, bool) { OnBundleDone(run); }, kCacheTime)) {
      Runtime::Debug::LogFormat(Runtime::LogType::Error,
                                "[WebGLDownloadAllBundles] 下载资源 {0}，index: {1}，total: {2}, "
                                "totalDownloadSize: {3}",
                                name, downloadIndex, abNameList ? abNameList->size() : 0, downloadSize);
      break;
    }
  }
}

void WebGLDownloadAllBundles::OnBundleDone(std::uint32_t run) {
  if (run != run_ || !isDownloading || !abNameList) return;
  nextDownloadTime = WebGLFrameTime();
  // The index already points past the finished bundle: with 3 names it is 3 when the last one
  // completes. The callback ignores its result flag, so a failed bundle also moves the run on.
  if (downloadIndex >= static_cast<std::int32_t>(abNameList->size())) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDownloadAllBundles] 所有资源下载完成: {0}",
                              abNameList->size());
    isDownloading = false;
  }
}

}  // namespace SrpEngine::WebGL
