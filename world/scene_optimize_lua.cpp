/*
 * Publishes the culling facade to Lua as the static library "SceneOptimizeMgr", with each function
 * bound through the Function template. Registrations must stay between the begin and end calls.
 * SetCullDistances and the frame hook are not exposed.
 */
#include "world/scene_optimize_lua.h"

#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "runtime/render/camera.h"
#include "runtime/scene/transform.h"
#include "world/scene_optimize.h"

using Runtime::Lua::Function;

void RegisterSceneOptimizeMgr(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("SceneOptimizeMgr");
  L.RegFunction("SetCenterPoint", Function<&SceneOptimizeMgr::SetCenterPoint>);
  L.RegFunction("SetCullDistanceFactor", Function<&SceneOptimizeMgr::SetCullDistanceFactor>);
  L.RegFunction("SetCullEnable", Function<&SceneOptimizeMgr::SetCullEnable>);
  L.RegFunction("UnloadSceneAsync", Function<&SceneOptimizeMgr::UnloadSceneAsync>);
  L.RegFunction("StartLoadEngineMeshs", Function<&SceneOptimizeMgr::StartLoadEngineMeshs>);
  L.RegFunction("CullImmediate", Function<&SceneOptimizeMgr::CullImmediate>);
  L.RegFunction("OpenPlaneCull", Function<&SceneOptimizeMgr::OpenPlaneCull>);
  // Scripts call this by the name in the string, so its spelling has to stay as it is.
  L.RegFunction("DestorySceneData", Function<&SceneOptimizeMgr::DestorySceneData>);
  L.EndStaticLibs();
}
