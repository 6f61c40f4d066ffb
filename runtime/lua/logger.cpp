/*
 * Stamps each log line with the time of day and the frame, then hands it to Debug; the time source
 * can be replaced.
 */
#include "runtime/lua/logger.h"

#include <chrono>
#include <ctime>

#include "runtime/clock.h"

namespace Runtime::Lua {
namespace {

std::function<std::int64_t()>& TimeSource() {
  static std::function<std::int64_t()> source;
  return source;
}

std::int64_t LocalMillisecondsOfDay() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Taken from the same instant as the seconds, so both parts agree; 01:02:03.004 gives 3723004.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms;
}

}  // namespace

std::string Logger::Prefix() {
  std::int64_t ms = TimeSource() ? TimeSource()() : LocalMillisecondsOfDay();
  // A replaced source may return any number: the remainder folds it into one day, and -1 becomes
  // 86399999, printed as 23:59:59.999.
  ms %= 24LL * 3600 * 1000;
  if (ms < 0) ms += 24LL * 3600 * 1000;
  return fmt::format("{:02}:{:02}:{:02}.{:03}-{}: ", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000,
                     Time::frameCount() % 999);
}

void Logger::Write(LogType type, std::string_view text) {
  if (!Debug::Passes(type)) return;
  std::string line = Prefix();
  line.append(text);
  Debug::Write(type, line);
}

void Logger::SetTimeOfDaySource(std::function<std::int64_t()> source) {
  TimeSource() = std::move(source);
}

}  // namespace Runtime::Lua
