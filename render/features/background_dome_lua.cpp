#include "render/features/background_dome_lua.h"

#include "core/extensions/component_types.h"
#include "render/features/background_dome.h"
#include "runtime/lua/lua_runtime.h"

namespace Qel::Rendering::SRP::Lua {

namespace {

// Scripts never hold the pipeline context (it lives only inside the
// render call): nil draws nothing, any other value is refused.
int Draw(lua_State* L) {
  using Runtime::Lua::Stack;
  if (lua_gettop(L) != 2 || !Stack<BackgroundDome*>::Is(L, 1) || !Stack<BackgroundDome*>::Get(L, 1) ||
      !lua_isnil(L, 2))
    return Runtime::Lua::InvalidArguments(L);
  return 0;
}

}  // namespace

void RegisterBackgroundDome(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<BackgroundDome>("BackgroundDome");
  L.BeginClass<BackgroundDome, Runtime::MonoBehaviour>("BackgroundDome");
  L.RegFunction("Draw", Draw);
  L.RegVar("texture", FieldGet<&BackgroundDome::texture>, FieldSet<&BackgroundDome::texture>);
  L.EndClass();
}

}  // namespace Qel::Rendering::SRP::Lua
