// The scripts' view of GameUtil.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

// Registers the static library "GameUtil" in the state's current module:
// CacheData, GetCacheData, RequestGet (url [, complete]), RequestPost (url,
// postData [, complete]), Download, Upload, AudioPlayerIsPlaying, DeleteFile,
// GetFileInfoLength, SetLayer and OpenWebView. Callbacks are Lua functions
// called with (success, text).
void RegisterGameUtil(Runtime::Lua::LuaState& state);
