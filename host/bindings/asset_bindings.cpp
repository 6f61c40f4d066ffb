// Script API of the asset subsystem: the two load enums (with the subsets the
// scripts may name), the warm-ups, the game events and the editor-mode
// loader, and the string ring behind LuaBindingCall.
#include "assets/background_loading_lua.h"
#include "assets/load_types.h"
#include "assets/pools/string_pool.h"
#include "host/bindings/bindings.h"
#include "host/bindings/script_enums.h"
#include "host/lua_binding_call.h"

using Runtime::Lua::LuaState;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::LoadResult;

namespace {

// The script tables carry the numbers on their own; they must stay those of
// the enums.
template <class E, std::size_t N>
constexpr bool Matches(const HostBindings::ScriptEnumValue (&values)[N], E last) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i].value != static_cast<std::int64_t>(i)) return false;
  }
  return static_cast<std::int64_t>(last) == static_cast<std::int64_t>(N - 1);
}
static_assert(Matches(HostBindings::kLoadPriorityScriptValues, LoadPriority::MaxPriorityCount));
static_assert(Matches(HostBindings::kLoadResultScriptValues, LoadResult::Cancel));
static_assert(LoadPriority::UISprite == LoadPriority{9} && LoadPriority::WxSync == LoadPriority{15});
static_assert(LoadResult::NotExists == LoadResult{1});

}  // namespace

namespace HostBindings {

void ProvideAssetBindings(LuaBindingTable& table) {
  ProvideAssetPoolBindings(table);
  ProvideAttachBindings(table);
  table.Provide("EditorResourceMgr", &SrpEngine::WebGL::RegisterEditorResourceMgr);
  table.Provide("LoadPriority", [](LuaState& L) {
    RegisterScriptEnum<LoadPriority>(L, "LoadPriority", kLoadPriorityScriptValues);
  });
  table.Provide("LoadResult", [](LuaState& L) {
    RegisterScriptEnum<LoadResult>(L, "LoadResult", kLoadResultScriptValues);
  });
  table.Provide("ShaderWarmup", &SrpEngine::WebGL::RegisterShaderWarmup);
  table.Provide("TextWarmup", &SrpEngine::WebGL::RegisterTextWarmup);
  table.Provide("WebGLGameEngineEvent", &SrpEngine::WebGL::RegisterWebGLGameEngineEvent);
  // The texts LuaBindingCall sets are the ones the scripts stored in the ring.
  LuaBindingCall::SetStringRing(&SrpEngine::WebGL::StringPool::IdToLuaString);
}

}  // namespace HostBindings
