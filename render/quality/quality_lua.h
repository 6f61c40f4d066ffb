// Script bindings of the quality tiers and the Lua memory profiler.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor::Lua {
void RegisterQualityConfig(Runtime::Lua::LuaState& L);
void RegisterQualityControlActive(Runtime::Lua::LuaState& L);
void RegisterLuaMemProflier(Runtime::Lua::LuaState& L);
}  // namespace Vantor::Lua
