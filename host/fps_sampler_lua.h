// The scripts' view of the frame-rate sampler: the component "FPSSampler"
// (SamplePeriod, ThresholdDeltaTime and the event FPSEvent, fn [, self]).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterFPSSampler(Runtime::Lua::LuaState& L);
