/*
 * Binds the download scheduler to the scripts' static library. Functions with a single plain
 * signature go through the Function<> wrapper, while RequestGet and DownloadAssetBundle get
 * hand-written adapters that pick defaults or an overload from the number of arguments. The
 * adapters read the Lua stack inside Guarded and return no values; the outcome reaches the script
 * through the completion it passed.
 */
#include "assets/download/webgl_load_utility_lua.h"

#include <string>

#include "assets/download/webgl_load_utility.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::WebGL {
namespace {

using namespace Runtime::Lua;

// RequestGet(url, complete[, tryCount[, timeout[, useCache]]])
int LoadUtilityRequestGet(lua_State* L) {
  // The count alone picks the defaults: with 3 arguments tryCount comes from the script, timeout
  // stays 60 and useCache false. These defaults repeat those in RequestGet's declaration and have
  // to change with them.
  const int n = lua_gettop(L);
  if (n < 2 || n > 5) return InvalidArguments(L);
  return Guarded(L, [L, n] {
    WebGLLoadUtility::RequestGet(Get<std::string>(L, 1), Get<WebGLLoadUtility::GetComplete>(L, 2),
                                 n >= 3 ? Get<int>(L, 3) : 8, n >= 4 ? Get<int>(L, 4) : 60, n >= 5 && Get<bool>(L, 5));
    return 0;
  });
}

// DownloadAssetBundle(name, complete, priority[, requester]) or
// DownloadAssetBundle(name, md5, extension, size, complete[, priority])
int LoadUtilityDownloadAssetBundle(lua_State* L) {
  // A nil passed explicitly still counts in lua_gettop, so it can select the longer form.
  const int n = lua_gettop(L);
  if (n == 3 || n == 4) {
    return Guarded(L, [L, n] {
      const auto complete = Get<WebGLLoadUtility::Complete>(L, 2);
      if (n == 3) {
        WebGLLoadUtility::DownloadAssetBundle(Get<std::string>(L, 1), complete, Get<LoadPriority>(L, 3));
      } else {
        // The requester arrives as an integer and is cast, so a value combining several requester
        // bits passes through unchanged.
        WebGLLoadUtility::DownloadAssetBundle(Get<std::string>(L, 1), complete, Get<LoadPriority>(L, 3),
                                              static_cast<LoadRequester>(Get<int>(L, 4)));
      }
      return 0;
    });
  }
  if (n == 5 || n == 6) {
    return Guarded(L, [L, n] {
      WebGLLoadUtility::DownloadAssetBundle(Get<std::string>(L, 1), Get<std::string>(L, 2), Get<std::string>(L, 3),
                                            Get<int>(L, 4), Get<WebGLLoadUtility::Complete>(L, 5),
                                            n == 6 ? Get<LoadPriority>(L, 6) : LoadPriority::Normal);
      return 0;
    });
  }
  return InvalidArguments(L);
}

void LoadUtilityInitialize(std::string ipAddress) { WebGLLoadUtility::Initialize(std::move(ipAddress)); }

}  // namespace

void RegisterWebGLLoadUtility(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("WebGLLoadUtility");
  L.RegFunction("Initialize", Function<&LoadUtilityInitialize>);
  L.RegFunction("Clear", Function<&WebGLLoadUtility::Clear>);
  L.RegFunction("Update", Function<&WebGLLoadUtility::Update>);
  L.RegFunction("SetTimeout", Function<&WebGLLoadUtility::SetTimeout>);
  L.RegFunction("SetBusyQueueDownloadingCount", Function<&WebGLLoadUtility::SetBusyQueueDownloadingCount>);
  L.RegFunction("SetMaxSynLoadCountOnce", Function<&WebGLLoadUtility::SetMaxSynLoadCountOnce>);
  L.RegFunction("SetIsUseSyncLoadFromWxCache", Function<&WebGLLoadUtility::SetIsUseSyncLoadFromWxCache>);
  // Registered as raw Lua functions, because a function's address carries neither its default
  // arguments nor a choice of overload.
  L.RegFunction("RequestGet", LoadUtilityRequestGet);
  L.RegFunction("DownloadAssetBundle", LoadUtilityDownloadAssetBundle);
  L.EndStaticLibs();
}

}  // namespace SrpEngine::WebGL
