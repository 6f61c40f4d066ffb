/*
 * Makes the animation controller setting usable from scripts as a class derived from
 * ScriptableObject; user counting and clip activation are not bound, so scripts cannot unbalance
 * the count through this class.
 */
#include "assets/actor_anim_controller_setting_lua.h"

#include "assets/actor_anim_controller_setting.h"
#include "runtime/lua/lua_runtime.h"

namespace SrpEngine::WebGL {

void RegisterActorAnimControllerSetting(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  using Setting = ActorAnimControllerSetting;
  L.BeginClass<Setting, Runtime::ScriptableObject>("ActorAnimControllerSetting");
  L.RegFunction("GetAnimationClipLength", Function<&Setting::GetAnimationClipLength>);
  L.RegFunction("SetLoadPriority", Function<&Setting::SetLoadPriority>);
  L.EndClass();
}

}  // namespace SrpEngine::WebGL
