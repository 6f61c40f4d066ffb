// Named profiling samples. Samplers are pooled per name and reused. This
// build records no samples in a profiler: Begin and End only move samplers
// between the idle stacks and the stack of open samples.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SrpEngine::Analyze {

enum class ProfilingLevel : int { Level1 = 1, Level2 = 2, Level3 = 3, Level4 = 4 };

class Profilings {
 public:
  // Samples above this level are skipped unless they come from Lua; 0 at
  // load, so only Lua samples pass.
  static inline int maxProfillingLevel = 0;

  // Opens a sample: takes an idle sampler of that name (or makes one) and
  // pushes it on the open stack.
  // The level gate is inline: the pipeline asks for a sample around every
  // participant and feature, and most are gated off.
  static void Begin(std::string_view name, ProfilingLevel profilingLevel, bool isLua) {
    if (Passes(profilingLevel, isLua)) BeginSample(name);
  }
  // Closes the top open sample and parks its sampler under `name`. Logs
  // "[ProfilingSamplers] 提供的名字不匹配" when `name` never began a sample
  // while one is open; nothing when no sample is open.
  static void End(std::string_view name, ProfilingLevel profilingLevel, bool isLua) {
    if (Passes(profilingLevel, isLua)) EndSample(name);
  }

  // True when a sample of that level passes the level gate.
  static bool Passes(ProfilingLevel profilingLevel, bool isLua) {
    return isLua || maxProfillingLevel >= static_cast<int>(profilingLevel);
  }

  // For inspection and tests.
  static std::size_t OpenSampleCount();
  static std::size_t IdleSamplerCount(std::string_view name);
  static std::size_t SamplerCount();

 private:
  static void BeginSample(std::string_view name);
  static void EndSample(std::string_view name);
};

}  // namespace SrpEngine::Analyze
