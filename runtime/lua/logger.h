// The binding runtime's logger: every line goes through Runtime::Debug,
// prefixed with "HH:mm:ss.fff-{frameCount mod 999}: ".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/log.h"

namespace Runtime::Lua {

class Logger {
 public:
  static void Log(std::string_view text) { Write(LogType::Log, text); }
  static void LogWarning(std::string_view text) { Write(LogType::Warning, text); }
  static void LogError(std::string_view text) { Write(LogType::Error, text); }
  template <class... Args>
  static void LogFormat(LogType type, std::string_view pattern, const Args&... args) {
    if (!Debug::Passes(type)) return;
    Write(type, Format(pattern, args...));
  }
  static void Write(LogType type, std::string_view text);

  // The prefix for the current local time and frame.
  static std::string Prefix();
  // Replaces the local-time source (milliseconds since midnight); an empty
  // function restores the real clock. For tests.
  static void SetTimeOfDaySource(std::function<std::int64_t()> source);
};

}  // namespace Runtime::Lua
