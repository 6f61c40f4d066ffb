// SequenceLoop over several variants: plays them in order on one source and
// wraps around until Stop. Each variant fades out over its last fade-out
// seconds (with none it runs to its very end), then the next one starts.
// The variant array is shared with the definition, and the definition's own
// settings are taken while it lives, so a sequence whose definition is
// unloaded plays on as last authored. Main thread only.
#pragma once

#include <memory>

#include "audio/audio_single_controller.h"

namespace Vantor {

class AudioSequenceController final : public AudioSourceController {
  RUNTIME_TYPE(AudioSequenceController, AudioSourceController)
 public:
  AudioSequenceController(AudioItem* item, std::shared_ptr<AudioSourcePool> pool, Runtime::AudioSource* source,
                          std::shared_ptr<const AudioItem::SubItems> variants);

  // True until Stop; then until the current variant's fade-out ends.
  bool IsPlaying() const override { return !stopped_ || player_.IsPlaying(); }
  // Ends the sequence: the current variant fades out or stops, no other starts.
  void Stop() override;
  // 0 once stopped.
  float LeftTime() const override;
  // Starts from the first variant.
  void Play() override;
  void Update() override;
  int playIndex() const { return playIndex_; }

 private:
  void PlayCurrent();

  std::shared_ptr<const AudioItem::SubItems> subItems_;
  AudioItem::PlaySettings definition_;
  bool stopped_ = false;
  int playIndex_ = 0;
};

}  // namespace Vantor
