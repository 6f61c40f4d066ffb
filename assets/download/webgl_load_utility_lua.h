// The scripts' view of the download scheduler: the static library
// "WebGLLoadUtility" (Initialize, Clear, Update, SetTimeout,
// SetBusyQueueDownloadingCount, SetMaxSynLoadCountOnce,
// SetIsUseSyncLoadFromWxCache, RequestGet, DownloadAssetBundle).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterWebGLLoadUtility(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
