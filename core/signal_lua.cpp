/*
 * Binds the signal handle class for scripts, with Dispose as the one function registered on it.
 */
#include "core/signal_lua.h"

#include "core/signal.h"
#include "runtime/lua/lua_runtime.h"

namespace Vantor {

void RegisterSignalHandle(Runtime::Lua::LuaState& L) {
  L.BeginClass<SignalHandle>("SignalHandle");
  L.RegFunction("Dispose", Runtime::Lua::Function<&SignalHandle::Dispose>);
  L.EndClass();
}

}  // namespace Vantor
