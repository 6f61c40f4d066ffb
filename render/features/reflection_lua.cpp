/*
 * Registers ReflectionCom under one name twice: as a component type that can be added, and as a
 * Lua class deriving from MonoBehaviour.
 */
#include "render/features/reflection_lua.h"

#include "core/extensions/component_types.h"
#include "render/features/reflection.h"
#include "runtime/lua/lua_runtime.h"

namespace Qel::Rendering::SRP::Lua {

void RegisterReflectionCom(Runtime::Lua::LuaState& L) {
  AddComponentType<ReflectionCom>("ReflectionCom");
  L.BeginClass<ReflectionCom, Runtime::MonoBehaviour>("ReflectionCom");
  L.EndClass();
}

}  // namespace Qel::Rendering::SRP::Lua
