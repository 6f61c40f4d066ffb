/*
 * Simulates playback without producing sound. Playing sources sit in one process-wide list, and a
 * hook run before the engine's frame moves them on by elapsed real time. PlayDelayed puts a source
 * in the list and makes sure the hook exists; EndPlaying is the one way out, shared by Stop, the
 * clip's end and the destructor. The list is unlocked, and a listed source must stay at its
 * address.
 */
#include "runtime/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "runtime/assets/asset_types.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/transform.h"

namespace Runtime {

namespace {

struct Playback {
  // The playing sources; a source knows its slot, so leaving is a swap.
  std::vector<AudioSource*> playing;
  std::int64_t started = 0;
  std::int64_t stopped = 0;
  // Alive while the frame hook is installed on an engine: the hook owns the
  // token, and goes with its engine.
  std::weak_ptr<int> hookToken;
};

// Never destroyed: a source outliving static destruction still finds it.
Playback& P() {
  static auto* playback = new Playback();
  return *playback;
}

// The hook's lambda keeps the token alive, so an unexpired token means a hook is installed. Once
// the engine drops its hooks the token expires, and the next play installs one on the engine then
// current.
void EnsureFrameHook() {
  if (!P().hookToken.expired()) return;
  Engine* engine = Engine::Current();
  if (!engine) return;
  auto token = std::make_shared<int>(0);
  P().hookToken = token;
  engine->AddBeforeFrameHook([token] { AudioSource::AdvanceAll(); });
}

}  // namespace

AudioSource::AudioSource() = default;

// The play position is copied too, but playing state, slot, counts and the volume ring start from
// their defaults. A copied slot would let the copy's destructor remove another source from the
// list.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      output_(other.output_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      spatialBlend_(other.spatialBlend_),
      loop_(other.loop_),
      time_(other.time_) {}

AudioSource::~AudioSource() {
  if (playingSlot_ >= 0) EndPlaying();
}

void AudioSource::SetClip(AudioClip* clip) {
  if (clip_.Get() == clip) return;
  Stop();
  clip_.Reset(clip);
  time_ = 0.0f;
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  // The ranges overlap to the right, hence the backward copy. Index 0 is then free for the newest
  // write, and the oldest of the eight drops out.
  std::copy_backward(recent_.begin(), recent_.end() - 1, recent_.end());
  recent_[0] = {Time::realtimeSinceStartup(), volume};
  ++volumeWrites_;
}

void AudioSource::SetTime(float seconds) {
  const AudioClip* clip = clip_.Get();
  const float length = clip ? clip->length() : 0.0f;
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, std::max(0.0f, length)) : 0.0f;
}

void AudioSource::PlayDelayed(float delay) {
  if (!clip_ || !isActiveAndEnabled()) return;
  delayLeft_ = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
  // Stamped here so that time spent idle before this play is not counted as playback.
  lastAdvance_ = Time::realtimeSinceStartupAsDouble();
  ++starts_;
  ++P().started;
  // Playing again while already playing counts another start and replaces the delay, but keeps the
  // slot: a second list entry would advance the source twice.
  if (!playing_) {
    playing_ = true;
    playingSlot_ = static_cast<int>(P().playing.size());
    P().playing.push_back(this);
  }
  EnsureFrameHook();
}

void AudioSource::Stop() {
  if (!playing_) return;
  EndPlaying();
  time_ = 0.0f;
}

void AudioSource::EndPlaying() {
  auto& list = P().playing;
  if (playingSlot_ >= 0) {
    AudioSource* last = list.back();
    list[static_cast<std::size_t>(playingSlot_)] = last;
    last->playingSlot_ = playingSlot_;
    list.pop_back();
    // Cleared after the swap, because when this source is itself the last entry the swap writes
    // the old slot back.
    playingSlot_ = -1;
  }
  if (playing_) {
    playing_ = false;
    delayLeft_ = 0.0f;
    ++stops_;
    ++P().stopped;
  }
}

void AudioSource::Advance(double now) {
  double elapsed = now - lastAdvance_;
  lastAdvance_ = now;
  if (!(elapsed > 0.0)) return;
  if (delayLeft_ > 0.0f) {
    // With 0.4 s of delay left and 0.7 s elapsed, the delay takes 0.4 and the remaining 0.3 moves
    // the position.
    const double used = std::min<double>(delayLeft_, elapsed);
    delayLeft_ = static_cast<float>(delayLeft_ - used);
    elapsed -= used;
    if (delayLeft_ > 0.0f) return;
    delayLeft_ = 0.0f;
  }
  const AudioClip* clip = clip_.Get();
  const double length = clip ? clip->length() : 0.0;
  double position = time_ + elapsed * pitch_;
  // Also guards the fmod below against a zero length.
  if (!(length > 0.0)) {
    EndPlaying();
    time_ = 0.0f;
    return;
  }
  if (loop_) {
    position = std::fmod(position, length);
    // fmod keeps the sign of the position, as with a negative pitch: -0.5 in a 2 s clip becomes
    // 1.5.
    if (position < 0.0) position += length;
    time_ = static_cast<float>(std::clamp(position, 0.0, length));
  } else if (position >= length) {
    EndPlaying();
    time_ = 0.0f;
  } else {
    time_ = static_cast<float>(std::max(0.0, position));
  }
}

void AudioSource::AdvanceAll() {
  const double now = Time::realtimeSinceStartupAsDouble();
  auto& list = P().playing;
  // A source that ends swaps the last one into its slot: look at it again.
  for (std::size_t i = 0; i < list.size();) {
    AudioSource* source = list[i];
    source->Advance(now);
    if (i < list.size() && list[i] == source) ++i;
  }
}

AudioSource::VolumeWrite AudioSource::RecentVolumeWrite(int i) const {
  if (i < 0 || i >= kRecentWrites || i >= volumeWrites_) return {};
  return recent_[static_cast<std::size_t>(i)];
}

std::int64_t AudioSource::StartedCount() { return P().started; }
std::int64_t AudioSource::StoppedCount() { return P().stopped; }
int AudioSource::PlayingCount() { return static_cast<int>(P().playing.size()); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::VisitFields(FieldVisitor& v) {
  Visit(v, "clip", clip_);
  Visit(v, "outputAudioMixerGroup", output_);
  Visit(v, "volume", volume_);
  Visit(v, "pitch", pitch_);
  Visit(v, "spatialBlend", spatialBlend_);
  Visit(v, "loop", loop_);
}

Vector3 AudioListener::position() const {
  const Transform* t = transform();
  return t ? t->position() : Vector3(0.0f);
}

void RegisterAudioKinds() {
  AssetTypes::Register<AudioMixer>();
  AssetTypes::Register<AudioMixerGroup>();
  AssetTypes::RegisterComponent<AudioSource>();
  AssetTypes::RegisterComponent<AudioListener>();
}

}  // namespace Runtime
