// The scripts' view of the planar reflection's component: ReflectionCom at
// the root, with the engine component's members as its base and none of its
// own, addable with GetOrAddComponent.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Qel::Rendering::SRP::Lua {

void RegisterReflectionCom(Runtime::Lua::LuaState& L);

}  // namespace Qel::Rendering::SRP::Lua
