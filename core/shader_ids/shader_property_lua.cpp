#include "core/shader_ids/shader_property_lua.h"

#include <cstring>

#include "core/shader_ids/shader_property.h"
#include "runtime/lua/lua_runtime.h"

namespace {

// Getter of one ShaderProperty value: the member name is the part of the
// bound name after the dot.
int ShaderPropertyGet(lua_State* L) {
  const char* full = Runtime::Lua::MemberName(L);
  const char* dot = std::strrchr(full, '.');
  const char* name = dot ? dot + 1 : full;
  for (const ShaderProperty::Entry& entry : ShaderProperty::ScriptReadable()) {
    if (std::strcmp(entry.property, name) == 0) {
      lua_pushnumber(L, entry.get());
      return 1;
    }
  }
  return 0;
}

}  // namespace

void RegisterShaderProperty(Runtime::Lua::LuaState& L) {
  L.BeginStaticLibs("ShaderProperty");
  for (const ShaderProperty::Entry& entry : ShaderProperty::ScriptReadable()) {
    L.RegVar(entry.property, ShaderPropertyGet, nullptr);
  }
  L.EndStaticLibs();
}
