// The scripts' view of the actor factory, "ActorObjectPool" (its Instance
// and members), and the factory of its completion,
// "SrpEngine.WebGL.LoadActorObjectCallback".
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterActorObjectPool(Runtime::Lua::LuaState& L);
void RegisterLoadActorObjectCallback(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
