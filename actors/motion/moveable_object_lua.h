// The scripts' view of the mover, "MoveableObject", and of the yaw lock,
// "LockRotation" (no members); both are component types the scripts may add.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterMoveableObject(Runtime::Lua::LuaState& L);
void RegisterLockRotation(Runtime::Lua::LuaState& L);
