// Named profiling samples opened and closed from Lua, through the engine
// layer's profiling samples. Part of it is registered while each Lua state
// is built (see LuaBindingReRegister), the rest by the registry.
#pragma once

#include <string_view>

#include "core/profilings.h"

class LuaBindingProfile {
 public:
  using Level = SrpEngine::Analyze::ProfilingLevel;

  static void AddProfileBeginSample(std::string_view flag, Level level = Level::Level1) {
    SrpEngine::Analyze::Profilings::Begin(flag, level, false);
  }
  // Without a name it does nothing.
  static void AddProfileEndSample() {}
  static void AddProfileEndSample(std::string_view flag, Level level = Level::Level1) {
    SrpEngine::Analyze::Profilings::End(flag, level, false);
  }
  // Lua samples, at level 4, which the level limit never suppresses.
  static void AddLuaProfileBeginSample(std::string_view flag) {
    SrpEngine::Analyze::Profilings::Begin(flag, Level::Level4, true);
  }
  static void AddLuaProfileEndSample(std::string_view flag) {
    SrpEngine::Analyze::Profilings::End(flag, Level::Level4, true);
  }
};
