// The scripts' view of the string ring: the static library "StringPool"
// (Initialize, IdToLuaString, LuaStringToId and the variable strings).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterStringPool(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
