// Audio mixers and their groups as bundle assets. A group knows the mixer it
// belongs to; a source's output group leads to its mixer. Nothing is mixed.
//
// Bundle kinds: "AudioMixer" (description: `groups`, the names of its
// groups) and "AudioMixerGroup" (description: `audioMixer`, a reference to
// its mixer). bundle-pack's "audiomixer" kind writes one mixer and one group
// asset per name (FORMAT.md).
#pragma once

#include <string>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/scene/object.h"

namespace Runtime {

class AudioMixer final : public Object {
  RUNTIME_OBJECT(AudioMixer, Object)
 public:
  AudioMixer() = default;
  AudioMixer(const AudioMixer&) = default;
  // The names of the groups authored with it, in order.
  const std::vector<std::string>& groupNames() const { return groupNames_; }
  void VisitFields(FieldVisitor& v) override { Visit(v, "groups", groupNames_); }

 private:
  std::vector<std::string> groupNames_;
};

class AudioMixerGroup final : public Object {
  RUNTIME_OBJECT(AudioMixerGroup, Object)
 public:
  AudioMixerGroup() = default;
  AudioMixerGroup(const AudioMixerGroup&) = default;
  // The owning mixer; null when it was never set or has been destroyed.
  AudioMixer* audioMixer() const { return audioMixer_.Get(); }
  void SetAudioMixer(AudioMixer* mixer) { audioMixer_.Reset(mixer); }
  void VisitFields(FieldVisitor& v) override { Visit(v, "audioMixer", audioMixer_); }

 private:
  Ref<AudioMixer> audioMixer_;
};

// Registers the two kinds and the audio components templates may carry
// (AudioSource, AudioListener). Done with the built-in kinds.
void RegisterAudioKinds();

}  // namespace Runtime
