// The delay and fades of one play, shared by the single and the sequence
// controller. It drives a source it does not own (the controller's), and
// drops its handle when a stop completes.
//
// Play captures the source's volume as the target and starts the source,
// after the delay when there is one; the fade-in counts from Play, so a
// delay eats into it. Stop starts the fade-out, or stops at once without one;
// a Stop during a fade-in ends the fade-in, and the fade-out starts from the
// level the source had then; a Stop during a fade-out leaves it running. Update writes the fade level. Times are real
// seconds since start-up. Main thread only.
#pragma once

#include "runtime/audio/audio_source.h"
#include "runtime/scene/object.h"

namespace Vantor {

class AudioItemPlayer {
 public:
  AudioItemPlayer() = default;
  AudioItemPlayer(Runtime::AudioSource* source, float delay, float fadeinTime, float fadeoutTime)
      : source_(source), delay_(delay), fadeinTime_(fadeinTime), fadeoutTime_(fadeoutTime) {}

  void SetSource(Runtime::AudioSource* source) { source_.Reset(source); }
  float Delay() const { return delay_; }
  void SetDelay(float seconds) { delay_ = seconds; }
  float FadeinTime() const { return fadeinTime_; }
  void SetFadeinTime(float seconds) { fadeinTime_ = seconds; }
  float FadeoutTime() const { return fadeoutTime_; }
  void SetFadeoutTime(float seconds) { fadeoutTime_ = seconds; }

  // A source is held and it is playing.
  bool IsPlaying() const;
  // The source's play position, 0 without a source.
  float PlayTime() const;
  // The source's clip length, 0 without a source or clip.
  float TotalTime() const;
  bool IsFadeout() const { return stopTime_ > 0.0f; }

  void Play();
  void Stop();
  void Update();

 private:
  Runtime::Ref<Runtime::AudioSource> source_;
  float delay_ = 0.0f;
  float fadeinTime_ = 0.0f;
  float fadeoutTime_ = 0.0f;
  float startTime_ = -1.0f;  // of the last Play; -1 once the fade-in is over
  float stopTime_ = -1.0f;   // when the fade-out began; -1 when none
  float volume_ = 0.0f;      // the target level, taken at Play
};

}  // namespace Vantor
