// Component types the scripts may add by class, as in
// go:GetOrAddComponent(LookTarget): the bindings of a component class make
// it addable under its script name. Process-wide; main thread only.
#pragma once

#include <lua.hpp>

#include "core/extensions/component_extensions.h"

// Registering a name again replaces its type.
void AddComponentType(const char* scriptName, ComponentType type);
template <class T>
void AddComponentType(const char* scriptName) {
  AddComponentType(scriptName, ComponentType::Of<T>());
}
// The type of the class table at `index`, or null (not a table, or a class
// that was not made addable).
const ComponentType* ComponentTypeOf(lua_State* L, int index);
