// The scripts' sound-name API: forwards to the facade (AudioComponent) and
// delivers its play-begin and play-end notifications to the scripts'
// functions AudioManager.OnPlayAudioBegin and AudioManager.OnPlayAudioEnd
// (a global script table, not Vantor::AudioManager).
//
// A play first finds both functions in the host's script state and raises
// an error when one is missing (a script error through the binding), then
// forwards; the answer here is always 0. Found functions are cached until
// cleared or until their state closes; nothing is cached for a miss, so a
// function defined later, or the functions of the next state after a
// restart, are found by the next call. The notifiers log and swallow what
// goes wrong. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Runtime::Lua {
class LuaState;
}

class AudioToLua {
 public:
  static constexpr const char* kBeginMissing = "Lua play audio begin call back is null.";
  static constexpr const char* kEndMissing = "Lua play audio end call back is null.";

  // The host's script state (null when there is none); the host installs it.
  using StateSource = std::function<Runtime::Lua::LuaState*()>;
  static void SetStateSource(StateSource source);

  // The audio id, 0 when nothing plays. Throws std::runtime_error with
  // kBeginMissing or kEndMissing (in that order of checks), whatever the
  // two flags say.
  static int PlayAudio(const std::string& source, bool loop, bool needPlayBeginCallback,
                       bool needPlayEndCallback);
  static void StopAudio(int audioId);
  static void SetGroupVolume(const std::string& groupName, float volume);
  static void InitializeConfig();
  static void AddAudioGroup(const std::string& groupName, int maxAudioPlayerCount);
  static void AddAudioConfig(const std::string& source, const std::string& groupName, std::uint8_t cacheType,
                             int assetSize, bool hasLowQuality, std::uint16_t configId, float clipLength,
                             const std::string& md5, const std::string& lowMd5);

  // The facade's settings (not bound for the scripts).
  static void SetAudioAssetLifeTime(float seconds);
  static void SetLongCachedAudioAssetLifeTime(float seconds);
  static void SetAudioAssetReleaseInterval(float seconds);
  static void SetCachedAudioAssetSize(int bytes);

  // Releases the cached function references.
  static void ClearAudioToLuaCallbackFuncs();

  // The notifiers the facade's back ends raise.
  static void LuaPlayAudioBeginCallback(int audioId);
  static void LuaPlayAudioEndCallback(int audioId);
};
