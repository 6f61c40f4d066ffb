// The scripts' view of the bundle cache: the static library
// "WebGLBundleCache" (Initialize, OnGameStop, Update, GetAssetBundle,
// ReleaseAssetBundle).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterWebGLBundleCache(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
