// One play of one variant. On creation it takes a source from the pool
// (named after the definition), has the definition configure it, sets its
// looping and makes the player with the variant's delay (definition delay +
// variant delay + r x spread) and fades. It keeps its pool and holds the
// definition weakly: a definition unloaded meanwhile is not told of the end.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "audio/audio_controller.h"
#include "audio/audio_item.h"
#include "audio/audio_item_player.h"
#include "audio/audio_source_pool.h"

namespace Vantor {

// What both real controllers share: the definition, the pool, the source,
// the player and the follow target.
class AudioSourceController : public AudioController {
  RUNTIME_TYPE(AudioSourceController, AudioController)
 public:
  Runtime::AudioSource* Source() const { return source_.Get(); }
  std::function<bool()> WaitFinish() override;
  void SetPosition(const Runtime::Vector3& position) override;
  void SetTransform(Runtime::Transform* target) override { trans3D_.Reset(target); }
  // Gives back the count and the source, once, and destroys this controller
  // at the end of the frame.
  void FinshAudio() override;
  Runtime::AudioMixer* GetAudioMixer() const override;
  bool finished() const { return finished_; }

 protected:
  AudioSourceController(AudioItem* item, std::shared_ptr<AudioSourcePool> pool, Runtime::AudioSource* source);
  // Copies the follow target's world position, rotation and local scale.
  void Follow();

  Runtime::Ref<AudioItem> item_;
  std::shared_ptr<AudioSourcePool> pool_;
  Runtime::Ref<Runtime::AudioSource> source_;
  AudioItemPlayer player_;
  Runtime::Ref<Runtime::Transform> trans3D_;
  bool finished_ = false;
};

class AudioSingleController final : public AudioSourceController {
  RUNTIME_TYPE(AudioSingleController, AudioSourceController)
 public:
  AudioSingleController(std::shared_ptr<AudioSourcePool> pool, AudioItem* item, const AudioSubItem& variant,
                        bool loop);

  bool IsPlaying() const override { return player_.IsPlaying(); }
  void Stop() override { player_.Stop(); }
  float LeftTime() const override { return player_.TotalTime() - player_.PlayTime(); }
  void Play() override { player_.Play(); }
  void Update() override;
};

}  // namespace Vantor
