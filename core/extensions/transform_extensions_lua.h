// The engine's transform as the scripts see it: "Engine.Transform" with the
// core's placement methods in plain numbers (Set*/Get* of position,
// rotation, scale and axes, results as several values) and the name
// searches FindHard and FindByName (one to three names, or a list).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Vantor {

void RegisterTransform(Runtime::Lua::LuaState& L);

}  // namespace Vantor
