// The contract the browser and mini-game sound back ends share.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "audio/audio_component.h"

namespace Runtime {
class Transform;
}

class WebGLAudioAssetItem;

class IAudioManager {
 public:
  virtual ~IAudioManager() = default;
  // Players per group, made once here; `audioLoaderCount` parallel downloads.
  virtual void Initialize(Runtime::Transform* audioSourceParent,
                          const std::map<std::string, std::int32_t>& groupAudioPlayerCounts,
                          std::int32_t audioLoaderCount) = 0;
  virtual void Update() = 0;
  virtual void Shutdown() = 0;
  virtual int GetAudioClipCount() const = 0;
  // The audio id, 0 when nothing plays. The record must outlive the play.
  virtual int PlayAudio(WebGLAudioAssetItem* audioAssetItem, bool loop, float volume,
                        const PlayAudioBegin& onPlayBegin, const PlayAudioEnd& onPlayEnd) = 0;
  virtual void StopAudio(std::int32_t audioID) = 0;
  virtual void StopGroupAudio(const std::string& groupName) = 0;
  virtual void SetGroupVolume(const std::string& groupName, float volume) = 0;
};
