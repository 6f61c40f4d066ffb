// The scripts' clicking: "ClickManager" (Instance, ListenClickGround and
// UnlistenClickGround), its callback type "ClickManager.ClickGroundDelegate"
// and "ClickableObject" (SetClickListener, SetClickable).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterClickManager(Runtime::Lua::LuaState& L);
void RegisterClickGroundDelegate(Runtime::Lua::LuaState& L);
void RegisterClickableObject(Runtime::Lua::LuaState& L);
