// The registrations every Lua state gets while it is built, before the
// registry: the engine's base object class in the engine's module, and the
// profiling class with "AddProfileBeginSample" and "New", so scripts run
// before the registry can already open samples.
#pragma once

#include "runtime/lua/lua_state.h"

class LuaBindingReRegister {
 public:
  // Runs inside the construction of every state (the post-base-libraries hook).
  static void Register(Runtime::Lua::LuaState& L);
  // Makes Register the runtime's post-base-libraries hook for later states.
  static void Install() { Runtime::Lua::LuaState::SetPostBaseLibsHook(Register); }
  static void Uninstall() { Runtime::Lua::LuaState::SetPostBaseLibsHook({}); }
};
