// The scripts' CGController: AddActor, SetMoveBhv, ModifyFlyCurve,
// ModifyCurve, SetTrackMute, SetPlayEndCallback, Play, Stop and
// SetRoleTransform. Malformed curve texts raise script errors.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterCGController(Runtime::Lua::LuaState& L);
