// The scripts' minimap camera, "MinimapCamera" (Instance, the UV
// conversions and the map texture), and the decal's "DecalTexture"
// (MainTexture).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterMinimapCamera(Runtime::Lua::LuaState& L);
void RegisterDecalTexture(Runtime::Lua::LuaState& L);
