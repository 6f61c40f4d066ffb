// The scripts' view of the projected shadow: ShadowProjector at the root,
// with the engine component's members as its base, addable with
// GetOrAddComponent; SetTarget(transform).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Qel::Rendering::SRP::Lua {

void RegisterShadowProjector(Runtime::Lua::LuaState& L);

}  // namespace Qel::Rendering::SRP::Lua
