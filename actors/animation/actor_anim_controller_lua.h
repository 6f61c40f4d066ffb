// The scripts' view of the actor animation controller: the clip lengths.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterActorAnimController(Runtime::Lua::LuaState& L);
