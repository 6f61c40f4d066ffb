// The console text buffer the scripts append lines to.
#pragma once

#include <string>

class LuaConsole {
 public:
  // Console text; "Lua" at first, only grows. Nothing in the system reads it.
  static inline std::string szContent = "Lua";
  // Appends a line feed and the command.
  static void SendLuaCmdToCSharp(const std::string& szCmd) {
    szContent += '\n';
    szContent += szCmd;
  }
};
