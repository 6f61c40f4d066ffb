// The scripts' CameraShake: Shake and CancelShake in all their forms on the
// scene's instance, the instance's numberOfShakes, distance, speed and decay,
// and the class-wide instance, isShaking and isCancelling.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterCameraShake(Runtime::Lua::LuaState& L);
