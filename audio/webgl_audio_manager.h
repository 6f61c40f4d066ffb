// The browser's sound back end: sounds are fetched one by one as WAV files
// from the update server, cached with reference counts, life times and a
// byte budget, and played by fixed sets of players per group, each owning
// one audio source. A few loaders download in parallel; after failures the
// downloads switch between the two update URLs. Plays end by the scaled
// frame delta. Main thread only; downloads are polled once a frame.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_player_groups.h"
#include "audio/i_audio_manager.h"
#include "audio/webgl_audio_asset_item.h"
#include "core/object_pools.h"
#include "runtime/assets/media_assets.h"
#include "runtime/audio/audio_clip_download.h"
#include "runtime/audio/audio_source.h"

// One cached sound (a pooled record).
class WebGLAudioAsset final : public SrpEngine::IPoolItem {
 public:
  // Throws std::invalid_argument("Audio clip is null.") without a clip.
  static std::unique_ptr<WebGLAudioAsset> Create(WebGLAudioAssetItem* audioAssetItem, Runtime::AudioClip* clip);

  void AddReference() { ++referenceCount; }
  // Logs a count that goes below zero; the count stays negative.
  void RemoveReference();
  bool CanRelease() const { return referenceCount <= 0; }
  bool IsOverdue(float now) const { return now >= releaseTime; }
  void RecalReleaseTime();
  float CalcLifeTime() const;
  // Unloads and destroys the clip; the caller returns the record to its pool.
  void Release();
  void Clear() override;

  WebGLAudioAssetItem* AudioAssetItem() const { return audioAssetItem; }
  Runtime::AudioClip* AudioClip() const { return audioClip.Get(); }
  std::int32_t ReferenceCount() const { return referenceCount; }
  float ReleaseTime() const { return releaseTime; }

 private:
  WebGLAudioAssetItem* audioAssetItem = nullptr;
  Runtime::Ref<Runtime::AudioClip> audioClip;
  std::int32_t referenceCount = 0;
  float releaseTime = 0.0f;
};

class WebGLAudioLoader {
 public:
  void LoadAudioClip(bool useUrl1, const std::string& baseUrl, WebGLAudioAssetItem* audioAssetItem);
  void Update();
  void Clear();
  void Shutdown() { Clear(); }
  bool IsWorking() const { return audioRequest != nullptr; }
  bool IsDone() const { return isDone; }
  WebGLAudioAssetItem* AudioAssetItem() const { return audioAssetItem; }
  Runtime::AudioClip* AudioClip() const { return audipClip.Get(); }
  const std::string& Url() const { return url; }

 private:
  std::unique_ptr<Runtime::AudioClipDownload> audioRequest;
  std::string url;
  WebGLAudioAssetItem* audioAssetItem = nullptr;
  Runtime::Ref<Runtime::AudioClip> audipClip;
  bool isDone = false;
};

class WebGLAudioPool {
 public:
  explicit WebGLAudioPool(std::int32_t audioLoaderCount);
  ~WebGLAudioPool() { Shutdown(); }
  WebGLAudioPool(const WebGLAudioPool&) = delete;
  WebGLAudioPool& operator=(const WebGLAudioPool&) = delete;

  // A cached sound with one more reference; otherwise the record is queued
  // (once) and null returned: callers ask again on later frames.
  WebGLAudioAsset* TryGetAudioAsset(WebGLAudioAssetItem* audioAssetItem);
  void ReleaseAudioAsset(WebGLAudioAsset* asset) {
    if (asset) asset->RemoveReference();
  }
  int GetAudioClipCount() const { return static_cast<int>(audioAssets.size()); }
  void Update();
  void Shutdown();
  // The base URL the next download would use.
  std::string GetAudioClipUrl(const std::string& source);

  std::int32_t TotalCachedAudioAssetSize() const { return totalCachedAudioAssetSize; }
  std::int32_t LoadAudioClipFailedCount() const { return loadAudioClipFailedCount; }
  const WebGLAudioAsset* FindCached(const WebGLAudioAssetItem* item) const;

 private:
  const std::string& AudioUpdateUrl1();
  const std::string& AudioUpdateUrl2();
  bool UseUrl1();

  std::map<WebGLAudioAssetItem*, std::unique_ptr<WebGLAudioAsset>> audioAssets;
  std::int32_t totalCachedAudioAssetSize = 0;
  std::vector<WebGLAudioAssetItem*> cachedToReleaseAudios;
  std::deque<WebGLAudioAssetItem*> waitToLoadAudioItems;
  std::vector<std::unique_ptr<WebGLAudioLoader>> audioLoaders;
  std::set<WebGLAudioAssetItem*> loadingAudioAssetItems;
  std::int32_t loadAudioClipFailedCount = 0;
  float nextReleaseTime = 0.0f;
  std::optional<std::string> audioUpdateUrl1, audioUpdateUrl2;
};

class WebGLAudioPlayer {
 public:
  static constexpr float waitLoadTimeout = 10.0f;

  WebGLAudioPlayer(WebGLAudioPool* audioPool, Runtime::AudioSource* audioSource);
  void Play(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume, PlayAudioBegin onPlayBegin,
            PlayAudioEnd onPlayEnd);
  void Update();
  void Stop(bool shutdown);
  void SetVolume(float volume);
  void Shutdown() { Stop(true); }
  std::int32_t AudioID() const { return audioID; }
  bool Idle() const { return idle; }
  Runtime::AudioSource* Source() const { return audioSource.Get(); }

  // The process-wide id counter back to 0 (tests).
  static void ResetAudioIdsForTests() { s_nextAudioID = 0; }

 private:
  void Start();

  WebGLAudioPool* audioPool;
  Runtime::Ref<Runtime::AudioSource> audioSource;
  WebGLAudioAsset* audioAsset = nullptr;
  bool idle = true;
  WebGLAudioAssetItem* audioAssetItem = nullptr;
  bool loop = false;
  float volume = 0.0f;
  float playTime = 0.0f;
  float audioLength = 0.0f;
  float waitLoadAudioTime = 0.0f;
  std::int32_t audioID = 0;
  PlayAudioBegin onPlayBegin;
  PlayAudioEnd onPlayEnd;
  static inline std::int32_t s_nextAudioID = 0;
};

class WebglAudioManager final : public IAudioManager {
 public:
  WebglAudioManager() = default;
  ~WebglAudioManager() override;
  // The process-wide manager, made on first use. Shutdown forgets it; the
  // forgotten one stays valid until another is forgotten.
  static WebglAudioManager& Instance();

  void Initialize(Runtime::Transform* audioSourceParent,
                  const std::map<std::string, std::int32_t>& groupAudioPlayerCounts,
                  std::int32_t audioLoaderCount) override;
  void Update() override;
  void Shutdown() override;
  int GetAudioClipCount() const override;
  int PlayAudio(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume, const PlayAudioBegin& onPlayBegin,
                const PlayAudioEnd& onPlayEnd) override;
  void StopAudio(std::int32_t audioID) override;
  void StopGroupAudio(const std::string& groupName) override;
  void SetGroupVolume(const std::string& groupName, float volume) override;

  WebGLAudioPool* Pool() const { return audioPool.get(); }
  const AudioPlayerGroups<WebGLAudioPlayer>::List* Players(const std::string& groupName) const {
    return groupAudioPlayers.Find(groupName);
  }

 private:
  std::unique_ptr<WebGLAudioPool> audioPool;
  AudioPlayerGroups<WebGLAudioPlayer> groupAudioPlayers;
};
