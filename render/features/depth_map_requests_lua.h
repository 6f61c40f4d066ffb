// The scripts' view of the depth-map requests: DepthMapHelper at the root,
// with the engine component's members as its base, addable with
// GetOrAddComponent; OpenDepthMap(open).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Qel::Rendering::SRP::Lua {

void RegisterDepthMapHelper(Runtime::Lua::LuaState& L);

}  // namespace Qel::Rendering::SRP::Lua
