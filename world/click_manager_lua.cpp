/*
 * Gives the scripts the ClickManager with its ground listeners, and the listener and switch of
 * ClickableObject. Scripts hold no handle for a ground listener: Listen stores the address of the
 * Lua value as the key, and Unlisten finds the listener by the same address. The RaycastHit
 * specialisation turns a ground hit into a table for the callback.
 */
#include "world/click_manager_lua.h"

#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"
#include "runtime/scene/component.h"
#include "world/click_manager.h"

namespace Runtime::Lua {

// A ground hit as the scripts get it: {point, normal, distance, collider}.
template <>
struct Stack<Runtime::RaycastHit> {
  static void Push(lua_State* L, const Runtime::RaycastHit& hit) {
    // Each value is pushed on top of the table, which puts the table at -2 for lua_setfield; that
    // call pops the value, so just the table remains at the end.
    lua_createtable(L, 0, 4);
    Stack<Runtime::Vector3>::Push(L, hit.point);
    lua_setfield(L, -2, "point");
    Stack<Runtime::Vector3>::Push(L, hit.normal);
    lua_setfield(L, -2, "normal");
    lua_pushnumber(L, hit.distance);
    lua_setfield(L, -2, "distance");
    Lua::Push(L, static_cast<Runtime::Component*>(hit.collider));
    lua_setfield(L, -2, "collider");
  }
  static const char* Name() { return "RaycastHit"; }
};

}  // namespace Runtime::Lua

namespace {

using namespace Runtime::Lua;

int Instance(lua_State* L) {
  Push(L, ClickManager::Instance());
  return 1;
}

// (self, callback): a function or a ClickGroundDelegate; the value itself
// is what UnlistenClickGround finds it by. Returns the callback.
int Listen(lua_State* L) {
  if (lua_gettop(L) != 2 || !Is<ClickManager*>(L, 1) || !Is<ClickManager::ClickGroundDelegate>(L, 2))
    return InvalidArguments(L);
  return Guarded(L, [L] {
    ClickManager* manager = Get<ClickManager*>(L, 1);
    ClickManager::ClickGroundDelegate callback = Get<ClickManager::ClickGroundDelegate>(L, 2);
    // The key is the identity of the value, so removal needs the very same function or delegate; a
    // closure created afresh for the removal generally has another address and is not found.
    if (manager && callback) manager->ListenClickGround(std::move(callback), lua_topointer(L, 2));
    // Returned whether or not it was registered, so a script that passed an inline function can
    // keep it for the removal.
    lua_pushvalue(L, 2);
    return 1;
  });
}

int Unlisten(lua_State* L) {
  if (lua_gettop(L) != 2 || !Is<ClickManager*>(L, 1)) return InvalidArguments(L);
  return Guarded(L, [L] {
    // The second argument's type is not checked: nil or a number has no address and gives a null
    // key, which removes nothing.
    if (ClickManager* manager = Get<ClickManager*>(L, 1)) manager->UnlistenClickGroundByKey(lua_topointer(L, 2));
    return 0;
  });
}

}  // namespace

void RegisterClickManager(Runtime::Lua::LuaState& L) {
  AddComponentType<ClickManager>("ClickManager");
  L.BeginClass<ClickManager, Runtime::MonoBehaviour>("ClickManager");
  L.RegVar("Instance", &Instance, nullptr);
  L.RegFunction("ListenClickGround", &Listen);
  L.RegFunction("UnlistenClickGround", &Unlisten);
  L.EndClass();
}

void RegisterClickGroundDelegate(Runtime::Lua::LuaState& L) {
  L.RegFunction("ClickGroundDelegate", DelegateFactory<void(const Runtime::RaycastHit&)>);
}

void RegisterClickableObject(Runtime::Lua::LuaState& L) {
  AddComponentType<ClickableObject>("ClickableObject");
  L.BeginClass<ClickableObject, Runtime::MonoBehaviour>("ClickableObject");
  L.RegFunction("SetClickListener", Function<&ClickableObject::SetClickListener>);
  L.RegFunction("SetClickable", Function<&ClickableObject::SetClickable>);
  L.EndClass();
}
