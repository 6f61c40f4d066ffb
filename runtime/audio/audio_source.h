// Audio sources as simulated players, and the listener.
//
// A source plays its clip from its play position. Playback advances once a
// frame, before the frame's first-frame callbacks (a before-frame hook of the
// current engine, installed with the first play on that engine): the real
// time since the source's last advance first runs down a pending delay, the
// rest moves the position by that time times the pitch. A source without
// looping stops at the clip's end (position back to 0); a looping one wraps.
// A delayed source counts as playing from PlayDelayed on. Positions are
// clamped to [0, clip length]. Volume, pitch and the rest are kept as given.
//
// Read-back: every source counts its starts, stops and volume writes and
// keeps its latest volume writes in a fixed ring; a stop is any end of
// playing (Stop, the clip's end, the source disabled or destroyed). The
// process-wide counts add up every source's starts and stops. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/assets/media_assets.h"
#include "runtime/audio/audio_mixer.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

namespace Runtime {

class AudioSource final : public Behaviour {
  RUNTIME_OBJECT(AudioSource, Behaviour)
 public:
  AudioSource();
  // Copies the settings; the copy is not playing.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  AudioClip* clip() const { return clip_.Get(); }
  // A new clip stops the source and puts the position back to 0.
  void SetClip(AudioClip* clip);
  AudioMixerGroup* outputAudioMixerGroup() const { return output_.Get(); }
  void SetOutputAudioMixerGroup(AudioMixerGroup* group) { output_.Reset(group); }
  float volume() const { return volume_; }
  // Counted and kept in the ring of latest writes.
  void SetVolume(float volume);
  float pitch() const { return pitch_; }
  void SetPitch(float pitch) { pitch_ = pitch; }
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend) { spatialBlend_ = blend; }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  // Play position in seconds.
  float time() const { return time_; }
  void SetTime(float seconds);

  // Starts from the play position now. Refused (nothing counted) without a
  // clip or while the source is not active and enabled.
  void Play() { PlayDelayed(0.0f); }
  // Starts after `delay` real seconds; playing from now on.
  void PlayDelayed(float delay);
  // Ends playing and puts the position back to 0; nothing when not playing.
  void Stop();
  bool isPlaying() const { return playing_; }
  // Real seconds of the delay still to run.
  float delayLeft() const { return delayLeft_; }

  // ---- read-back ----
  struct VolumeWrite {
    float realTime = 0.0f;
    float volume = 0.0f;
  };
  static constexpr int kRecentWrites = 8;
  int startCount() const { return starts_; }
  int stopCount() const { return stops_; }
  int volumeWriteCount() const { return volumeWrites_; }
  // The i-th latest volume write (0: the last); {0, 0} past what was written.
  VolumeWrite RecentVolumeWrite(int i) const;
  static std::int64_t StartedCount();
  static std::int64_t StoppedCount();
  static int PlayingCount();

  // Advances every playing source to the current real time; the frame hook
  // calls it, tests without an engine may too.
  static void AdvanceAll();

  void VisitFields(FieldVisitor& v) override;
  void OnDisable() override;

 private:
  void Advance(double now);
  void EndPlaying();

  Ref<AudioClip> clip_;
  Ref<AudioMixerGroup> output_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  float spatialBlend_ = 0.0f;
  bool loop_ = false;
  float time_ = 0.0f;
  bool playing_ = false;
  float delayLeft_ = 0.0f;
  double lastAdvance_ = 0.0;
  int playingSlot_ = -1;  // index in the playing list
  int starts_ = 0;
  int stops_ = 0;
  int volumeWrites_ = 0;
  std::array<VolumeWrite, kRecentWrites> recent_{};
};

// Where the sounds are heard from; only its position counts here.
class AudioListener final : public Behaviour {
  RUNTIME_OBJECT(AudioListener, Behaviour)
 public:
  AudioListener() = default;
  AudioListener(const AudioListener&) = default;
  Vector3 position() const;
};

}  // namespace Runtime
