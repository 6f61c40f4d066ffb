// The handle of one play of a sound definition.
//
// IAudioPlayer and IAudioController are the interfaces the rest of the game
// sees. The three controllers are engine objects (AudioController below):
// scripts and GameUtil hold them by weak handle, and a controller destroys
// itself (at the end of the frame) once FinshAudio has given back its count
// and its source, so a finished handle reads as none from the next frame on.
// A refused play yields the shared AudioDummyController, never a null; it is
// never finished or destroyed by its users.
//
// Owner's contract: Play once, Update once per frame while it plays,
// FinshAudio once after IsPlaying turned false. A second FinshAudio does
// nothing. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "runtime/math.h"
#include "runtime/scene/object.h"

namespace Runtime {
class AudioMixer;
class Transform;
}  // namespace Runtime

namespace Vantor {

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;
  virtual bool IsPlaying() const = 0;
  // A predicate for a routine's WaitUntil that turns true once IsPlaying is
  // false; empty when there is nothing to wait for.
  virtual std::function<bool()> WaitFinish() = 0;
  virtual void Stop() = 0;
};

class IAudioController : public IAudioPlayer {
 public:
  // Seconds of the clip still to play.
  virtual float LeftTime() const = 0;
  virtual void SetPosition(const Runtime::Vector3& position) = 0;
  // The source follows `target` every Update (none: it stops following).
  virtual void SetTransform(Runtime::Transform* target) = 0;
  virtual void Play() = 0;
  virtual void Update() = 0;
  virtual void FinshAudio() = 0;
  // The mixer of the source's output group, or null.
  virtual Runtime::AudioMixer* GetAudioMixer() const = 0;
};

// The engine-object form every controller takes.
class AudioController : public Runtime::Object, public IAudioController {
  RUNTIME_TYPE(AudioController, Runtime::Object)
 public:
  // The text form: the definition's name for the two real controllers.
  virtual std::string ToString() const { return name(); }

 protected:
  explicit AudioController(std::string name) : Runtime::Object(std::move(name)) {}
};

// The do-nothing controller of refused plays: not playing, 0 s left, no
// mixer; every operation does nothing.
class AudioDummyController final : public AudioController {
  RUNTIME_TYPE(AudioDummyController, AudioController)
 public:
  // The one instance, made on first use (again after it was destroyed).
  static AudioDummyController* Default();

  bool IsPlaying() const override { return false; }
  std::function<bool()> WaitFinish() override { return {}; }
  void Stop() override {}
  float LeftTime() const override { return 0.0f; }
  void SetPosition(const Runtime::Vector3&) override {}
  void SetTransform(Runtime::Transform*) override {}
  void Play() override {}
  void Update() override {}
  void FinshAudio() override {}
  Runtime::AudioMixer* GetAudioMixer() const override { return nullptr; }
  std::string ToString() const override { return "Vantor.AudioDummyController"; }

  AudioDummyController() : AudioController("AudioDummyController") {}
};

// Makes GameUtil's AudioPlayerIsPlaying and StopAudioPlayer answer for
// controllers (any other object: false, nothing).
void InstallAudioPlayerHooks();

}  // namespace Vantor
