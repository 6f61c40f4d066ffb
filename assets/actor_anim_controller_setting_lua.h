// The scripts' view of the animation controller setting: the class
// "SrpEngine.WebGL.ActorAnimControllerSetting" (GetAnimationClipLength,
// SetLoadPriority).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace SrpEngine::WebGL {

void RegisterActorAnimControllerSetting(Runtime::Lua::LuaState& L);

}  // namespace SrpEngine::WebGL
