// The persistent player of the sounds nobody else drives (scene sound
// sources): it owns one source pool and the controllers it was asked to play
// and forget. Its object, named after the class, is made on first use and
// kept across scene loads and restarts (its sounds outlive a restart).
//
// Every frame, in the engine's update pass, it walks its controllers in
// order: one still playing gets its Update and stays, any other is finished
// (FinshAudio) and leaves the list. The walk allocates nothing. Main thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "audio/audio_controller.h"
#include "audio/audio_item.h"
#include "audio/audio_source_pool.h"
#include "core/singleton.h"

namespace Vantor {

class AudioManager final : public ComponentSingleton<AudioManager> {
  RUNTIME_TYPE(AudioManager, Runtime::MonoBehaviour)
 public:
  static constexpr const char* kPoolName = "Audio Source Pool";

  // Plays `item` at `position` through the manager's pool and keeps the
  // controller (a refused play's dummy too, until the next frame). Nothing
  // without an item or a manager.
  static void PlayAndForget(AudioItem* item, const Runtime::Vector3& position);
  // Stops every kept controller; each stays listed until it falls silent.
  static void StopAll();
  void StopAllControllers();

  const std::shared_ptr<AudioSourcePool>& sourcePool() const { return sourcePool_; }
  int ControllerCount() const { return static_cast<int>(controllers_.size()); }
  // True when a kept controller still plays.
  bool AnyPlaying() const;
  AudioController* ControllerAt(int i) const { return controllers_[static_cast<std::size_t>(i)].Get(); }

  void Awake() override;
  void Update() override;

 private:
  void EnsurePool();

  std::shared_ptr<AudioSourcePool> sourcePool_;
  std::vector<Runtime::Ref<AudioController>> controllers_;
};

}  // namespace Vantor
