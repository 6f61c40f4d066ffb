/*
 * Limits how often and how many sounds of a group play at once. Callers ask for permission first,
 * report a start with AddPlaying and its end with StopPlaying; the count is right only if those
 * two are paired.
 */
#include "audio/audio_group.h"

#include <algorithm>
#include <limits>

#include "runtime/clock.h"

namespace Vantor {

namespace {
float Now() { return Runtime::Time::realtimeSinceStartup(); }
}  // namespace

// Copies the settings only; the count, the last start time and the list of plays stay with the
// source.
AudioGroup::AudioGroup(const AudioGroup& other)
    : Runtime::ScriptableObject(other),
      eliminationMode(other.eliminationMode),
      interval(other.interval),
      maxCount(other.maxCount) {}

bool AudioGroup::IsPlayable() const {
  if (Now() < lastTime + interval) return false;
  // A maxCount of zero or less means no limit.
  return maxCount <= 0 || playingCount < maxCount;
}

bool AudioGroup::CheckPlayableAndTryToEliminate() {
  if (IsPlayable()) return true;
  if (eliminationMode != EliminationMode::StopByLeftTime) return false;
  AudioController* least = nullptr;
  float leastLeft = std::numeric_limits<float>::max();
  for (const auto& play : playgings) {
    AudioController* controller = play.Get();
    if (!controller || !controller->IsPlaying()) continue;
    const float left = controller->LeftTime();
    // The strict comparison keeps the earlier play on a tie, and negative times are passed over.
    if (left >= 0.0f && left < leastLeft) {
      least = controller;
      leastLeft = left;
    }
  }
  if (!least) return false;
  least->Stop();
  return true;
}

void AudioGroup::AddPlaying(AudioController* controller) {
  ++playingCount;
  lastTime = Now();
  if (eliminationMode == EliminationMode::StopByLeftTime) playgings.emplace_back(controller);
}

void AudioGroup::StopPlaying(AudioController* controller) {
  --playingCount;
  // Also drops handles whose controller is already gone.
  if (eliminationMode == EliminationMode::StopByLeftTime)
    std::erase_if(playgings, [controller](const auto& play) { return !play || play.Get() == controller; });
}

}  // namespace Vantor
