// The scripts' view of the ring-text setters: the class "LuaBindingCall"
// (SetGoName, SetTextStr). Its registrar also points LuaBindingCall at the string
// pool's ring, the ring the scripts fill.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterLuaBindingCall(Runtime::Lua::LuaState& L);
