/*
 * Makes GameUtil callable from Lua. CacheData and GetCacheData work on the Lua stack themselves,
 * because they handle values of any type; the other functions are thin typed wrappers that
 * Function or Overloads turns into Lua entry points. RegisterGameUtil publishes them all under one
 * library name, and a script cannot reach a wrapper through it until it is listed there.
 */
#include "core/game_util_lua.h"

#include <string>
#include <utility>

#include "core/game_util.h"
#include "runtime/scene/game_object.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using Runtime::Lua::BadArgument;
using Runtime::Lua::Function;
using Runtime::Lua::Guarded;
using Runtime::Lua::InvalidArguments;
using Runtime::Lua::LuaRef;
using Runtime::Lua::LuaState;
using Runtime::Lua::Overloads;
using Runtime::Lua::Stack;

// CacheData(key, value): any Lua value, held by reference. The key must be
// a string: nil would otherwise read as "" and store there.
int CacheData(lua_State* L) {
  // The count must be exact: CacheData("k") is rejected, while CacheData("k", nil) passes and
  // clears the key.
  if (lua_gettop(L) != 2) return InvalidArguments(L);
  // lua_type reports the actual type, so a number is refused as a key even though Lua could
  // convert it to a string.
  if (lua_type(L, 1) != LUA_TSTRING) return BadArgument(L, 1, "string");
  return Guarded(L, [L] {
    GameUtil::CacheData(Stack<std::string>::Get(L, 1), LuaRef(L, 2));
    return 0;
  });
}

// GetCacheData(key) -> value or nil. A value cached by another state (one
// closed at a restart, say) reads as nil rather than as a stale reference.
int GetCacheData(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  if (!Stack<std::string>::Is(L, 1)) return BadArgument(L, 1, "string");
  return Guarded(L, [L] {
    const LuaRef* value = GameUtil::GetCacheData(Stack<std::string_view>::Get(L, 1));
    // The state's own pointer is compared, not L, because a call from inside a coroutine arrives
    // with that coroutine's lua_State.
    const LuaState* state = LuaState::From(L);
    if (value && state && value->L() == state->L()) {
      value->Push(L);
    } else {
      lua_pushnil(L);
    }
    // Both branches push exactly one value, so the script always receives one result.
    return 1;
  });
}

// The form without a callback needs its own function, because a function pointer does not carry
// default arguments. The GameUtil:: prefix matters: without it the name would find this wrapper.
void RequestGet(std::string url) {
  GameUtil::RequestGet(std::move(url));
}
void RequestGetThen(std::string url, GameUtil::Callback complete) {
  GameUtil::RequestGet(std::move(url), std::move(complete));
}
void RequestPost(std::string url, std::string postData) {
  GameUtil::RequestPost(std::move(url), std::move(postData));
}
void RequestPostThen(std::string url, std::string postData, GameUtil::Callback complete) {
  GameUtil::RequestPost(std::move(url), std::move(postData), std::move(complete));
}
void Download(std::string url, std::string path, GameUtil::Callback complete) {
  GameUtil::Download(std::move(url), std::move(path), std::move(complete));
}
// The result reaches the script, which needs it: after false no callback follows.
bool Upload(std::string url, std::string path, GameUtil::Callback complete) {
  return GameUtil::Upload(std::move(url), std::move(path), std::move(complete));
}
bool AudioPlayerIsPlaying(Runtime::Object* player) {
  return GameUtil::AudioPlayerIsPlaying(player);
}
void DeleteFile(std::string path) {
  GameUtil::DeleteFile(path);
}
int GetFileInfoLength(std::string path) {
  return GameUtil::GetFileInfoLength(path);
}
void SetLayer(Runtime::GameObject* object, int layer) {
  GameUtil::SetLayer(object, layer);
}
void OpenWebView(std::string url, int type, std::string title) {
  GameUtil::OpenWebView(url, type, title);
}

}  // namespace

void RegisterGameUtil(LuaState& state) {
  // The registrations must stay between this call and EndStaticLibs.
  state.BeginStaticLibs("GameUtil");
  state.RegFunction("CacheData", CacheData);
  state.RegFunction("GetCacheData", GetCacheData);
  // Two wrappers share one script name, with `complete` as the only difference between them.
  state.RegFunction("RequestGet", Overloads<&RequestGet, &RequestGetThen>);
  state.RegFunction("RequestPost", Overloads<&RequestPost, &RequestPostThen>);
  state.RegFunction("Download", Function<&Download>);
  state.RegFunction("Upload", Function<&Upload>);
  state.RegFunction("AudioPlayerIsPlaying", Function<&AudioPlayerIsPlaying>);
  state.RegFunction("DeleteFile", Function<&DeleteFile>);
  state.RegFunction("GetFileInfoLength", Function<&GetFileInfoLength>);
  state.RegFunction("SetLayer", Function<&SetLayer>);
  state.RegFunction("OpenWebView", Function<&OpenWebView>);
  state.EndStaticLibs();
}
