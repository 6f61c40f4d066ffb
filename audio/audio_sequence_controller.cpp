/*
 * Steps through a shared list of variants on one source. Play resets the index and PlayCurrent
 * loads that variant into the player; Update then drives the player, and once it falls silent
 * moves the index on and calls PlayCurrent again. The stopped_ flag tells a variant that merely
 * ended from a sequence that was asked to end.
 */
#include "audio/audio_sequence_controller.h"

namespace Vantor {

AudioSequenceController::AudioSequenceController(AudioItem* item, std::shared_ptr<AudioSourcePool> pool,
                                                 Runtime::AudioSource* source,
                                                 std::shared_ptr<const AudioItem::SubItems> variants)
    : AudioSourceController(item, std::move(pool), source),
      subItems_(std::move(variants)),
      definition_(item ? item->Settings() : AudioItem::PlaySettings{}) {
  player_ = AudioItemPlayer(source, 0.0f, 0.0f, 0.0f);
}

void AudioSequenceController::Stop() {
  stopped_ = true;
  player_.Stop();
}

float AudioSequenceController::LeftTime() const {
  return stopped_ ? 0.0f : player_.TotalTime() - player_.PlayTime();
}

void AudioSequenceController::Play() {
  stopped_ = false;
  playIndex_ = 0;
  PlayCurrent();
}

void AudioSequenceController::PlayCurrent() {
  if (!subItems_ || subItems_->empty()) return;
  const AudioSubItem& v = (*subItems_)[static_cast<std::size_t>(playIndex_)];
  Runtime::AudioSource* source = source_.Get();
  if (const AudioItem* item = item_.Get()) definition_ = item->Settings();
  AudioItem::SetupAudioSource(source, v, definition_);
  player_.SetDelay(definition_.delay + v.GetDelay());
  player_.SetFadeinTime(v.GetFadeInTime());
  player_.SetFadeoutTime(v.GetFadeOutTime());
  player_.SetSource(source);
  player_.Play();
}

void AudioSequenceController::Update() {
  if (stopped_ && !player_.IsPlaying()) return;
  Follow();
  player_.Update();
  // A 2 s variant with a 1 s fade-out is stopped here once 1 s has played. This stops the player,
  // not the sequence, so stopped_ stays false and the step below can go on.
  if (player_.TotalTime() - player_.PlayTime() <= player_.FadeoutTime() && !player_.IsFadeout()) player_.Stop();
  if (!stopped_ && !player_.IsPlaying()) {
    playIndex_ = (playIndex_ + 1) % static_cast<int>(subItems_->size());
    PlayCurrent();
  }
}

}  // namespace Vantor
