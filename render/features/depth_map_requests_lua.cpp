#include "render/features/depth_map_requests_lua.h"

#include "core/extensions/component_types.h"
#include "render/features/depth_map_requests.h"
#include "runtime/lua/lua_runtime.h"

namespace Qel::Rendering::SRP::Lua {

void RegisterDepthMapHelper(Runtime::Lua::LuaState& L) {
  AddComponentType<DepthMapHelper>("DepthMapHelper");
  L.BeginClass<DepthMapHelper, Runtime::MonoBehaviour>("DepthMapHelper");
  // Through the overload table, so that a wrong argument reads "invalid
  // arguments to method".
  L.RegFunction("OpenDepthMap", Runtime::Lua::Overloads<&DepthMapHelper::OpenDepthMap>);
  L.EndClass();
}

}  // namespace Qel::Rendering::SRP::Lua
