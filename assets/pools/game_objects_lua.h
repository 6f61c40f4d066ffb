// The scripts' view of the instance factory: the static library
// "GameObjects" (Create, CreateInId, TryGetOrCreateInId, Release,
// ReleaseInObj, CancelCreateGo) and the factory of its completion,
// "SrpEngine.WebGL.LoadGameObjectCallback".
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterGameObjects(Runtime::Lua::LuaState& L);
void RegisterLoadGameObjectCallback(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
