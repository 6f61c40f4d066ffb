/*
 * Binds the static bundle cache to Lua. Three cache functions are registered directly, while
 * lookup and release go through local wrappers that take the bundle name as a std::string. Scripts
 * reach these functions by the registered strings, so changing one breaks its callers.
 */
#include "assets/download/webgl_bundle_cache_lua.h"

#include <string>

#include "assets/download/webgl_bundle_cache.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::WebGL {
namespace {

Runtime::AssetBundle* BundleCacheGet(std::string bundleName) { return WebGLBundleCache::GetAssetBundle(bundleName); }
void BundleCacheRelease(std::string bundleName) { WebGLBundleCache::ReleaseAssetBundle(bundleName); }

}  // namespace

void RegisterWebGLBundleCache(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("WebGLBundleCache");
  L.RegFunction("Initialize", Function<&WebGLBundleCache::Initialize>);
  L.RegFunction("OnGameStop", Function<&WebGLBundleCache::OnGameStop>);
  L.RegFunction("Update", Function<&WebGLBundleCache::Update>);
  L.RegFunction("GetAssetBundle", Function<&BundleCacheGet>);
  L.RegFunction("ReleaseAssetBundle", Function<&BundleCacheRelease>);
  L.EndStaticLibs();
}

}  // namespace SrpEngine::WebGL
