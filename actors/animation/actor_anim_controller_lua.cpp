/*
 * Exposes ActorAnimController to Lua as a class derived from Runtime::MonoBehaviour, with
 * GetAnimationClipLength as its one registered function, and adds it as a component type under the
 * same name.
 */
#include "actors/animation/actor_anim_controller_lua.h"

#include "actors/animation/actor_anim_controller.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"

void RegisterActorAnimController(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<ActorAnimController>("ActorAnimController");
  L.BeginClass<ActorAnimController, Runtime::MonoBehaviour>("ActorAnimController");
  L.RegFunction("GetAnimationClipLength", Function<&ActorAnimController::GetAnimationClipLength>);
  L.EndClass();
}
