// The scripts' view of the runtime's widget name table: the component
// "UINameTable" (Find, Add, Lookup, GetLookupInfo, ClearCachedLookupInfo),
// addable by class.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor {

void RegisterUINameTable(Runtime::Lua::LuaState& L);

}  // namespace Vantor
