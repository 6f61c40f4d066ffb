#include "render/features/shadow_project_lua.h"

#include "core/extensions/component_types.h"
#include "render/features/shadow_project.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP::Lua {

void RegisterShadowProjector(Runtime::Lua::LuaState& L) {
  AddComponentType<ShadowProjector>("ShadowProjector");
  L.BeginClass<ShadowProjector, Runtime::MonoBehaviour>("ShadowProjector");
  // Through the overload table, so that a wrong argument reads "invalid
  // arguments to method"; nil clears the target.
  L.RegFunction("SetTarget", Runtime::Lua::Overloads<&ShadowProjector::SetTarget>);
  L.EndClass();
}

}  // namespace Qel::Rendering::SRP::Lua
