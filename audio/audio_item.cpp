/*
 * Turns a play request on a sound definition into a controller that is ready to start. Play checks
 * the limits, counts the request and hands over to Build, which picks a variant by the play mode
 * and wraps it in a single or a sequence controller. ReducePlayingCount is the other half of that
 * count: each play counted here has to come back through it exactly once. Pick position, last time
 * and count sit in the asset itself, so its users advance one common order and share one limit.
 */
#include "audio/audio_item.h"

#include <span>

#include "audio/audio_sequence_controller.h"
#include "audio/audio_single_controller.h"
#include "audio/audio_source_pool.h"
#include "core/collection_extensions.h"
#include "runtime/clock.h"
#include "runtime/random.h"
#include "runtime/scene/transform.h"

namespace Vantor {

namespace {

float Now() { return Runtime::Time::realtimeSinceStartup(); }
// r: uniform in [-1, 1], both ends included.
float Spread() { return Runtime::Random::Range(-1.0f, 1.0f); }

}  // namespace

// With volume 0.8 and randomVolume 0.1 the result lies between 0.7 and 0.9. Two calls give
// different values, so a caller that needs the same one twice must keep it. Nothing is clamped in
// these four getters: a spread larger than its base can give a negative result.
float AudioSubItem::GetVolume() const { return volume + Spread() * randomVolume; }
float AudioSubItem::GetPitch() const { return pitch + Spread() * randomPitch; }
float AudioSubItem::GetStartAt() const { return startAt + Spread() * randomStartAt; }
float AudioSubItem::GetDelay() const { return delay + Spread() * randomDelay; }

void AudioSubItem::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "audioClip", audioClip);
  Runtime::Visit(v, "outputAudioMixerGroup", outputAudioMixerGroup);
  Runtime::Visit(v, "weight", weight);
  Runtime::Visit(v, "volume", volume);
  Runtime::Visit(v, "randomVolume", randomVolume);
  Runtime::Visit(v, "pitch", pitch);
  Runtime::Visit(v, "randomPitch", randomPitch);
  Runtime::Visit(v, "delay", delay);
  Runtime::Visit(v, "randomDelay", randomDelay);
  Runtime::Visit(v, "startAt", startAt);
  Runtime::Visit(v, "randomStartAt", randomStartAt);
  Runtime::Visit(v, "fadeInTime", fadeInTime);
  Runtime::Visit(v, "fadeOutTime", fadeOutTime);
}

AudioItem::AudioItem() : subItems(std::make_shared<SubItems>()) {}

// A new stored field has to be added both to this list and to VisitFields; left out here, a copy
// would silently get the default value.
AudioItem::AudioItem(const AudioItem& other)
    : Runtime::ScriptableObject(other),
      playMode(other.playMode),
      subItems(std::make_shared<SubItems>(*other.subItems)),
      outputAudioMixerGroup(other.outputAudioMixerGroup),
      volume(other.volume),
      delay(other.delay),
      spatialBlend(other.spatialBlend),
      interval(other.interval),
      maxCount(other.maxCount),
      audioGroup(other.audioGroup) {}

void AudioItem::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "playMode", playMode);
  // Visited through the pointer, so a read fills the array the constructor made.
  Runtime::Visit(v, "subItems", *subItems);
  Runtime::Visit(v, "outputAudioMixerGroup", outputAudioMixerGroup);
  Runtime::Visit(v, "volume", volume);
  Runtime::Visit(v, "delay", delay);
  Runtime::Visit(v, "spatialBlend", spatialBlend);
  Runtime::Visit(v, "interval", interval);
  Runtime::Visit(v, "maxCount", maxCount);
  Runtime::Visit(v, "audioGroup", audioGroup);
}

AudioController* AudioItem::Play(const std::shared_ptr<AudioSourcePool>& pool) {
  if (!pool || subItems->empty()) return AudioDummyController::Default();
  const float now = Now();
  // With interval 0.5 and a last accepted play at 10.0, a request at 10.4 is refused and one at
  // 10.5 is accepted.
  if (now < lastTime + interval) return AudioDummyController::Default();
  if (maxCount > 0 && playingCount >= maxCount) return AudioDummyController::Default();
  AudioGroup* group = audioGroup.Get();
  // The group is asked last because asking may stop one of its live plays; a request that this
  // definition's own limits refuse must not cost another sound its place.
  if (group && !group->CheckPlayableAndTryToEliminate()) return AudioDummyController::Default();

  ++playingCount;
  lastTime = now;
  AudioController* result = Build(pool);
  // Compares addresses, so it relies on Default() returning the same object each time. The group
  // has not been told of the play yet and needs no correction; lastTime keeps its new value, so
  // the interval runs from this request too.
  if (result == AudioDummyController::Default()) {
    // Nothing will ever finish this play: its count goes back now, or a
    // definition with a count limit would end up refusing for ever.
    --playingCount;
    return result;
  }
  if (group) group->AddPlaying(result);
  return result;
}

AudioController* AudioItem::Build(const std::shared_ptr<AudioSourcePool>& pool) {
  const SubItems& variants = *subItems;
  const int n = static_cast<int>(variants.size());
  switch (playMode) {
    case AudioPlayMode::SequencePick: {
      // Wrapping before the pick also covers an array that has become shorter since the last play.
      // With three variants the picks run 0, 1, 2, 0.
      if (index >= n) index = 0;
      return Single(pool, variants[static_cast<std::size_t>(index++)], false);
    }
    case AudioPlayMode::ShufflePick: {
      // The shuffle works on a copy, so the stored order stays as it is. A differing size, as on
      // the first play, makes a new copy; after that each full round is shuffled again, and a
      // variant comes once per round.
      if (static_cast<int>(sequence.size()) != n) {
        sequence = variants;
        index = 0;
        ArrayExtensions::Shuffle(std::span<AudioSubItem>(sequence));
      }
      if (index >= n) {
        index = 0;
        ArrayExtensions::Shuffle(std::span<AudioSubItem>(sequence));
      }
      return Single(pool, sequence[static_cast<std::size_t>(index++)], false);
    }
    case AudioPlayMode::RandomPick: {
      float total = 0.0f;
      for (const AudioSubItem& v : variants) total += v.weight;
      // Without any weights each variant is equally likely, and no division of a zero range is
      // needed.
      if (total == 0.0f) return Single(pool, variants[static_cast<std::size_t>(Runtime::Random::Range(0, n))], false);
      float x = Runtime::Random::Range(0.0f, total);
      for (const AudioSubItem& v : variants) {
        // Walks the weights until the draw is used up. For weights 1 and 3 and a draw of 2.5, the
        // first leaves 1.5 and the second goes below zero, so the second is picked; a draw of 1 or
        // less picks the first.
        x -= v.weight;
        if (x <= 0.0f) return Single(pool, v, false);
      }
      return AudioDummyController::Default();
    }
    case AudioPlayMode::SequenceLoop: {
      // A lone variant needs no sequencing: the source's own loop repeats it.
      if (n == 1) return Single(pool, variants.front(), true);
      Runtime::AudioSource* source = pool->Allocate(name());
      source->SetLoop(false);
      return Runtime::New<AudioSequenceController>(this, pool, source, subItems);
    }
    default:
      return AudioDummyController::Default();
  }
}

AudioController* AudioItem::Single(const std::shared_ptr<AudioSourcePool>& pool, const AudioSubItem& variant,
                                   bool loop) {
  return Runtime::New<AudioSingleController>(pool, this, variant, loop);
}

// Delays, fades and the loop flag are not applied here and remain the caller's job. The volumes
// multiply: 0.5 in the definition and 0.8 in the variant give 0.4 before the spread.
void AudioItem::SetupAudioSource(Runtime::AudioSource* source, const AudioSubItem& variant,
                                 const PlaySettings& definition) {
  if (!source) return;
  Runtime::Transform* t = source->transform();
  t->SetPosition(Runtime::Vector3(0.0f));
  t->SetRotation(Runtime::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  t->SetLocalScale(Runtime::Vector3(1.0f));
  source->SetClip(variant.audioClip.Get());
  source->SetOutputAudioMixerGroup(variant.outputAudioMixerGroup ? variant.outputAudioMixerGroup.Get()
                                                                 : definition.outputAudioMixerGroup.Get());
  source->SetVolume(definition.volume * variant.GetVolume());
  source->SetPitch(variant.GetPitch());
  source->SetTime(variant.GetStartAt());
  source->SetSpatialBlend(definition.spatialBlend);
}

// Tells the group the definition refers to now, so audioGroup should not be exchanged while plays
// are alive.
void AudioItem::ReducePlayingCount(AudioController* controller) {
  --playingCount;
  if (AudioGroup* group = audioGroup.Get()) group->StopPlaying(controller);
}

// A definition without variants passes, although Play refuses it.
bool AudioItem::IsValid() const {
  for (const AudioSubItem& v : *subItems)
    if (!v.audioClip) return false;
  return true;
}

// The shuffled copy is kept, so ShufflePick starts the same order again from its first entry.
void AudioItem::Reset() {
  index = 0;
  lastTime = 0.0f;
  playingCount = 0;
}

}  // namespace Vantor
