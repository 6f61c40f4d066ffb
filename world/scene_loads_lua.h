// The scripts' view of scene loading: the static SceneLoads (Initialize,
// OnGameStop, Update, UnloadScene, LoadScene with a callback taking a bool).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterSceneLoads(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
