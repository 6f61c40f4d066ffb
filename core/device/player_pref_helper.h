// Typed access to the engine's persistent preferences: PrefsStore forwards
// each call unchanged; PlayerPrefHelper adds defaults and booleans (stored
// as 1 or 0).
#pragma once

#include <string>
#include <string_view>

#include "runtime/prefs.h"

class PrefsStore {
 public:
  static void SetInt(std::string_view key, int value) { Runtime::PlayerPrefs::SetInt(key, value); }
  static int GetInt(std::string_view key, int defaultValue) {
    return Runtime::PlayerPrefs::GetInt(key, defaultValue);
  }
  static void SetString(std::string_view key, std::string_view text) {
    Runtime::PlayerPrefs::SetString(key, text);
  }
  static std::string GetString(std::string_view key, std::string_view defaultValue) {
    return Runtime::PlayerPrefs::GetString(key, defaultValue);
  }
  static void SetFloat(std::string_view key, float value) { Runtime::PlayerPrefs::SetFloat(key, value); }
  static float GetFloat(std::string_view key, float defaultValue) {
    return Runtime::PlayerPrefs::GetFloat(key, defaultValue);
  }
  static void DeleteAll() { Runtime::PlayerPrefs::DeleteAll(); }
  static void DeleteKey(std::string_view key) { Runtime::PlayerPrefs::DeleteKey(key); }
  static bool HasKey(std::string_view key) { return Runtime::PlayerPrefs::HasKey(key); }
  // False (logged by the store) when the preferences could not be written.
  static bool Save() { return Runtime::PlayerPrefs::Save(); }
};

class PlayerPrefHelper {
 public:
  static bool HasKey(std::string_view key) { return PrefsStore::HasKey(key); }
  static void DeleteKey(std::string_view key) { PrefsStore::DeleteKey(key); }
  static bool GetBool(std::string_view key) { return PrefsStore::GetInt(key, 0) != 0; }
  static bool GetBool(std::string_view key, bool defaultValue) {
    return PrefsStore::GetInt(key, defaultValue ? 1 : 0) != 0;
  }
  static void SetBool(std::string_view key, bool value) { PrefsStore::SetInt(key, value ? 1 : 0); }
  static int GetInt(std::string_view key) { return PrefsStore::GetInt(key, 0); }
  static int GetInt(std::string_view key, int defaultValue) { return PrefsStore::GetInt(key, defaultValue); }
  static void SetInt(std::string_view key, int value) { PrefsStore::SetInt(key, value); }
  static float GetFloat(std::string_view key) { return PrefsStore::GetFloat(key, 0); }
  static float GetFloat(std::string_view key, float defaultValue) {
    return PrefsStore::GetFloat(key, defaultValue);
  }
  static void SetFloat(std::string_view key, float value) { PrefsStore::SetFloat(key, value); }
  static std::string GetString(std::string_view key) { return PrefsStore::GetString(key, ""); }
  static std::string GetString(std::string_view key, std::string_view defaultValue) {
    return PrefsStore::GetString(key, defaultValue);
  }
  static void SetString(std::string_view key, std::string_view value) { PrefsStore::SetString(key, value); }
};
