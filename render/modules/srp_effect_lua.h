// Script binding of the effect component.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::Modules::Lua {
void RegisterSRPEffect(Runtime::Lua::LuaState& L);
}
