/*
 * Binds the SceneLoads statics to a Lua state by name, each through a Function wrapper
 * instantiated on its address, so script calls work on the same process-wide scene state as engine
 * calls.
 */
#include "world/scene_loads_lua.h"

#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "world/scene_loads.h"

namespace SrpEngine::WebGL {

using Runtime::Lua::Function;

void RegisterSceneLoads(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("SceneLoads");
  L.RegFunction("Initialize", Function<&SceneLoads::Initialize>);
  L.RegFunction("OnGameStop", Function<&SceneLoads::OnGameStop>);
  L.RegFunction("Update", Function<&SceneLoads::Update>);
  L.RegFunction("UnloadScene", Function<&SceneLoads::UnloadScene>);
  L.RegFunction("LoadScene", Function<&SceneLoads::LoadScene>);
  L.EndStaticLibs();
}

}  // namespace SrpEngine::WebGL
