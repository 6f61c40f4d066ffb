// The scripts' view of the load vocabulary: the two load enums with the
// subsets the scripts may name, the serial-id class and the asset callback
// type. Each registrar makes its registration in the state's current module.
#pragma once

#include "runtime/lua/script_enums.h"

namespace SrpEngine::WebGL {

// The script tables carry the numbers on their own; load_types_lua.cpp
// checks them against the enums.
inline constexpr Runtime::Lua::ScriptEnumValue kLoadPriorityScriptValues[] = {
    {"Steal", 0, true},       {"AttachEffect", 1, true},        {"SceneLow", 2, true},
    {"Low", 3, true},         {"SceneActorLow", 4, true},       {"SceneActorNormal", 5, true},
    {"Normal", 6, true},      {"ActorAnimationClip", 7, false}, {"SceneActorHigh", 8, true},
    {"UISprite", 9, false},   {"UIRawImage", 10, false},        {"High", 11, true},
    {"RenderSync", 12, true}, {"UIRenderSync", 13, false},      {"Sync", 14, true},
    {"WxSync", 15, true},     {"MaxPriorityCount", 16, false},
};

inline constexpr Runtime::Lua::ScriptEnumValue kLoadResultScriptValues[] = {
    {"Succ", 0, true},      {"NotExists", 1, false},     {"ErrorFile", 2, false},
    {"BadError", 3, false}, {"ExceptionFile", 4, false}, {"Cancel", 5, true},
};

// "LoadPriority" and "LoadResult": the enums above.
void RegisterLoadPriority(Runtime::Lua::LuaState& L);
void RegisterLoadResult(Runtime::Lua::LuaState& L);
// "WebGLRes": registered without members, the scripts choose their own
// serial ids.
void RegisterWebGLRes(Runtime::Lua::LuaState& L);
// "SrpEngine.WebGL.LoadAssetCallback": the factory of the asset completion.
void RegisterLoadAssetCallback(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
