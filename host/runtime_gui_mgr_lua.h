// The scripts' view of the debug GUI's manager: the class "RuntimeGUIMgr"
// (IsGUIOpening, GetGameSpeed) and its singleton accessor
// "Vantor.Singleton_RuntimeGUIMgr" (variable Instance).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterRuntimeGUIMgr(Runtime::Lua::LuaState& L);
void RegisterSingletonRuntimeGUIMgr(Runtime::Lua::LuaState& L);
