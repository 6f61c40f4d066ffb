// The scripts' view of a signal's connection: the class "SignalHandle"
// (Dispose).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor {

void RegisterSignalHandle(Runtime::Lua::LuaState& L);

}  // namespace Vantor
