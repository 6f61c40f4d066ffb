// The scripts' view of the actor hub, "ActorRender" (a component type the
// scripts may add or look up).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterActorRender(Runtime::Lua::LuaState& L);
