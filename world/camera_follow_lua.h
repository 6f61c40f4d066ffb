// The scripts' follow camera, "CameraFollow": Bind, its properties, its
// script-visible fields and its orbit operations.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterCameraFollow(Runtime::Lua::LuaState& L);
