// Player preferences: typed key/value pairs kept in memory and stored in one
// file, "playerprefs.json" in the persistent data folder.
#pragma once

#include <string>
#include <string_view>

namespace Runtime {

// All members are static and thread-safe. The file is read on first use,
// from the persistent data folder as it is at that moment; nothing is written
// until Save. A file that does not parse whole gives one warning line and
// empty preferences, and the next Save replaces it with a good one. Anything
// but a regular file under the name (a FIFO, a device, a folder) is never
// read: one error line, and empty preferences.
class PlayerPrefs {
 public:
  static constexpr std::string_view kFileName = "playerprefs.json";

  // Setting a key replaces its value and its type. Keys and string values
  // must be valid UTF-8; others are refused with an error line.
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  // The stored value, or `defaultValue` if the key is missing or holds
  // another type.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes every pair to the file atomically. False (with a log line) if
  // there is no persistent folder or the write failed.
  static bool Save();

  // Forgets the in-memory pairs unsaved; the next call reads the file again.
  static void ResetForTests();
};

}  // namespace Runtime
