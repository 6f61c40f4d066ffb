/*
 * Makes LookTarget addable by class and registers its script class, using the same name for both.
 */
#include "core/extensions/constraints_lua.h"

#include "core/extensions/component_types.h"
#include "core/extensions/constraints.h"
#include "runtime/lua/lua_runtime.h"

namespace Vantor {

void RegisterLookTarget(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<LookTarget>("LookTarget");
  L.BeginClass<LookTarget, Runtime::MonoBehaviour>("LookTarget");
  // Both a getter and a setter are given, so scripts can retarget the component at run time.
  L.RegVar("target", FieldGet<&LookTarget::target>, FieldSet<&LookTarget::target>);
  L.EndClass();
}

}  // namespace Vantor
