// A limit shared by sound definitions: a minimum real time between accepted
// plays, a count of plays alive at once, and what a full group does with a
// new play: refuse it (SkipCurrent) or stop the live play with the least
// time left and accept it (StopByLeftTime). An accepted elimination admits
// the play whatever made the group refuse, the interval included, and the
// stopped play counts until its owner finishes it, so the group may hold
// more than maxCount plays during a fade-out. Passive; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_controller.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace Vantor {

class AudioGroup final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(AudioGroup, Runtime::ScriptableObject)
 public:
  enum class EliminationMode : std::int32_t { SkipCurrent = 0, StopByLeftTime = 1 };

  AudioGroup() = default;
  // Copies the stored fields; the run-time state starts empty.
  AudioGroup(const AudioGroup& other);

  bool IsPlayable() const;
  // True when playable, or (StopByLeftTime) when a live play was stopped to
  // make room.
  bool CheckPlayableAndTryToEliminate();
  void AddPlaying(AudioController* controller);
  void StopPlaying(AudioController* controller);

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "eliminationMode", eliminationMode);
    Runtime::Visit(v, "interval", interval);
    Runtime::Visit(v, "maxCount", maxCount);
  }

  // Stored in the asset.
  EliminationMode eliminationMode = EliminationMode::SkipCurrent;
  float interval = 0.0f;
  std::int32_t maxCount = 0;  // 0 or less: unlimited

  // Run-time state. The live plays, in the order they came (StopByLeftTime only).
  std::vector<Runtime::Ref<AudioController>> playgings;
  float lastTime = 0.0f;
  std::int32_t playingCount = 0;
};

}  // namespace Vantor
