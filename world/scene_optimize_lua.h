// The scripts' view of the scene culling facade: SceneOptimizeMgr
// (SetCenterPoint, SetCullDistanceFactor, SetCullEnable, UnloadSceneAsync,
// StartLoadEngineMeshs, CullImmediate, OpenPlaneCull, DestorySceneData).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterSceneOptimizeMgr(Runtime::Lua::LuaState& L);
