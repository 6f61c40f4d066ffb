/*
 * Formats Lua values as text and hands the line to the runtime's logger. The four global functions
 * share Print, which fills one reused builder through PrintVariable; FormatPrint walks the
 * arguments the same way but returns a string of its own. PrintVariable calls itself for table
 * keys and values and keeps the Lua stack balanced, which the table walk depends on.
 */
#include "host/lua_log.h"

#include <fmt/format.h>

#include <cstdint>

#include "runtime/lua/binding.h"
#include "runtime/lua/logger.h"

namespace {

// Tables deeper than this print as "{...}".
constexpr int kMaxTableDepth = 4;
constexpr const char* kSeparator = "    ";
// The shared text builder's starting capacity.
constexpr std::size_t kBuilderCapacity = 256;

// One builder reused by every print (main thread only); the formatter never
// calls back into Lua, so it is never entered twice.
std::string& Builder() {
  static std::string builder = [] {
    std::string s;
    s.reserve(kBuilderCapacity);
    return s;
  }();
  return builder;
}

template <Runtime::LogType kType>
int Print(lua_State* L) {
  return Runtime::Lua::Guarded(L, [L] {
    std::string& line = Builder();
    // Cleared at the start, so text left by a print that failed halfway does not reach this line.
    // The capacity is kept.
    line.clear();
    int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
      if (i > 1) line += kSeparator;
      LuaLog::PrintVariable(L, i, 0, line);
    }
    Runtime::Lua::Logger::Write(kType, line);
    return 0;
  });
}

void AppendConverted(lua_State* L, int index, std::string& out) {
  // A copy, so converting a number leaves the original (a table key) alone.
  lua_pushvalue(L, index);
  std::size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  // Appending by length keeps zero bytes inside a Lua string.
  if (s) out.append(s, n);
  lua_pop(L, 1);
}

}  // namespace

void LuaLog::OpenLibs(lua_State* L) {
  lua_pushcfunction(L, PrintLog);
  lua_setglobal(L, "print_log");
  lua_pushcfunction(L, PrintWarning);
  lua_setglobal(L, "print_warning");
  lua_pushcfunction(L, PrintError);
  lua_setglobal(L, "print_error");
  lua_pushcfunction(L, CPrint);
  lua_setglobal(L, "c_print");
}

int LuaLog::PrintLog(lua_State* L) {
  return Print<Runtime::LogType::Log>(L);
}
int LuaLog::PrintWarning(lua_State* L) {
  return Print<Runtime::LogType::Warning>(L);
}
int LuaLog::PrintError(lua_State* L) {
  return Print<Runtime::LogType::Error>(L);
}
int LuaLog::CPrint(lua_State* L) {
  return Print<Runtime::LogType::Log>(L);
}

std::string LuaLog::FormatPrint(lua_State* L) {
  std::string out;
  int top = lua_gettop(L);
  for (int i = 1; i <= top; ++i) {
    if (i > 1) out += kSeparator;
    PrintVariable(L, i, 0, out);
  }
  return out;
}

void LuaLog::PrintVariable(lua_State* L, int index, int depth, std::string& out) {
  // Relative indices become absolute, because the pushes below would shift them: with 5 values on
  // the stack, -2 becomes 5 - 2 + 1 = 4. Pseudo-indices are left as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: AppendConverted(L, index, out); return;
    case LUA_TNIL:
    case LUA_TNONE: out += "nil"; return;
    case LUA_TBOOLEAN: out += lua_toboolean(L, index) ? "true" : "false"; return;
    case LUA_TTABLE: {
      // The limit also ends cycles: a table t with t.x = t prints four nested levels and then
      // "{...}".
      if (depth >= kMaxTableDepth) {
        out += "{...}";
        return;
      }
      // Four slots per level: the table copy, the key, the value and the copy AppendConverted
      // pushes.
      luaL_checkstack(L, 4, "LuaLog.PrintVariable");
      out += '{';
      lua_pushvalue(L, index);  // the walk runs over this copy
      int table = lua_gettop(L);
      bool first = true;
      lua_pushnil(L);
      while (lua_next(L, table) != 0) {
        if (!first) out += ", ";
        first = false;
        PrintVariable(L, -2, depth + 1, out);
        out += " = ";
        PrintVariable(L, -1, depth + 1, out);
        // Pops the value and leaves the key, which lua_next needs to find the next pair.
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
      out += '}';
      return;
    }
    default: {
      const void* p = lua_topointer(L, index);
      if (!p) {
        out += "nil";
        return;
      }
      fmt::format_to(std::back_inserter(out), "{0}:0x{1:X}", luaL_typename(L, index),
                     reinterpret_cast<std::uintptr_t>(p));
      return;
    }
  }
}

// Gives an empty string when the debug table or its traceback function is absent, or when the call
// fails.
std::string LuaLog::GetStackTrace(lua_State* L) {
  int top = lua_gettop(L);
  lua_getglobal(L, "debug");
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    return {};
  }
  lua_getfield(L, -1, "traceback");
  std::string text;
  if (lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    if (s) text.assign(s, n);
  }
  // Drops whatever the steps above left, be it the result or an error message.
  lua_settop(L, top);
  return text;
}
