/*
 * Exposes the sampler to Lua, turning a script function and optional self into a native listener.
 * The delegate built on subscribing doubles as the removal key, which is how a later removal finds
 * it without an id.
 */
#include "host/fps_sampler_lua.h"

#include <cstdint>
#include <memory>

#include "host/fps_sampler.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using namespace Runtime::Lua;

// FPSEvent: (sampler, fn [, self]).
int AddFPSEvent(lua_State* L) {
  const int top = lua_gettop(L);
  if (top < 2 || top > 3 || !IsInstance<FPSSampler>(L, 1) || !lua_isfunction(L, 2)) return InvalidArguments(L);
  FPSSampler* sampler = Stack<FPSSampler*>::Get(L, 1);
  // Index 0 stands for no self; with three arguments self is at index 3.
  std::shared_ptr<LuaDelegate> delegate = LuaDelegate::Create(L, 2, top == 3 ? 3 : 0);
  return Guarded(L, [&] {
    sampler->AddFPSListener([delegate](std::int32_t fps) { delegate->Invoke<void>(fps); }, delegate);
    return 0;
  });
}
int RemoveFPSEvent(lua_State* L) {
  const int top = lua_gettop(L);
  if (top < 2 || top > 3 || !IsInstance<FPSSampler>(L, 1)) return InvalidArguments(L);
  FPSSampler* sampler = Stack<FPSSampler*>::Get(L, 1);
  return Guarded(L, [&] {
    sampler->RemoveFPSListeners([L, top](const void* key) {
      // The cast relies on AddFPSEvent having stored a LuaDelegate as the key, so keyed listeners
      // must use that type. A function subscribed twice with the same self loses both entries
      // here.
      return static_cast<const LuaDelegate*>(key)->Targets(L, 2, top == 3 ? 3 : 0);
    });
    return 0;
  });
}

}  // namespace

void RegisterFPSSampler(Runtime::Lua::LuaState& L) {
  L.BeginClass<FPSSampler, Runtime::MonoBehaviour>("FPSSampler");
  L.RegVar("SamplePeriod", Function<&FPSSampler::SamplePeriod>, Function<&FPSSampler::SetSamplePeriod>);
  L.RegVar("ThresholdDeltaTime", Function<&FPSSampler::ThresholdDeltaTime>,
           Function<&FPSSampler::SetThresholdDeltaTime>);
  L.RegEvent("FPSEvent", AddFPSEvent, RemoveFPSEvent);
  L.EndClass();
}
