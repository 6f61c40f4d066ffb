/*
 * Exposes the actor pool to Lua scripts. A script first reads the `Instance` handle and passes it
 * as argument 1 of each call. The handwritten wrappers check the argument count, then convert the
 * arguments and call the pool inside `Guarded`, because the conversion helpers report bad input by
 * throwing. No state is kept here: every wrapper ends up at the one process-wide pool. The two
 * functions at the end put the wrappers and the callback factory into a Lua state and must run
 * before scripts use those names.
 */
#include "actors/pool/actor_object_pool_lua.h"

#include <any>
#include <cmath>
#include <memory>
#include <string>

#include "actors/pool/actor_object_pool.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/script_value.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace SrpEngine::WebGL {
namespace {

using namespace Runtime::Lua;

// The handle only proves that the call was made on a pool; the pointer inside it is ignored and
// the singleton is returned. It throws on a wrong type, so it is called inside `Guarded`.
ActorObjectPool& Self(lua_State* L) {
  if (!Is<std::shared_ptr<ActorObjectPool>>(L, 1)) throw InvalidArgumentsError();
  return ActorObjectPool::Instance();
}

// A serial id is a whole number of at most 2^53 (beyond that a number is no
// longer exact, and two ids would meet) or the int64 value, which carries
// every id exactly.
std::uint64_t SerialArg(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER) {
    const double d = lua_tonumber(L, index);
    // Written as `!(d >= 0.0)` so that NaN, which fails every ordered comparison, is refused along
    // with negatives. Infinity fails the upper bound, and 1.5 fails the last test because `trunc`
    // gives 1.
    if (!(d >= 0.0) || d > 9007199254740992.0 || std::trunc(d) != d) throw InvalidArgumentsError();
  }
  return Get<std::uint64_t>(L, index);
}

// Tests the stack height first, so an omitted trailing argument becomes an empty `any` and no slot
// above the top is read. With 10 arguments to the common load, index 11 takes this path.
std::any UserDataArg(lua_State* L, int index) { return lua_gettop(L) >= index ? Get<std::any>(L, index) : std::any(); }

// Uses the aliasing constructor with an empty owner: the pointer is set but has no control block,
// so collecting the handle in Lua never deletes the singleton.
int PoolInstance(lua_State* L) {
  // The pool lives for the whole process: the handle owns nothing.
  Push(L, std::shared_ptr<ActorObjectPool>(std::shared_ptr<void>(), &ActorObjectPool::Instance()));
  return 1;
}

int PoolInitialize(lua_State* L) {
  // Counts here and below include self, so 2 means the handle and one real argument.
  if (lua_gettop(L) != 2) return InvalidArguments(L);
  return Guarded(L, [L] {
    Self(L).Initialize(Get<Runtime::Transform*>(L, 2));
    return 0;
  });
}

// (self, serialId, bundle, asset, usePool, isMainRole, isUI, parent, priority, callback[, userData])
int PoolLoadCommon(lua_State* L) {
  const int n = lua_gettop(L);
  if (n != 10 && n != 11) return InvalidArguments(L);
  return Guarded(L, [L] {
    ActorObjectPool& pool = Self(L);
    const std::uint64_t serial = SerialArg(L, 2);
    // C++ evaluates all arguments before entering the call, so a conversion that throws leaves the
    // pool untouched.
    pool.LoadCommonActorObject(serial, Get<std::string>(L, 3), Get<std::string>(L, 4), Get<bool>(L, 5),
                               Get<bool>(L, 6), Get<bool>(L, 7), Get<Runtime::Transform*>(L, 8),
                               Get<LoadPriority>(L, 9), Get<LoadActorObjectCallback>(L, 10), UserDataArg(L, 11));
    return 0;
  });
}

// (self, serialId, main bundle, main asset, body b/a, head b/a, hair b/a, usePool, isMainRole, isUI,
//  parent, priority, callback[, userData])
int PoolLoadParts(lua_State* L) {
  const int n = lua_gettop(L);
  if (n != 16 && n != 17) return InvalidArguments(L);
  return Guarded(L, [L] {
    ActorObjectPool& pool = Self(L);
    const std::uint64_t serial = SerialArg(L, 2);
    // Slots 3 to 10 are four bundle and asset pairs in the order main, body, head, hair. All are
    // strings, so a swapped pair still converts; keep this order in step with the pool's
    // parameters.
    pool.LoadPartsActorObject(serial, Get<std::string>(L, 3), Get<std::string>(L, 4), Get<std::string>(L, 5),
                              Get<std::string>(L, 6), Get<std::string>(L, 7), Get<std::string>(L, 8),
                              Get<std::string>(L, 9), Get<std::string>(L, 10), Get<bool>(L, 11), Get<bool>(L, 12),
                              Get<bool>(L, 13), Get<Runtime::Transform*>(L, 14), Get<LoadPriority>(L, 15),
                              Get<LoadActorObjectCallback>(L, 16), UserDataArg(L, 17));
    return 0;
  });
}

// (self, serialId, body b/a, head b/a, hair b/a, callback[, userData])
int PoolChangeParts(lua_State* L) {
  const int n = lua_gettop(L);
  if (n != 9 && n != 10) return InvalidArguments(L);
  return Guarded(L, [L] {
    ActorObjectPool& pool = Self(L);
    const std::uint64_t serial = SerialArg(L, 2);
    pool.ChangeActorObjectParts(serial, Get<std::string>(L, 3), Get<std::string>(L, 4), Get<std::string>(L, 5),
                                Get<std::string>(L, 6), Get<std::string>(L, 7), Get<std::string>(L, 8),
                                Get<LoadActorObjectCallback>(L, 9), UserDataArg(L, 10));
    return 0;
  });
}

// The method is a template argument because a plain Lua C function carries no data; each method
// gets its own instantiation. Going through `SerialArg` gives these calls the same id range check
// as the loads.
template <void (ActorObjectPool::*Method)(std::uint64_t)>
int PoolBySerial(lua_State* L) {
  if (lua_gettop(L) != 2) return InvalidArguments(L);
  return Guarded(L, [L] {
    ActorObjectPool& pool = Self(L);
    (pool.*Method)(SerialArg(L, 2));
    return 0;
  });
}

template <int (ActorObjectPool::*Getter)() const>
int PoolCount(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  return Guarded(L, [L] {
    Push(L, (Self(L).*Getter)());
    return 1;
  });
}

}  // namespace

// Methods that take a serial id are bound through the wrappers above to get their id check, while
// the plain setters use the generic `Function` binding.
void RegisterActorObjectPool(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<ActorObjectPool>("ActorObjectPool");
  // Registered as a variable with no setter, so scripts read the handle without a call.
  L.RegVar("Instance", PoolInstance, nullptr);
  L.RegFunction("Initialize", PoolInitialize);
  L.RegFunction("Update", Function<&ActorObjectPool::Update>);
  L.RegFunction("Shutdown", Function<&ActorObjectPool::Shutdown>);
  L.RegFunction("LoadCommonActorObject", PoolLoadCommon);
  L.RegFunction("LoadPartsActorObject", PoolLoadParts);
  L.RegFunction("ChangeActorObjectParts", PoolChangeParts);
  L.RegFunction("CancelChangeActorParts", PoolBySerial<&ActorObjectPool::CancelChangeActorParts>);
  L.RegFunction("CancelActorObject", PoolBySerial<&ActorObjectPool::CancelActorObject>);
  L.RegFunction("ReleaseActorObject", PoolBySerial<&ActorObjectPool::ReleaseActorObject>);
  L.RegFunction("LoadRenderAttach", PoolBySerial<&ActorObjectPool::LoadRenderAttach>);
  L.RegFunction("GetWaitingLoadCount", PoolCount<&ActorObjectPool::GetWaitingLoadCount>);
  L.RegFunction("GetActorObjectCount", PoolCount<&ActorObjectPool::GetActorObjectCount>);
  L.RegFunction("GetGoItemCount", PoolCount<&ActorObjectPool::GetGoItemCount>);
  L.RegFunction("GetPrefabItemCount", PoolCount<&ActorObjectPool::GetPrefabItemCount>);
  L.RegFunction("SetMaxTotalLoadingCount", Function<&ActorObjectPool::SetMaxTotalLoadingCount>);
  L.RegFunction("SetMaxLowPriorityLoadingCount", Function<&ActorObjectPool::SetMaxLowPriorityLoadingCount>);
  L.RegFunction("SetLowLoadPriority", Function<&ActorObjectPool::SetLowLoadPriority>);
  L.RegFunction("SetMaxPrefabCacheTime", Function<&ActorObjectPool::SetMaxPrefabCacheTime>);
  L.RegFunction("SetMaxGoCacheCount", Function<&ActorObjectPool::SetMaxGoCacheCount>);
  L.RegFunction("SetMaxDestroyGoCountPerFrame", Function<&ActorObjectPool::SetMaxDestroyGoCountPerFrame>);
  L.RegFunction("SetMaxGoCacheTime", Function<&ActorObjectPool::SetMaxGoCacheTime>);
  L.EndClass();
}

// The signature has to match `LoadActorObjectCallback`, the type the load and change wrappers read
// from the stack.
void RegisterLoadActorObjectCallback(Runtime::Lua::LuaState& L) {
  L.RegFunction("LoadActorObjectCallback",
                Runtime::Lua::DelegateFactory<void(std::uint64_t, bool, Runtime::GameObject*, const std::any&)>);
}

}  // namespace SrpEngine::WebGL
