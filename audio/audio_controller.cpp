/*
 * Supplies the shared do-nothing controller and connects GameUtil's player hooks to IAudioPlayer.
 */
#include "audio/audio_controller.h"

#include "core/game_util.h"

namespace Vantor {

AudioDummyController* AudioDummyController::Default() {
  static Runtime::Ref<AudioDummyController> instance;
  if (!instance) instance.Reset(Runtime::New<AudioDummyController>());
  return instance.Get();
}

void InstallAudioPlayerHooks() {
  GameUtil::hooks().audioPlayerIsPlaying = [](Runtime::Object* player) {
    // The cast crosses from the engine object to the interface and yields null for a null pointer
    // or any other object.
    const auto* audio = dynamic_cast<const IAudioPlayer*>(player);
    return audio && audio->IsPlaying();
  };
  GameUtil::hooks().stopAudioPlayer = [](Runtime::Object* player) {
    if (auto* audio = dynamic_cast<IAudioPlayer*>(player)) audio->Stop();
  };
}

}  // namespace Vantor
