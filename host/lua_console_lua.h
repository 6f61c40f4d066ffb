// The scripts' view of the console buffer: the static library "LuaConsole"
// (SendLuaCmdToCSharp).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterLuaConsole(Runtime::Lua::LuaState& L);
