// The binding runtime's switches and the script folders of development
// builds. No search path of the app is built from these folders.
#pragma once

#include <string>

#include "runtime/lua/file_loader.h"

class LuaConst {
 public:
  // Set by the host when it preloads the socket MIME core.
  static inline bool openLuaSocket = false;
  // Off: chunks are named "@" + the name asked for. On (for a debugger):
  // "@" + the file's full path, "<folder>/<file>" from the search paths or
  // "<bundle>/<asset path>" from the Lua bundles. The runtime's own switch.
  static inline bool& openLuaDebugger = Runtime::Lua::FileLoader::fullPathChunkNames;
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
