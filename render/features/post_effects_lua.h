// The scripts' view of the post-effect components, each at the root and
// addable with GetOrAddComponent: MipmapControl (no members of its own),
// PostEffectHelper.StartDistortion(startStrength, endStrength, time,
// totalFactor, loopTimes) and WaterWaveCom.StartWave(startWaveStrength,
// endWaveStrength, time, blurSpread, totalFactor).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

namespace Qel::Rendering::SRP::Lua {

void RegisterMipmapControl(Runtime::Lua::LuaState& L);
void RegisterPostEffectHelper(Runtime::Lua::LuaState& L);
void RegisterWaterWaveCom(Runtime::Lua::LuaState& L);

}  // namespace Qel::Rendering::SRP::Lua
