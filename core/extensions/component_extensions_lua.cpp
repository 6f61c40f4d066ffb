/*
 * Publishes the scene types and their extension methods to the scripts. Each class is registered
 * between a begin and an end call and names its base type, forming the chain from Object through
 * Component and Behaviour to MonoBehaviour and Camera. The get-or-add method is a hand-written Lua
 * function shared by two owners, because its second argument is a class table that must first be
 * mapped to a component type.
 */
#include "core/extensions/component_extensions_lua.h"

#include <type_traits>

#include "core/extensions/component_extensions.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/camera.h"

namespace {

using namespace Runtime::Lua;

// obj:GetOrAddComponent(Class): the class table of a component type the
// bindings made addable.
template <class Owner>
int GetOrAddComponent(lua_State* L) {
  // A colon call passes the object itself as argument 1, so exactly two values are expected.
  if (lua_gettop(L) != 2 || !IsInstance<Owner>(L, 1)) return InvalidArguments(L);
  // Resolved before any component work, so an unknown class is reported as a bad argument and the
  // object stays unchanged.
  const ComponentType* type = ComponentTypeOf(L, 2);
  if (!type) return BadArgument(L, 2, "component class");
  return Guarded(L, [L, type] {
    Owner* owner = Get<Owner*>(L, 1);
    Runtime::Component* component = nullptr;
    // The branch not taken is discarded at compile time. This is needed because
    // ComponentExtensions has no overload that accepts a GameObject pointer.
    if constexpr (std::is_same_v<Owner, Runtime::GameObject>) {
      component = GameObjectExtensions::GetOrAddComponent(owner, *type);
    } else {
      component = ComponentExtensions::GetOrAddComponent(owner, *type);
    }
    Push(L, component);
    // Lua's count of returned values: the one component just pushed.
    return 1;
  });
}

}  // namespace

void RegisterComponent(Runtime::Lua::LuaState& L) {
  L.BeginClass<Runtime::Component, Runtime::Object>("Component");
  L.RegFunction("GetOrAddComponent", GetOrAddComponent<Runtime::Component>);
  // The null in the setter's place means no way to assign the transform is registered.
  L.RegVar("transform", Function<&Runtime::Component::transform>, nullptr);
  L.EndClass();
}

void RegisterBehaviour(Runtime::Lua::LuaState& L) {
  // Adds no members of its own; it is the link between Component and the types registered with
  // Behaviour as their base.
  L.BeginClass<Runtime::Behaviour, Runtime::Component>("Behaviour");
  L.EndClass();
}

void RegisterMonoBehaviour(Runtime::Lua::LuaState& L) {
  L.BeginClass<Runtime::MonoBehaviour, Runtime::Behaviour>("MonoBehaviour");
  L.EndClass();
}

void RegisterGameObject(Runtime::Lua::LuaState& L) {
  L.BeginClass<Runtime::GameObject, Runtime::Object>("GameObject");
  L.RegFunction("GetOrAddComponent", GetOrAddComponent<Runtime::GameObject>);
  // A static function whose first parameter is the object, which lets scripts call it like a
  // method with the layer as the only written argument.
  L.RegFunction("SetLayerRecursively", Function<&GameObjectExtensions::SetLayerRecursively>);
  L.RegFunction("SetActive", Function<&Runtime::GameObject::SetActive>);
  L.RegVar("activeSelf", Function<&Runtime::GameObject::activeSelf>, nullptr);
  L.RegVar("transform", Function<&Runtime::GameObject::transform>, nullptr);
  L.EndClass();
}

void RegisterCamera(Runtime::Lua::LuaState& L) {
  L.BeginClass<Runtime::Camera, Runtime::Behaviour>("Camera");
  // The enabled camera tagged "MainCamera"; nil when there is none.
  L.RegVar("main", Function<&Runtime::Camera::main>, nullptr);
  L.EndClass();
}

void RegisterCameraExtensions(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("CameraExtensions");
  L.RegFunction("GetActiveTexture", Function<&CameraExtensions::GetActiveTexture>);
  L.EndStaticLibs();
}
