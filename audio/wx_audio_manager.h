// The mini-game's sound back end: plays through the mini-game runtime's
// inner-audio contexts, which fetch and decode the file themselves. Finished
// contexts of short sounds are kept per sound for reuse and destroyed after
// their life time; a sound is not started twice at once within a group.
// Plays end by the scaled frame delta, 0.2 s before the clip's length.
// Main thread only; the runtime's events arrive on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_player_groups.h"
#include "audio/i_audio_manager.h"
#include "audio/webgl_audio_asset_item.h"
#include "core/cached_linked_list.h"
#include "core/object_pools.h"
#include "platform/wx_runtime.h"

// One inner-audio context of the runtime (a pooled record).
class WXAudioContext final : public SrpEngine::IPoolItem {
 public:
  static std::unique_ptr<WXAudioContext> Create(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume,
                                                Platform::WxInnerAudioContextParam& param);
  void Initialize(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume,
                  Platform::WxInnerAudioContextParam& param);
  // Logged and ignored while playing.
  void Play(bool loop, float volume);
  void SetVolume(float volume);
  void Stop();
  // Destroys the runtime's context; the caller returns the record to its pool.
  void Release();
  float CalcLifeTime() const;
  void RecalReleaseTime();
  bool CanRelease() const { return ready && !playing; }
  bool IsOverdue(float now) const { return now >= releaseTime; }
  void OnCanPlay();
  void OnEnded() { playing = false; }
  void Clear() override;

  WebGLAudioAssetItem* AudioAssetItem() const { return audioAssetItem; }
  bool Playing() const { return playing; }
  bool Ready() const { return ready; }
  Platform::WxInnerAudioContext* RuntimeContext() const { return audioContext; }

 private:
  WebGLAudioAssetItem* audioAssetItem = nullptr;
  Platform::WxInnerAudioContext* audioContext = nullptr;
  float volume = 0.0f;
  bool loop = false;
  bool playing = false;
  bool ready = false;
  float releaseTime = 0.0f;
};

class WXAudioPool {
 public:
  using ContextList = SrpEngine::WebGL::CachedLinkedList<std::unique_ptr<WXAudioContext>>;

  WXAudioPool() = default;
  ~WXAudioPool() { Shutdown(); }
  WXAudioPool(const WXAudioPool&) = delete;
  WXAudioPool& operator=(const WXAudioPool&) = delete;

  // The sound's first idle context, else a new one.
  std::unique_ptr<WXAudioContext> GetAudioContext(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume);
  // A ready context is kept for reuse; one never ready is destroyed at once.
  void ReleaseAudioContext(std::unique_ptr<WXAudioContext> context);
  void Update();
  void Shutdown();
  int GetAudioClipCount() const { return audioContextCount; }

  // Destroys a context and returns its record to the pool.
  static void Destroy(std::unique_ptr<WXAudioContext> context);

 private:
  static std::unique_ptr<ContextList> TakeList();
  static void ReturnList(std::unique_ptr<ContextList> list);

  Platform::WxInnerAudioContextParam audioContextParam;
  std::map<WebGLAudioAssetItem*, std::unique_ptr<ContextList>> audioContexts;
  std::vector<WebGLAudioAssetItem*> cachedToRemoveLinkedList;
  std::int32_t audioContextCount = 0;
  float nextReleaseTime = 0.0f;
};

class WXAudioPlayer {
 public:
  static constexpr float waitLoadTimeout = 10.0f;

  explicit WXAudioPlayer(WXAudioPool* audioPool) : audioPool(audioPool) {}
  void Play(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume, PlayAudioBegin onPlayBegin,
            PlayAudioEnd onPlayEnd);
  void Update();
  void Stop(bool shutdown);
  void SetVolume(float volume);
  bool CheckSameAudio(std::uint16_t configId) const {
    return audioAssetItem && audioAssetItem->ConfigId() == configId;
  }
  void Shutdown() { Stop(true); }
  std::int32_t AudioID() const { return audioID; }
  bool Idle() const { return idle; }
  float Volume() const { return volume; }
  const WXAudioContext* Context() const { return audioContext.get(); }

  static void ResetAudioIdsForTests() { s_nextAudioID = 0; }

 private:
  void Start();

  WXAudioPool* audioPool;
  std::unique_ptr<WXAudioContext> audioContext;
  bool idle = true;
  WebGLAudioAssetItem* audioAssetItem = nullptr;
  bool loop = false;
  float volume = 0.0f;
  bool started = false;
  float waitLoadAudioTime = 0.0f;
  float curPlayingTime = 0.0f;
  std::int32_t audioID = 0;
  PlayAudioBegin onPlayBegin;
  PlayAudioEnd onPlayEnd;
  static inline std::int32_t s_nextAudioID = 0;
};

class WXAudioManager final : public IAudioManager {
 public:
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

  const AudioPlayerGroups<WXAudioPlayer>::List* Players(const std::string& groupName) const {
    return groupAudioPlayers.Find(groupName);
  }

 private:
  std::unique_ptr<WXAudioPool> audioPool;
  AudioPlayerGroups<WXAudioPlayer> groupAudioPlayers;
};
