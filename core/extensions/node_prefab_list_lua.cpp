/*
 * Registers the node list component and its element type for the scripts, and makes the component
 * addable by class.
 */
#include "core/extensions/node_prefab_list_lua.h"

#include "core/extensions/component_types.h"
#include "core/extensions/node_prefab_list.h"
#include "runtime/lua/lua_runtime.h"

void RegisterNodePrefabList(Runtime::Lua::LuaState& L) {
  AddComponentType<NodePrefabList>("NodePrefabList");
  L.BeginClass<NodePrefabList, Runtime::MonoBehaviour>("NodePrefabList");
  // No variables are registered here, so this binding does not expose the list or its root.
  L.EndClass();
}

void RegisterNodePrefabElement(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  // Registered without a base type, since the element is a plain struct and not a scene object.
  L.BeginClass<NodePrefabElement>("NodePrefabElement");
  L.RegVar("prefab", FieldGet<&NodePrefabElement::prefab>, FieldSet<&NodePrefabElement::prefab>);
  L.EndClass();
}
