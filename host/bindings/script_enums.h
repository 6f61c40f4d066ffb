// Enums whose values the scripts see only in part: every value keeps its
// name (for tostring and IntToEnum), but only the visible ones can be named
// through the enum table. The subsets of the two load enums are fixed here;
// the asset subsystem registers them with its enum types:
//   table.Provide("LoadPriority", [](LuaState& L) {
//     RegisterScriptEnum<LoadPriority>(L, "LoadPriority", kLoadPriorityScriptValues);
//   });
#pragma once

#include <cstdint>
#include <span>

#include "runtime/lua/lua_state.h"

namespace HostBindings {

struct ScriptEnumValue {
  const char* name;
  std::int64_t value;
  bool visible;
};

inline constexpr ScriptEnumValue kLoadPriorityScriptValues[] = {
    {"Steal", 0, true},       {"AttachEffect", 1, true},        {"SceneLow", 2, true},
    {"Low", 3, true},         {"SceneActorLow", 4, true},       {"SceneActorNormal", 5, true},
    {"Normal", 6, true},      {"ActorAnimationClip", 7, false}, {"SceneActorHigh", 8, true},
    {"UISprite", 9, false},   {"UIRawImage", 10, false},        {"High", 11, true},
    {"RenderSync", 12, true}, {"UIRenderSync", 13, false},      {"Sync", 14, true},
    {"WxSync", 15, true},     {"MaxPriorityCount", 16, false},
};

inline constexpr ScriptEnumValue kLoadResultScriptValues[] = {
    {"Succ", 0, true},      {"NotExists", 1, false},     {"ErrorFile", 2, false},
    {"BadError", 3, false}, {"ExceptionFile", 4, false}, {"Cancel", 5, true},
};

template <class E>
void RegisterScriptEnum(Runtime::Lua::LuaState& L, const char* name,
                        std::span<const ScriptEnumValue> values) {
  L.BeginEnum<E>(name);
  for (const ScriptEnumValue& v : values) L.RegEnumValue(v.name, v.value, v.visible);
  L.EndEnum();
}

}  // namespace HostBindings
