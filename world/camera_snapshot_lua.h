// The scripts' CameraSnapshot: SnapShot, TakePicture(size, callback) and
// DelSnapShotImg.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterCameraSnapshot(Runtime::Lua::LuaState& L);
