// Sound definitions: a data asset listing variants (clip, volume, pitch,
// delay and start position, each with a random spread, and fades) and how a
// variant is chosen on each play.
//
// Play decides whether a request is accepted (variants present, the
// definition's interval and count, its group's limit), picks the variant by
// the play mode, configures a source from the pool and returns a controller
// that is not yet sounding; a refused request changes nothing and returns
// the dummy. An accepted request that ends up with the dummy (ShuffleLoop, a
// weighted draw no variant covers) gives its count back. The run-time fields
// start at zero when the asset is read and are shared by every user of the
// asset. Times are real seconds since start-up; r is a fresh uniform number
// in [-1, 1] per use, from the process-wide generator. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_group.h"
#include "runtime/assets/media_assets.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/audio/audio_source.h"
#include "runtime/field_visitor.h"

namespace Vantor {

class AudioController;
class AudioSourcePool;

// One variant; a value record, copied when taken.
struct AudioSubItem {
  Runtime::Ref<Runtime::AudioClip> audioClip;
  Runtime::Ref<Runtime::AudioMixerGroup> outputAudioMixerGroup;  // none: the definition's
  float weight = 0.0f;
  float volume = 1.0f;
  float randomVolume = 0.0f;
  float pitch = 1.0f;
  float randomPitch = 0.0f;
  float delay = 0.0f;
  float randomDelay = 0.0f;
  float startAt = 0.0f;
  float randomStartAt = 0.0f;
  float fadeInTime = 0.0f;
  float fadeOutTime = 0.0f;

  // The defaults of a new variant.
  void Reset() { *this = AudioSubItem{}; }
  Runtime::AudioClip* Clip() const { return audioClip.Get(); }
  Runtime::AudioMixerGroup* MixerGroup() const { return outputAudioMixerGroup.Get(); }
  float Weight() const { return weight; }
  // Each draws its own r.
  float GetVolume() const;
  float GetPitch() const;
  float GetStartAt() const;
  float GetDelay() const;
  float GetFadeInTime() const { return fadeInTime; }
  float GetFadeOutTime() const { return fadeOutTime; }

  void VisitFields(Runtime::FieldVisitor& v);
};

class AudioItem final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(AudioItem, Runtime::ScriptableObject)
 public:
  enum class AudioPlayMode : std::int32_t {
    SequencePick = 0,
    ShufflePick = 1,
    RandomPick = 2,
    SequenceLoop = 3,
    ShuffleLoop = 4,
  };
  using SubItems = std::vector<AudioSubItem>;

  AudioItem();
  // Copies the stored fields (the variants into an array of its own); the
  // run-time fields start at zero.
  AudioItem(const AudioItem& other);

  // The request; never null. Without a pool: the dummy, nothing counted.
  AudioController* Play(const std::shared_ptr<AudioSourcePool>& pool);
  // Places the source at the origin and gives it the variant's clip, output
  // group, volume, pitch and start position (r drawn in that order) and the
  // definition's spatial blend.
  void SetupAudioSource(Runtime::AudioSource* source, const AudioSubItem& variant) const {
    SetupAudioSource(source, variant, Settings());
  }
  // What of the definition itself a play applies to its variants.
  struct PlaySettings {
    Runtime::Ref<Runtime::AudioMixerGroup> outputAudioMixerGroup;
    float volume = 1.0f;
    float delay = 0.0f;
    float spatialBlend = 0.0f;
  };
  PlaySettings Settings() const { return {outputAudioMixerGroup, volume, delay, spatialBlend}; }
  static void SetupAudioSource(Runtime::AudioSource* source, const AudioSubItem& variant,
                               const PlaySettings& definition);
  // A play of this definition finished: one count less, here and in the group.
  void ReducePlayingCount(AudioController* controller);
  // False when a variant has no clip (a destroyed clip counts as none).
  bool IsValid() const;
  // Restarts the pick order and the limits; the group is left alone.
  void Reset();

  AudioPlayMode PlayMode() const { return playMode; }
  // The variant array; a sequence controller shares it, so replacing the
  // array leaves a running sequence on the old one.
  std::shared_ptr<const SubItems> SubItemsArray() const { return subItems; }
  float Delay() const { return delay; }
  void SetSubItems(SubItems variants) { subItems = std::make_shared<SubItems>(std::move(variants)); }

  void VisitFields(Runtime::FieldVisitor& v) override;

  // Stored in the asset.
  AudioPlayMode playMode = AudioPlayMode::SequencePick;
  std::shared_ptr<SubItems> subItems;  // never null; filled in place only when read
  Runtime::Ref<Runtime::AudioMixerGroup> outputAudioMixerGroup;
  float volume = 1.0f;
  float delay = 0.0f;
  float spatialBlend = 0.0f;
  float interval = 0.0f;
  std::int32_t maxCount = 0;  // 0 or less: unlimited
  Runtime::Ref<AudioGroup> audioGroup;

  // Run-time state.
  SubItems sequence;  // the shuffled copy of ShufflePick
  std::int32_t index = 0;
  float lastTime = 0.0f;
  std::int32_t playingCount = 0;

 private:
  AudioController* Build(const std::shared_ptr<AudioSourcePool>& pool);
  AudioController* Single(const std::shared_ptr<AudioSourcePool>& pool, const AudioSubItem& variant, bool loop);
};

}  // namespace Vantor
