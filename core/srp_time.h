// The module engine's common time base: its own frame counter and the real
// time sampled once per module-engine frame.
#pragma once

#include <cstdint>
#include <string>

namespace SrpEngine::Modules {

class SRPTime {
 public:
  // Module-engine frames so far; raised by the module engine, never reset.
  static inline std::int32_t frameCount = 0;
  // The frame count at which the clock was last read (none yet: -1, so that
  // frame 0 reads it too).
  static inline std::int32_t realtimeSinceStartupInFrame = -1;
  // The clock value read then, in seconds.
  static inline float realtimeSinceStartup = 0.0f;

  // Real time since start-up, read at the first call of each module-engine
  // frame; later calls in the same frame return that same value.
  static float GetFrameTime();
  static std::int32_t GetFrameCount() { return frameCount; }
  // frameCount + 1 (the module engine advances the counter itself).
  static void Update() { ++frameCount; }
  // Local date and time, "MM/dd/yyyy HH:mm:ss".
  static std::string GetNowTimeStr();
};

}  // namespace SrpEngine::Modules
