// The scripts' view of the render pipeline's manager: the class
// "Qel.Rendering.SRP.SRPManager" (Instance, GetTemporaryRT(size [, depthBits
// [, format]]), ReleaseTemporaryRT, OnGameStop) and the engine's render
// texture it lends, "Engine.RenderTexture", opened on first use.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Qel::Rendering::SRP {

void RegisterSRPManager(Runtime::Lua::LuaState& L);
void RegisterRenderTexture(Runtime::Lua::LuaState& L);

}  // namespace Qel::Rendering::SRP
