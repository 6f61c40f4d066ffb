/*
 * Keeps one clock reading per value of the frame counter, so callers in a frame agree on the time.
 */
#include "core/srp_time.h"

#include <ctime>

#include "runtime/clock.h"

namespace SrpEngine::Modules {

float SRPTime::GetFrameTime() {
  if (realtimeSinceStartupInFrame == frameCount) return realtimeSinceStartup;
  realtimeSinceStartupInFrame = frameCount;
  realtimeSinceStartup = Runtime::Time::realtimeSinceStartup();
  return realtimeSinceStartup;
}

std::string SRPTime::GetNowTimeStr() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // A four-digit year makes 19 characters, within the 32 bytes.
  std::size_t n = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
  return std::string(text, n);
}

}  // namespace SrpEngine::Modules
