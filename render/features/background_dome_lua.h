// The scripts' view of the background dome: BackgroundDome at the root,
// with the engine component's members as its base; Draw(pipelineContext)
// and the variable texture.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Qel::Rendering::SRP::Lua {

void RegisterBackgroundDome(Runtime::Lua::LuaState& L);

}  // namespace Qel::Rendering::SRP::Lua
