#include "core/vantor_scheduler_lua.h"

#include <cmath>

#include "core/vantor_scheduler.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"

namespace Vantor {
namespace {

using namespace Runtime::Lua;

// Delay(fn) queues fn for the next pass, Delay(fn, seconds) for that many
// real seconds from now. The scheduler logs a Lua error inside fn as a
// failing task. The error names the framework type, as the scripts know it.
// A delay that is not a finite number of seconds (as a 32-bit float) would
// never come due and hold fn until Clear: it is refused with an error line.
int SchedulerDelay(lua_State* L) {
  int n = lua_gettop(L);
  bool fits =
      (n == 1 || n == 2) && lua_type(L, 1) == LUA_TFUNCTION && (n == 1 || lua_type(L, 2) == LUA_TNUMBER);
  if (!fits) return luaL_error(L, "invalid arguments to method: Vantor.Scheduler.Delay");
  if (n == 2 && !std::isfinite(Get<float>(L, 2))) {
    double seconds = lua_tonumber(L, 2);
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "Vantor.Scheduler.Delay: refused a delay of {0} seconds (not a finite number)",
                              std::isnan(seconds) ? std::fabs(seconds) : seconds);  // "nan", never "-nan"
    return 0;
  }
  return Guarded(L, [L, n] {
    Core::Action task = MakeDelegate<void()>(LuaDelegate::Create(L, 1));
    if (n == 1) {
      Scheduler::Delay(std::move(task));
    } else {
      Scheduler::Delay(std::move(task), Get<float>(L, 2));
    }
    return 0;
  });
}

}  // namespace

void RegisterScheduler(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<Scheduler, Runtime::MonoBehaviour>("Scheduler");
  L.RegFunction("Clear", Function<&Scheduler::Clear>);
  L.RegFunction("Delay", SchedulerDelay);
  L.EndClass();
}

}  // namespace Vantor
