#include "audio/audio_item_player.h"

#include "runtime/clock.h"

namespace Vantor {

namespace {
float Now() { return Runtime::Time::realtimeSinceStartup(); }
}  // namespace

bool AudioItemPlayer::IsPlaying() const {
  const Runtime::AudioSource* source = source_.Get();
  return source && source->isPlaying();
}

float AudioItemPlayer::PlayTime() const {
  const Runtime::AudioSource* source = source_.Get();
  return source ? source->time() : 0.0f;
}

float AudioItemPlayer::TotalTime() const {
  const Runtime::AudioSource* source = source_.Get();
  const Runtime::AudioClip* clip = source ? source->clip() : nullptr;
  return clip ? clip->length() : 0.0f;
}

void AudioItemPlayer::Play() {
  Runtime::AudioSource* source = source_.Get();
  if (!source) return;
  startTime_ = Now();
  stopTime_ = -1.0f;
  volume_ = source->volume();
  if (delay_ > 0.0f) {
    source->PlayDelayed(delay_);
  } else {
    source->Play();
  }
}

void AudioItemPlayer::Stop() {
  if (fadeoutTime_ > 0.0f) {
    // A fade-out already running goes on: starting it over would lift the
    // sound back to the full level.
    if (stopTime_ > 0.0f) return;
    // A fade-in still running ends here; the fade-out starts from where it
    // got to, so the stopping sound never rises.
    if (startTime_ > 0.0f) {
      if (const Runtime::AudioSource* source = source_.Get()) volume_ = source->volume();
      startTime_ = -1.0f;
    }
    stopTime_ = Now();
    return;
  }
  if (Runtime::AudioSource* source = source_.Get()) {
    source->Stop();
    source_.Reset();
  }
}

void AudioItemPlayer::Update() {
  Runtime::AudioSource* source = source_.Get();
  if (!source) return;
  const float now = Now();
  if (stopTime_ > 0.0f) {
    const float left = fadeoutTime_ - (now - stopTime_);
    if (left > 0.0f) {
      source->SetVolume(left / fadeoutTime_ * volume_);
    } else {
      source->Stop();
      source_.Reset();
      return;
    }
  }
  if (startTime_ > 0.0f) {
    const float left = fadeinTime_ - (now - startTime_);
    if (left > 0.0f) {
      source->SetVolume((1.0f - left / fadeinTime_) * volume_);
      return;
    }
    source->SetVolume(volume_);
    startTime_ = -1.0f;
  }
}

}  // namespace Vantor
