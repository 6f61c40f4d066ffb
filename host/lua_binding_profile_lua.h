// The scripts' view of the profiling samples: the class "LuaBindingProfile"
// (AddProfileBeginSample(flag [, level]), AddProfileEndSample([flag [,
// level]]), AddLuaProfileBeginSample, AddLuaProfileEndSample).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterLuaBindingProfile(Runtime::Lua::LuaState& L);
