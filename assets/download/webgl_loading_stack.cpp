/*
 * Steps the loading services once per frame in a fixed order. Background downloads go first, so
 * that a request they queue can be served by the scheduler's pass of the same frame.
 */
#include "assets/download/webgl_loading_stack.h"

#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_download_all_bundles.h"
#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_steal_download.h"
#include "assets/webgl_base_res.h"

namespace SrpEngine::WebGL {

void WebGLLoadingStack::Update() {
  WebGLStealDownload::Update();
  WebGLLoadUtility::Update();
  WebGLLoadCache::Update();
  if (WebGLBundleCache::baseRes) WebGLBundleCache::baseRes->Update();
  if (WebGLDownloadAllBundles::IsInitialized()) WebGLDownloadAllBundles::Update();
}

}  // namespace SrpEngine::WebGL
