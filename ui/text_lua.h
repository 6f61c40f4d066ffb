// The runtime's UI text as the scripts see it: "Engine.UI.Text" (variable
// text; a null text reads "" and ignores writes).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterText(Runtime::Lua::LuaState& L);
