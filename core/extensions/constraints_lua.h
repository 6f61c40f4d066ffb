// The scripts' view of the look-at target: the component "Vantor.LookTarget"
// (variable target), addable by class.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor {

void RegisterLookTarget(Runtime::Lua::LuaState& L);

}  // namespace Vantor
