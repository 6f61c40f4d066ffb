// The framework core's extension helpers as the scripts see them: methods
// of the engine's transforms, scene objects and components (placement as
// plain numbers, name searches, get-or-add by class, recursive layers),
// CameraExtensions, Vantor.LookTarget and the node template list.
#include <string>
#include <tuple>
#include <vector>

#include "core/extensions/component_extensions.h"
#include "core/extensions/constraints.h"
#include "core/extensions/node_prefab_list.h"
#include "core/extensions/transform_extensions.h"
#include "host/bindings/bindings.h"
#include "host/bindings/component_types.h"
#include "runtime/render/camera.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/scene/transform.h"

using namespace Runtime::Lua;
using Runtime::Transform;
using TX = Vantor::TransformExtensions;

namespace {

// Output parameters come back as results: x, y, z = t:GetPosition().
template <void (*F)(const Transform*, float&, float&, float&)>
std::tuple<float, float, float> Get3(Transform* t) {
  float x = 0, y = 0, z = 0;
  F(t, x, y, z);
  return {x, y, z};
}

template <void (*F)(const Transform*, float&, float&, float&, float&)>
std::tuple<float, float, float, float> Get4(Transform* t) {
  float x = 0, y = 0, z = 0, w = 0;
  F(t, x, y, z, w);
  return {x, y, z, w};
}

Transform* FindByName1(Transform* t, std::string_view a) {
  return TX::FindByName(t, a);
}
Transform* FindByName2(Transform* t, std::string_view a, std::string_view b) {
  return TX::FindByName(t, a, b);
}
Transform* FindByName3(Transform* t, std::string_view a, std::string_view b, std::string_view c) {
  return TX::FindByName(t, a, b, c);
}
// The list form takes a sequence of names.
Transform* FindByNameList(Transform* t, const LuaTable& list) {
  std::vector<std::string> names;
  int n = list.Length();
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) names.push_back(list.Get<std::string>(i));
  return TX::FindByName(t, names);
}

// obj:GetOrAddComponent(Class): the class table of a component type the
// bindings made addable (see component_types.h).
template <class Owner>
int GetOrAddComponent(lua_State* L) {
  if (lua_gettop(L) != 2) return InvalidArguments(L);
  if (!Is<Owner*>(L, 1)) return BadArgument(L, 1, Stack<Owner*>::Name());
  const ComponentType* type = HostBindings::ComponentTypeOf(L, 2);
  if (!type) return BadArgument(L, 2, "component class");
  return Guarded(L, [L, type] {
    Owner* owner = Get<Owner*>(L, 1);
    Runtime::Component* component = nullptr;
    if constexpr (std::is_same_v<Owner, Runtime::GameObject>) {
      component = GameObjectExtensions::GetOrAddComponent(owner, *type);
    } else {
      component = ComponentExtensions::GetOrAddComponent(owner, *type);
    }
    Push(L, component);
    return 1;
  });
}

void RegisterTransform(LuaState& L) {
  L.BeginClass<Transform, Runtime::Component>("Transform");
  L.RegFunction("FindHard", Function<&TX::FindHard>);
  L.RegFunction("FindByName", Overloads<&FindByName1, &FindByName2, &FindByName3, &FindByNameList>);
  L.RegFunction("SetPosition", Function<&TX::SetPosition>);
  L.RegFunction("SetLocalPosition", Function<&TX::SetLocalPosition>);
  L.RegFunction("SetLocalScale", Function<&TX::SetLocalScale>);
  L.RegFunction("GetPosition", Function<&Get3<&TX::GetPosition>>);
  L.RegFunction("GetLocalPosition", Function<&Get3<&TX::GetLocalPosition>>);
  L.RegFunction("GetLocalScale", Function<&Get3<&TX::GetLocalScale>>);
  L.RegFunction("GetRotation", Function<&Get4<&TX::GetRotation>>);
  L.RegFunction("GetLocalRotation", Function<&Get4<&TX::GetLocalRotation>>);
  L.RegFunction("SetRotation", Function<&TX::SetRotation>);
  L.RegFunction("SetLocalRotation", Function<&TX::SetLocalRotation>);
  L.RegFunction("SetLocalRotationXYZ", Function<&TX::SetLocalRotationXYZ>);
  L.RegFunction("SetEulerAngles", Function<&TX::SetEulerAngles>);
  L.RegFunction("SetLocalEulerAngles", Function<&TX::SetLocalEulerAngles>);
  L.RegFunction("GetLocalEulerAngles", Function<&Get3<&TX::GetLocalEulerAngles>>);
  L.RegFunction("GetRight", Function<&Get3<&TX::GetRight>>);
  L.RegFunction("GetUp", Function<&Get3<&TX::GetUp>>);
  L.RegFunction("SetUp", Function<&TX::SetUp>);
  L.RegFunction("GetForward", Function<&Get3<&TX::GetForward>>);
  L.EndClass();
}

}  // namespace

namespace HostBindings {

void ProvideCoreExtensionBindings(LuaBindingTable& table) {
  table.Provide("NodePrefabList", [](LuaState& L) {
    AddComponentType<NodePrefabList>("NodePrefabList");
    L.BeginClass<NodePrefabList, Runtime::MonoBehaviour>("NodePrefabList");
    L.EndClass();
  });
  table.Provide("NodePrefabElement", [](LuaState& L) {
    L.BeginClass<NodePrefabElement>("NodePrefabElement");
    L.RegVar("prefab", FieldGet<&NodePrefabElement::prefab>, FieldSet<&NodePrefabElement::prefab>);
    L.EndClass();
  });
  table.Provide("CameraExtensions", [](LuaState& L) {
    L.BeginStaticLibs("CameraExtensions");
    L.RegFunction("GetActiveTexture", Function<&CameraExtensions::GetActiveTexture>);
    L.EndStaticLibs();
  });
  table.Provide("Vantor.LookTarget", [](LuaState& L) {
    AddComponentType<Vantor::LookTarget>("LookTarget");
    L.BeginClass<Vantor::LookTarget, Runtime::MonoBehaviour>("LookTarget");
    L.RegVar("target", FieldGet<&Vantor::LookTarget::target>, FieldSet<&Vantor::LookTarget::target>);
    L.EndClass();
  });

  // The engine types the extension methods hang on.
  table.Provide("Engine.Component", [](LuaState& L) {
    L.BeginClass<Runtime::Component, Runtime::Object>("Component");
    L.RegFunction("GetOrAddComponent", GetOrAddComponent<Runtime::Component>);
    L.EndClass();
  });
  table.Provide("Engine.Behaviour", [](LuaState& L) {
    L.BeginClass<Runtime::Behaviour, Runtime::Component>("Behaviour");
    L.EndClass();
  });
  table.Provide("Engine.MonoBehaviour", [](LuaState& L) {
    L.BeginClass<Runtime::MonoBehaviour, Runtime::Behaviour>("MonoBehaviour");
    L.EndClass();
  });
  table.Provide("Engine.Transform", RegisterTransform);
  table.Provide("Engine.GameObject", [](LuaState& L) {
    L.BeginClass<Runtime::GameObject, Runtime::Object>("GameObject");
    L.RegFunction("GetOrAddComponent", GetOrAddComponent<Runtime::GameObject>);
    L.RegFunction("SetLayerRecursively", Function<&GameObjectExtensions::SetLayerRecursively>);
    L.EndClass();
  });
  table.Provide("Engine.Camera", [](LuaState& L) {
    L.BeginClass<Runtime::Camera, Runtime::Behaviour>("Camera");
    L.EndClass();
  });
}

}  // namespace HostBindings
