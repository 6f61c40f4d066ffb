/*
 * Registers the load enums, WebGLRes and the asset callback type with a Lua state, and stops the
 * build when the script tables no longer match the C++ enums.
 */
#include "assets/load_types_lua.h"

#include <any>
#include <cstdint>
#include <string>

#include "assets/load_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/script_value.h"
#include "runtime/scene/object.h"

namespace SrpEngine::WebGL {
namespace {

using Runtime::Lua::ScriptEnumValue;

// Row i must hold the value i and the last row must equal the given enumerator, so a missing,
// extra or reordered number fails to compile. The 17 priority rows, for example, have to end at
// 16, which is MaxPriorityCount. Names are not compared.
template <class E, std::size_t N>
constexpr bool Matches(const ScriptEnumValue (&values)[N], E last) {
  for (std::size_t i = 0; i < N; ++i) {
    if (values[i].value != static_cast<std::int64_t>(i)) return false;
  }
  return static_cast<std::int64_t>(last) == static_cast<std::int64_t>(N - 1);
}
static_assert(Matches(kLoadPriorityScriptValues, LoadPriority::MaxPriorityCount));
static_assert(Matches(kLoadResultScriptValues, LoadResult::Cancel));
// Matches ties only the last enumerator to its table, so these pin a few of the inner ones as
// well.
static_assert(LoadPriority::UISprite == LoadPriority{9} && LoadPriority::WxSync == LoadPriority{15});
static_assert(LoadResult::NotExists == LoadResult{1});

}  // namespace

void RegisterLoadPriority(Runtime::Lua::LuaState& L) {
  Runtime::Lua::RegisterScriptEnum<LoadPriority>(L, "LoadPriority", kLoadPriorityScriptValues);
}

void RegisterLoadResult(Runtime::Lua::LuaState& L) {
  Runtime::Lua::RegisterScriptEnum<LoadResult>(L, "LoadResult", kLoadResultScriptValues);
}

void RegisterWebGLRes(Runtime::Lua::LuaState& L) {
  L.BeginClass<WebGLRes>("WebGLRes");
  L.EndClass();
}

void RegisterLoadAssetCallback(Runtime::Lua::LuaState& L) {
  L.RegFunction("LoadAssetCallback",
                Runtime::Lua::DelegateFactory<void(std::uint64_t, const std::string&, const std::string&,
                                                   Runtime::Object*, const std::any&)>);
}

}  // namespace SrpEngine::WebGL
