// The registry's slot table. Each subsystem binds its own classes in its own
// folder (<folder>/<concept>_lua.cpp), one registration function per slot;
// this table only names, slot by slot, the function that fills it.
#pragma once

#include "host/lua_binder.h"

namespace HostBindings {

void ProvideAll(LuaBindingTable& table);

}  // namespace HostBindings
