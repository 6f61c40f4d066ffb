// The scripts' view of the digests: the static libraries "MD5"
// (GetMD5FromString, GetMD5FromFile, which raises its failure as a Lua
// error) and "MD52" (GetMD5).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterMD5(Runtime::Lua::LuaState& L);
void RegisterMD52(Runtime::Lua::LuaState& L);
