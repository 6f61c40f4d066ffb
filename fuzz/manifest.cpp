// Parses arbitrary text as a bundle manifest and reads back every entry and
// dependency list, with and without a cut-scene map over the parsed names.
// Every byte of every name and md5 is read, and every dependency name is
// looked up the way the loaders do, so that a view reaching past what the
// parser kept is caught rather than only measured.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_cg_depends.h"
#include "assets/webgl_game_engine_event.h"
#include "runtime/log.h"

using SrpEngine::WebGL::WebGLAssetBundleManifest;

namespace {

std::size_t ReadAll(std::string_view text) {
  std::size_t sum = 0;
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return sum;
}

// An empty name is never a bundle; the loaders hash every name they get.
std::size_t ReadDependencies(std::string_view name) {
  std::size_t sum = 0;
  for (const std::string_view dep : WebGLAssetBundleManifest::GetABDepList(name)) {
    if (dep.empty()) __builtin_trap();
    sum += ReadAll(dep) + static_cast<std::size_t>(WebGLAssetBundleManifest::IsExists(dep));
  }
  return sum;
}

// Reads the whole table, then again under a cut-scene map over its names.
std::size_t ReadTable() {
  SrpEngine::WebGL::WebGLCgDepends cg;
  std::size_t total = 0;
  const auto names = WebGLAssetBundleManifest::GetAssetBundleNameList();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string md5;
    std::int32_t bytes = 0;
    if (!WebGLAssetBundleManifest::TryGetInfo(names[i], md5, bytes)) __builtin_trap();
    total += ReadAll(names[i]) + ReadAll(md5) +
             static_cast<std::size_t>(WebGLAssetBundleManifest::GetABAssetCount(names[i]) & 1);
    total += ReadDependencies(names[i]);
    // Cut-scene items over names the table really has (a line may start with a blank).
    if (i % 3 == 0 && !names[i].empty() && !names[(i + 1) % names.size()].empty()) {
      cg.assetList.push_back(
          {names[i], {{names[(i + 1) % names.size()], {static_cast<std::int32_t>(i % 4)}}}});
    }
  }
  WebGLAssetBundleManifest::BuildCGDependMap(cg);
  for (std::int32_t role = 0; role < 4; ++role) {
    SrpEngine::WebGL::WebGLGameEngineEvent::roleIndex = role;
    for (const std::string& name : names) total += ReadDependencies(name);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WebGLAssetBundleManifest::Clear();
  WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text);
  std::size_t total = ReadTable();
  // A second parse without Clear keeps the earlier dependency lists (and
  // usually stops at the first of them, repeated).
  WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(text.substr(0, text.size() / 2));
  total += ReadTable();
  WebGLAssetBundleManifest::Clear();
  return total == static_cast<std::size_t>(-1);
}
