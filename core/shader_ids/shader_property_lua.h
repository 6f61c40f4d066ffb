// The scripts' view of the shader-property ids: the static library
// "ShaderProperty", one read-only variable per script-readable property.
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterShaderProperty(Runtime::Lua::LuaState& L);
