// The scripts' view of the text utilities: the static library "StringUtil"
// (GetCharacterCount).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterStringUtil(Runtime::Lua::LuaState& L);
