/*
 * Registers the scripts' Transform class on a Lua state, tying method names to the C++ helpers.
 * Setters and FindHard are bound directly, while getters go through Get3 or Get4, which turn
 * output parameters into tuples. FindByName is reached through four thin wrappers, one per
 * argument form, offered together as overloads. The RegFunction calls have to sit between
 * BeginClass and EndClass.
 */
#include "core/extensions/transform_extensions_lua.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/extensions/transform_extensions.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/scene/transform.h"

namespace Vantor {
namespace {

using namespace Runtime::Lua;
using Runtime::Transform;
using TX = TransformExtensions;

// Output parameters come back as results: x, y, z = t:GetPosition().
template <void (*F)(const Transform*, float&, float&, float&)>
std::tuple<float, float, float> Get3(Transform* t) {
  // F is a template argument, so each getter yields its own stateless function, which can in turn
  // be the template argument of Function.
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

// TX::FindByName is overloaded; a wrapper with a name of its own can be passed as a template
// argument without a cast to pick the overload.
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
  // The list overload takes a span of std::string, so the names are copied out of the table, and
  // this vector keeps them alive for the whole search.
  std::vector<std::string> names;
  int n = list.Length();
  names.reserve(static_cast<std::size_t>(n));
  // Lua sequences start at index 1, so the last name is at n itself.
  for (int i = 1; i <= n; ++i) names.push_back(list.Get<std::string>(i));
  return TX::FindByName(t, names);
}

}  // namespace

void RegisterTransform(Runtime::Lua::LuaState& L) {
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

}  // namespace Vantor
