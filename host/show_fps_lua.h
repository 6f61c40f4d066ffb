// The scripts' view of the development overlay: the component "ShowFPS"
// (SetSwich and the variable text), addable by class.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterShowFPS(Runtime::Lua::LuaState& L);
