// The binding runtime's switches and the script folders of development
// builds. No search path of the app is built from these folders.
#pragma once

#include <string>

class LuaConst {
 public:
  // Set by the host when it preloads the socket MIME core.
  static inline bool openLuaSocket = false;
  // Kept for the scripts' tools; chunks are always named "@" + the name asked for.
  static inline bool openLuaDebugger = false;
  // The platform folder name.
  static inline std::string osDir = "Android";

  // Development folders: under the packaged-files folder (standing for the
  // application data folder) and under the persistent data folder.
  static std::string luaDir();      // "<data>/Game/Lua"
  static std::string toluaDir();    // the runtime's own script folder, "<data>/Runtime/Lua"
  static std::string coreLuaDir();  // "<data>/../../../core/lua"
  static std::string foreignDir();  // "<data>/Foreign/Lua"
  static std::string luaResDir();   // "<persistent>/<osDir>/Lua"
  static std::string zbsDir();      // the debugger folder below luaResDir
};
