/*
 * Turns script calls into calls of GameObjects. The hand-written functions check the argument
 * count, read the arguments from the Lua stack by position and return how many results they
 * pushed; a count that fits no form ends in InvalidArguments. The two register functions put them,
 * and the callback's factory, into the given state.
 */
#include "assets/pools/game_objects_lua.h"

#include <any>
#include <string>

#include "assets/pools/game_objects.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/script_value.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace SrpEngine::WebGL {
namespace {

using namespace Runtime::Lua;

// A call that stopped before the parent's position gets null here, instead of a read past the top
// of the stack.
Runtime::Transform* OptionalParent(lua_State* L, int index) {
  return lua_gettop(L) >= index ? Get<Runtime::Transform*>(L, index) : nullptr;
}

// Create(bundle, asset, useGoPool, callback, priority[, parent]) -> serial id
// Create(serialId, bundle, asset, useGoPool, parent, priority, callback[, userData])
int GameObjectsCreate(lua_State* L) {
  const int n = lua_gettop(L);
  // lua_type reports a number as a number, where lua_isstring would accept it too, so a serial id
  // in first place never selects this form. Six arguments that start with a number end in
  // InvalidArguments.
  if ((n == 5 || n == 6) && lua_type(L, 1) == LUA_TSTRING) {
    return Guarded(L, [L] {
      Push(L, GameObjects::Create(Get<std::string>(L, 1), Get<std::string>(L, 2), Get<bool>(L, 3),
                                  Get<LoadGameObjectCallback>(L, 4), Get<LoadPriority>(L, 5), OptionalParent(L, 6)));
      return 1;
    });
  }
  if (n == 7 || n == 8) {
    return Guarded(L, [L, n] {
      GameObjects::Create(Get<std::uint64_t>(L, 1), Get<std::string>(L, 2), Get<std::string>(L, 3), Get<bool>(L, 4),
                          Get<Runtime::Transform*>(L, 5), Get<LoadPriority>(L, 6), Get<LoadGameObjectCallback>(L, 7),
                          n == 8 ? Get<std::any>(L, 8) : std::any());
      return 0;
    });
  }
  return InvalidArguments(L);
}

int GameObjectsCreateInId(lua_State* L) {
  const int n = lua_gettop(L);
  if (n == 5 || n == 6) {
    return Guarded(L, [L] {
      Push(L, GameObjects::CreateInId(Get<int>(L, 1), Get<int>(L, 2), Get<bool>(L, 3),
                                      Get<LoadGameObjectCallback>(L, 4), Get<LoadPriority>(L, 5),
                                      OptionalParent(L, 6)));
      return 1;
    });
  }
  // Both forms begin with an integer, so the count alone decides: 5 or 6 draws a fresh id, 7
  // brings the caller's.
  if (n == 7) {
    return Guarded(L, [L] {
      GameObjects::CreateInId(Get<std::uint64_t>(L, 1), Get<int>(L, 2), Get<int>(L, 3), Get<bool>(L, 4),
                              Get<Runtime::Transform*>(L, 5), Get<LoadPriority>(L, 6),
                              Get<LoadGameObjectCallback>(L, 7));
      return 0;
    });
  }
  return InvalidArguments(L);
}

int GameObjectsTryGetOrCreateInId(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 3 || n > 4) return InvalidArguments(L);
  return Guarded(L, [L] {
    Push(L, GameObjects::TryGetOrCreateInId(Get<int>(L, 1), Get<int>(L, 2), Get<bool>(L, 3), OptionalParent(L, 4)));
    return 1;
  });
}

int GameObjectsRelease(lua_State* L) {
  const int n = lua_gettop(L);
  if (n < 1 || n > 2) return InvalidArguments(L);
  return Guarded(L, [L, n] {
    // With one argument the second is not read and delayDestroy is false.
    GameObjects::Release(Get<std::uint64_t>(L, 1), n == 2 && Get<bool>(L, 2));
    return 0;
  });
}

}  // namespace

void RegisterGameObjects(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("GameObjects");
  L.RegFunction("Create", GameObjectsCreate);
  L.RegFunction("CreateInId", GameObjectsCreateInId);
  L.RegFunction("TryGetOrCreateInId", GameObjectsTryGetOrCreateInId);
  L.RegFunction("Release", GameObjectsRelease);
  // One signature without default arguments can be bound straight from its address. The four above
  // are overloaded or have defaults, which a function pointer does not carry.
  L.RegFunction("ReleaseInObj", Function<&GameObjects::ReleaseInObj>);
  L.RegFunction("CancelCreateGo", Function<&GameObjects::CancelCreateGo>);
  L.EndStaticLibs();
}

void RegisterLoadGameObjectCallback(Runtime::Lua::LuaState& L) {
  L.RegFunction("LoadGameObjectCallback",
                Runtime::Lua::DelegateFactory<void(std::uint64_t, Runtime::GameObject*, const std::any&)>);
}

}  // namespace SrpEngine::WebGL
