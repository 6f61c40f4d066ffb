// The scripts' view of the start-up object: the component "GameRoot" (the
// variable Instance and the host's calls the scripts make: restart, package
// and asset versions, bundle pre-downloads, the game's stage events, log
// and crash-report settings, the render-step participant and the debug
// helpers).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterGameRoot(Runtime::Lua::LuaState& L);
