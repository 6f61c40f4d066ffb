/*
 * Binds engine classes to Lua as static libraries, one Register function per library. Calls from
 * scripts pass through thin free functions or straight to static methods, wrapped by Function,
 * which stands between the Lua stack and the C++ signature. The two warm-ups share one set of
 * templates, so their libraries have the same four entries. The editor loaders are raw Lua
 * functions instead, since they check the stack themselves and answer with a fixed value.
 */
#include "assets/background_loading_lua.h"

#include <functional>
#include <string>

#include "assets/editor_resource_mgr.h"
#include "assets/shader_warmup.h"
#include "assets/text_warmup.h"
#include "assets/webgl_game_engine_event.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::WebGL {
namespace {

using Runtime::Lua::BadArgument;
using Runtime::Lua::Function;
using Runtime::Lua::InvalidArguments;
using Runtime::Lua::Stack;

// These four templates give both warm-up classes the same free-function signatures, so a class
// used here must have static Initialize, Clear, WamrupAll and Update.
template <class Warmup>
void Initialize(Runtime::AssetBundle* bundle) {
  Warmup::Initialize(bundle);
}
template <class Warmup>
void Clear() {
  Warmup::Clear();
}
template <class Warmup>
void WamrupAll(std::function<void()> callback) {
  Warmup::WamrupAll(std::move(callback));
}
template <class Warmup>
void Update() {
  Warmup::Update();
}

// The quoted names are the keys scripts look up, so respelling one, even WamrupAll, breaks its
// callers.
template <class Warmup>
void RegisterWarmup(Runtime::Lua::LuaState& state, const char* name) {
  state.BeginStaticLibs(name);
  state.RegFunction("Initialize", Function<&Initialize<Warmup>>);
  state.RegFunction("Clear", Function<&Clear<Warmup>>);
  state.RegFunction("WamrupAll", Function<&WamrupAll<Warmup>>);
  state.RegFunction("Update", Function<&Update<Warmup>>);
  state.EndStaticLibs();
}

// (bundle, asset [, type or scene mode]): the editor loaders find nothing in the app.
template <bool kBoolean>
int EditorLoad(lua_State* L) {
  const int top = lua_gettop(L);
  // With one argument or four the call is refused; a third argument is accepted whatever its type,
  // as nothing below looks at it.
  if (top < 2 || top > 3) return InvalidArguments(L);
  if (!Stack<std::string>::Is(L, 1)) return BadArgument(L, 1, "string");
  if (!Stack<std::string>::Is(L, 2)) return BadArgument(L, 2, "string");
  // The answer's type follows the template flag: false for a caller expecting a success flag, nil
  // for one expecting an object.
  if (kBoolean) {
    lua_pushboolean(L, 0);
  } else {
    lua_pushnil(L);
  }
  // Tells Lua that one result was pushed, so both branches above must push exactly one value.
  return 1;
}
bool IsExistsAsset(std::string bundle, std::string asset) {
  return EditorResourceMgr::IsExistsAsset(bundle, asset);
}
void CacheOrginalInstanceMapping(Runtime::GameObject* instance, Runtime::GameObject* original) {
  EditorResourceMgr::CacheOrginalInstanceMapping(instance, original);
}
void SweepOriginalInstanceIdMap() {
  EditorResourceMgr::SweepOriginalInstanceIdMap();
}
std::string GetAssetPath(Runtime::Object* object) {
  return EditorResourceMgr::GetAssetPath(object);
}
bool IsCanLoadAssetInGameObj(Runtime::GameObject* object, std::string bundle, std::string asset) {
  return EditorResourceMgr::IsCanLoadAssetInGameObj(object, bundle, asset);
}

}  // namespace

void RegisterShaderWarmup(Runtime::Lua::LuaState& state) {
  RegisterWarmup<ShaderWarmup>(state, "ShaderWarmup");
}

void RegisterTextWarmup(Runtime::Lua::LuaState& state) {
  RegisterWarmup<TextWarmup>(state, "TextWarmup");
}

void RegisterWebGLGameEngineEvent(Runtime::Lua::LuaState& state) {
  using E = WebGLGameEngineEvent;
  state.BeginStaticLibs("WebGLGameEngineEvent");
  state.RegFunction("OnReqRoleLogin", Function<&E::OnReqRoleLogin>);
  state.RegFunction("OnRoleChangeProf", Function<&E::OnRoleChangeProf>);
  state.RegFunction("OnRoleInfoAck", Function<&E::OnRoleInfoAck>);
  state.RegFunction("OnRoleLevelUp", Function<&E::OnRoleLevelUp>);
  state.RegFunction("OnRequireXinShouLuaBegin", Function<&E::OnRequireXinShouLuaBegin>);
  state.RegFunction("OnRequireGameLuaBegin", Function<&E::OnRequireGameLuaBegin>);
  state.RegFunction("OnRequireGameLuaEnd", Function<&E::OnRequireGameLuaEnd>);
  state.RegFunction("OnOpenLoadingSceneView", Function<&E::OnOpenLoadingSceneView>);
  state.RegFunction("OnCloseLoadingSceneView", Function<&E::OnCloseLoadingSceneView>);
  state.RegFunction("SetIsInFullScreenView", Function<&E::SetIsInFullScreenView>);
  state.EndStaticLibs();
}

void RegisterEditorResourceMgr(Runtime::Lua::LuaState& state) {
  state.BeginStaticLibs("EditorResourceMgr");
  // EditorLoad goes in without Function because it already has the lua_State signature;
  // LoadObject("a", "b") gives nil.
  state.RegFunction("LoadObject", EditorLoad<false>);
  state.RegFunction("IsExistsAsset", Function<&IsExistsAsset>);
  state.RegFunction("LoadLevelAsync", EditorLoad<false>);
  state.RegFunction("CacheOrginalInstanceMapping", Function<&CacheOrginalInstanceMapping>);
  // The one loader that answers with a boolean: LoadLevelSync("a", "b", 0) passes the count check
  // with three arguments and returns false.
  state.RegFunction("LoadLevelSync", EditorLoad<true>);
  state.RegFunction("SweepOriginalInstanceIdMap", Function<&SweepOriginalInstanceIdMap>);
  state.RegFunction("GetAssetPath", Function<&GetAssetPath>);
  state.RegFunction("IsCanLoadAssetInGameObj", Function<&IsCanLoadAssetInGameObj>);
  state.EndStaticLibs();
}

}  // namespace SrpEngine::WebGL
