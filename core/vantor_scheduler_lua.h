// The scripts' view of the game framework's scheduler: the component
// "Scheduler" (Clear, Delay(fn) for the next pass, Delay(fn, seconds) for
// that many real seconds from now).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor {

void RegisterScheduler(Runtime::Lua::LuaState& L);

}  // namespace Vantor
