// The facade behind the scripts' sound-name API. This build has no back end
// behind it: a play answers 0 (nothing played), every other operation does
// nothing and no notification is ever raised. It carries the four cache
// settings the browser and mini-game back ends read. The host calls
// Initialize at start-up (after the pools), Update last in its frame and
// OnGameStop during a restart. One instance, made on first use, kept for the
// process (its settings survive restarts). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Raised with the audio id when a sound starts, and when it ends or is stopped.
using PlayAudioBegin = std::function<void(int audioID)>;
using PlayAudioEnd = std::function<void(int audioID)>;

class AudioComponent {
 public:
  static AudioComponent& Instance();

  void Initialize() {}
  void InitializeConfig() {}
  void Update() {}
  void OnGameStop() {}

  // The audio id, 0 when nothing plays (always, here).
  int PlayAudio(const std::string& source, bool loop, const PlayAudioBegin& onPlayBegin,
                const PlayAudioEnd& onPlayEnd);
  void StopAudio(int /*audioID*/) {}
  void SetGroupVolume(const std::string& /*groupName*/, float /*volume*/) {}
  int GetAudioClipCount() const { return 0; }
  void AddAudioGroup(const std::string& /*audioGroupName*/, int /*maxAudioPlayerCount*/) {}
  void AddAudioConfig(const std::string& /*source*/, const std::string& /*groupName*/, std::uint8_t /*cacheType*/,
                      int /*assetSize*/, bool /*hasLowQuality*/, std::uint16_t /*configId*/,
                      float /*clipLength*/, const std::string& /*md5*/, const std::string& /*lowMd5*/) {}

  // Seconds an unused ordinary sound stays cached.
  float AudioAssetLifeTime() const { return audioAssetLifeTime_; }
  void SetAudioAssetLifeTime(float seconds) { audioAssetLifeTime_ = seconds; }
  // Seconds an unused long-cached sound stays cached.
  float LongCachedAudioAssetLifeTime() const { return longCachedAudioAssetLifeTime_; }
  void SetLongCachedAudioAssetLifeTime(float seconds) { longCachedAudioAssetLifeTime_ = seconds; }
  // Seconds between two cache clean-ups.
  float AudioAssetReleaseInterval() const { return audioAssetReleaseInterval_; }
  void SetAudioAssetReleaseInterval(float seconds) { audioAssetReleaseInterval_ = seconds; }
  // The cache budget in bytes.
  std::int32_t CachedAudioAssetSize() const { return cachedAudioAssetSize_; }
  void SetCachedAudioAssetSize(std::int32_t bytes) { cachedAudioAssetSize_ = bytes; }
  // Whole-request time-out of one WAV transfer of the browser back end, so a
  // stalled one cannot hold a loader for ever.
  int AudioDownloadTimeoutSeconds() const { return audioDownloadTimeoutSeconds_; }
  void SetAudioDownloadTimeoutSeconds(int seconds) { audioDownloadTimeoutSeconds_ = seconds; }
  // Largest WAV body the browser back end takes.
  std::size_t AudioDownloadMaxBytes() const { return audioDownloadMaxBytes_; }
  void SetAudioDownloadMaxBytes(std::size_t bytes) { audioDownloadMaxBytes_ = bytes; }

 private:
  AudioComponent() = default;
  float audioAssetLifeTime_ = 5.0f;
  float longCachedAudioAssetLifeTime_ = 900.0f;
  float audioAssetReleaseInterval_ = 3.0f;
  std::int32_t cachedAudioAssetSize_ = 20971520;
  int audioDownloadTimeoutSeconds_ = 30;
  std::size_t audioDownloadMaxBytes_ = 16u * 1024u * 1024u;
};
