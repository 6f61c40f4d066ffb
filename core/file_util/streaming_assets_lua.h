// The scripts' view of the packaged files: the static library
// "StreamingAssets" (ReadAllText, which raises a failure as a Lua error with
// its cause, and Existed).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor {

void RegisterStreamingAssets(Runtime::Lua::LuaState& L);

}  // namespace Vantor
