// The scripts' view of the 64-bit helpers: the class "LuaUInt64" (RShift,
// DAnd, LongLongToLuaNumber).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterLuaUInt64(Runtime::Lua::LuaState& L);
