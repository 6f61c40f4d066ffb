// The one persistent key-value store the game's code and scripts use,
// routed by the platform type: the mini-game's synchronous storage on
// WeChat, nowhere in the browser, the engine's preferences on the apps and
// in the editor. Calls and data passed are counted for the host's debug
// overlay. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class WebGLPlayerPrefs {
 public:
  // Calls since start (Save not counted), and data passed: 4 per number,
  // the UTF-16 length per text. Never reset; they wrap at 2^31.
  static std::int32_t totalTimes();
  static std::int32_t totalSize();

  static void SetInt(std::string_view key, std::int32_t value);
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  // Counted before storing.
  static void SetString(std::string_view key, std::string_view value);
  // Counted after reading: the length of the text returned.
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void DeleteKey(std::string_view key);
  // Refused in the browser with an error line.
  static void DeleteAll();
  static bool HasKey(std::string_view key);
  // Writes pending changes of the engine's preferences to disk.
  static void Save();

  // Zeroes the counters (tests).
  static void ResetCountersForTests();
};

// The browser's own store: keeps nothing. No caller in this system.
class WebPlayerPrefs {
 public:
  static void SetInt(std::string_view, std::int32_t) {}
  static std::int32_t GetInt(std::string_view, std::int32_t defaultValue) { return defaultValue; }
  static void SetFloat(std::string_view, float) {}
  static float GetFloat(std::string_view, float defaultValue) { return defaultValue; }
  static void SetString(std::string_view, std::string_view) {}
  static std::string GetString(std::string_view, std::string_view defaultValue) {
    return std::string(defaultValue);
  }
  static void DeleteKey(std::string_view) {}
  static bool HasKey(std::string_view) { return false; }
};
