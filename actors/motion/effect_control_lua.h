// The scripts' view of the effect player, "EffectControl": WaitFinsh, Play,
// Pause, Resume, Stop and Reset. A component type the scripts may add.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterEffectControl(Runtime::Lua::LuaState& L);
