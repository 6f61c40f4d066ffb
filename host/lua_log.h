// The scripts' log functions: "print_log", "print_warning", "print_error"
// and "c_print" format any Lua values, tables included, into one line of the
// engine log (through the binding runtime's logger and its time prefix).
#pragma once

#include <lua.hpp>
#include <string>

class LuaLog {
 public:
  // Sets the four globals, in this order.
  static void OpenLibs(lua_State* L);

  // Lua-callable: any arguments, no results. A failure while formatting or
  // logging becomes a Lua error with its text.
  static int PrintLog(lua_State* L);
  static int PrintWarning(lua_State* L);
  static int PrintError(lua_State* L);
  static int CPrint(lua_State* L);

  // The arguments 1..top, each at depth 0, joined by four blanks.
  static std::string FormatPrint(lua_State* L);
  static std::string FormatCPrint(lua_State* L) { return FormatPrint(L); }
  // Appends one value: strings and numbers as the VM converts them, nil,
  // true/false, tables as "{k = v, ...}" down to depth 3 ("{...}" below), and
  // anything else as "type:0xADDRESS". The stack is unchanged.
  static void PrintVariable(lua_State* L, int index, int depth, std::string& out);

  // The text debug.traceback() returns.
  static std::string GetStackTrace(lua_State* L);
};
