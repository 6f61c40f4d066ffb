// Enums whose values the scripts see only in part: every value keeps its
// name (for tostring and IntToEnum), but only the visible ones can be named
// through the enum table. A subsystem keeps the table of its enum beside the
// enum and registers it with its enum type:
//   RegisterScriptEnum<LoadPriority>(L, "LoadPriority", kLoadPriorityScriptValues);
#pragma once

#include <cstdint>
#include <span>

#include "runtime/lua/lua_state.h"

namespace Runtime::Lua {

struct ScriptEnumValue {
  const char* name;
  std::int64_t value;
  bool visible;
};

template <class E>
void RegisterScriptEnum(LuaState& L, const char* name, std::span<const ScriptEnumValue> values) {
  L.BeginEnum<E>(name);
  for (const ScriptEnumValue& v : values) L.RegEnumValue(v.name, v.value, v.visible);
  L.EndEnum();
}

}  // namespace Runtime::Lua
