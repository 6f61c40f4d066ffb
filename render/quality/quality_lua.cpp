/*
 * Exposes the tier configuration, the per-tier component switch and the memory profiler to Lua.
 * Each Register function fills one table on the LuaState it is given, mostly with wrapped C++
 * functions. GetLevel alone works on the raw Lua stack, because its argument may be a number or a
 * string and its result may be nil. The tier and profiler state behind the wrappers is static, so
 * scripts and C++ see the same values.
 */
#include "render/quality/quality_lua.h"

#include <functional>
#include <string>

#include "core/extensions/component_types.h"
#include "render/quality/lua_mem_profiler.h"
#include "render/quality/quality_config.h"
#include "runtime/lua/lua_runtime.h"

namespace Vantor::Lua {

namespace {

using namespace Runtime::Lua;
using Qel::Rendering::SRP::Analyze::LuaMemProflier;

QualityConfig* GetInstance() { return QualityConfig::Instance(); }
int GetQualityLevel() { return QualityConfig::GetQualityLevelValue(); }
void SetQualityLevel(int value) { QualityConfig::SetQualityLevel(value); }
// Handles are plain numbers to the scripts.
double Listen(std::function<void()> callback) {
  // Ids count up from 1, and a double holds whole numbers exactly up to 2^53, so the handle comes
  // back unchanged.
  return static_cast<double>(QualityConfig::ListenQualityChanged(std::move(callback)));
}
void Unlisten(double handle) {
  // Turns away 0, negatives and NaN before the conversion to an unsigned type.
  if (handle >= 1) QualityConfig::UnlistenQualtiy(static_cast<QualityConfig::ListenHandle>(handle));
}

// config:GetLevel(index or name): an opaque handle of the tier, or nil.
int GetLevel(lua_State* L) {
  if (lua_gettop(L) != 2) return InvalidArguments(L);
  // The raw type decides, so the string "1" is looked up as a name and the number 1 as an index.
  const int key = lua_type(L, 2);
  if (key != LUA_TNUMBER && key != LUA_TSTRING) return InvalidArguments(L);
  return Guarded(L, [L, key] {
    auto* config = Get<QualityConfig*>(L, 1);
    if (!config) throw InvalidArgumentsError();
    QualityLevel* level = key == LUA_TNUMBER ? config->GetLevel(static_cast<int>(lua_tointeger(L, 2)))
                                             : config->GetLevel(std::string(lua_tostring(L, 2)));
    // The pointer aims into the config's levels vector and owns nothing, so it must not outlive
    // the config or a reallocation of that vector.
    if (level)
      lua_pushlightuserdata(L, level);
    else
      lua_pushnil(L);
    return 1;
  });
}

bool GetOpen() { return LuaMemProflier::Open; }
void SetOpen(bool open) { LuaMemProflier::Open = open; }

}  // namespace

void RegisterQualityConfig(Runtime::Lua::LuaState& L) {
  L.BeginClass<QualityConfig>("QualityConfig");
  L.RegVar("Instance", Function<&GetInstance>, nullptr);
  L.RegVar("QualityLevel", Function<&GetQualityLevel>, Function<&SetQualityLevel>);
  L.RegFunction("GetLevel", GetLevel);
  L.RegFunction("SetMainCameraScale", Function<&QualityConfig::SetMainCameraScale>);
  L.RegFunction("ListenQualityChanged", Function<&Listen>);
  L.RegFunction("UnlistenQualtiy", Function<&Unlisten>);
  L.RegFunction("ClearInstance", Function<&QualityConfig::ClearInstance>);
  L.RegFunction("OnGameStop", Function<&QualityConfig::OnGameStop>);
  L.EndClass();
}

void RegisterQualityControlActive(Runtime::Lua::LuaState& L) {
  AddComponentType<QualityControlActive>("QualityControlActive");
  L.BeginClass<QualityControlActive, Runtime::MonoBehaviour>("QualityControlActive");
  L.RegFunction("ResetOverrideLevel", Function<&QualityControlActive::ResetOverrideLevel>);
  L.EndClass();
}

void RegisterLuaMemProflier(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("LuaMemProflier");
  L.RegVar("Open", Function<&GetOpen>, Function<&SetOpen>);
  L.RegFunction("Begin", Function<&LuaMemProflier::Begin>);
  L.RegFunction("End", Function<&LuaMemProflier::End>);
  L.EndStaticLibs();
}

}  // namespace Vantor::Lua
