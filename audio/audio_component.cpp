/*
 * Builds the shared instance on first use and refuses every play with 0.
 */
#include "audio/audio_component.h"

AudioComponent& AudioComponent::Instance() {
  static AudioComponent* const instance = new AudioComponent();
  return *instance;
}

int AudioComponent::PlayAudio(const std::string&, bool, const PlayAudioBegin&, const PlayAudioEnd&) { return 0; }
