// Parses arbitrary text as a bundle manifest and reads back every entry and
// dependency list, with and without a cut-scene map over the parsed names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/webgl_asset_bundle_manifest.h"
#include "assets/webgl_cg_depends.h"
#include "assets/webgl_game_engine_event.h"
#include "runtime/log.h"

using SrpEngine::WebGL::WebGLAssetBundleManifest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WebGLAssetBundleManifest::Clear();
  WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text);
  // A second parse without Clear keeps the earlier dependency lists.
  WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text.substr(0, text.size() / 2));

  SrpEngine::WebGL::WebGLCgDepends cg;
  std::size_t total = 0;
  const auto names = WebGLAssetBundleManifest::GetAssetBundleNameList();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string md5;
    std::int32_t bytes = 0;
    if (!WebGLAssetBundleManifest::TryGetInfo(names[i], md5, bytes)) __builtin_trap();
    total += md5.size() + static_cast<std::size_t>(WebGLAssetBundleManifest::GetABAssetCount(names[i]) & 1);
    for (const std::string_view dep : WebGLAssetBundleManifest::GetABDepList(names[i])) total += dep.size();
    if (i % 3 == 0) {
      cg.assetList.push_back(
          {names[i], {{names[(i + 1) % names.size()], {static_cast<std::int32_t>(i % 4)}}}});
    }
  }
  WebGLAssetBundleManifest::BuildCGDependMap(cg);
  for (std::int32_t role = 0; role < 4; ++role) {
    SrpEngine::WebGL::WebGLGameEngineEvent::roleIndex = role;
    for (const std::string& name : names) {
      for (const std::string_view dep : WebGLAssetBundleManifest::GetABDepList(name)) total += dep.size();
    }
  }
  WebGLAssetBundleManifest::Clear();
  return total == static_cast<std::size_t>(-1);
}
