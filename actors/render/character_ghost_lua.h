// The scripts' view of the ghost trail, "CharacterGhost": ShowGhost, Stop,
// SetSpeedFactor, the class function Bind and the Material and Root
// properties; a component type the scripts may add.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterCharacterGhost(Runtime::Lua::LuaState& L);
