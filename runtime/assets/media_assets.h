// Fonts and audio clips as bundle assets: the facts the loading code reads.
// Nothing is rasterised or played here.
#pragma once

#include <string>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/scene/object.h"

namespace Runtime {

class Font final : public Object {
  RUNTIME_OBJECT(Font, Object)
 public:
  Font() = default;
  Font(const Font&) = default;
  int fontSize() const { return fontSize_; }
  const std::vector<std::string>& fontNames() const { return fontNames_; }
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "fontSize", fontSize_);
    Visit(v, "fontNames", fontNames_);
  }

 private:
  int fontSize_ = 16;
  std::vector<std::string> fontNames_;
};

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip final : public Object {
  RUNTIME_OBJECT(AudioClip, Object)
 public:
  AudioClip() = default;
  AudioClip(const AudioClip&) = default;
  // Seconds.
  float length() const { return length_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames: length times frequency, clamped to [0, INT32_MAX].
  int samples() const;

  // Decoded sample data (interleaved, in [-1, 1]); a bundle clip carries its
  // facts only and counts as loaded without data.
  const std::vector<float>& data() const { return data_; }
  // Takes over decoded samples; length follows from the frames and frequency.
  void SetData(std::vector<float> interleaved, int channels, int frequency);
  // Frees the sample data; the clip keeps its length, channels and frequency.
  bool UnloadAudioData();
  AudioDataLoadState loadState() const { return loadState_; }

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "length", length_);
    Visit(v, "channels", channels_);
    Visit(v, "frequency", frequency_);
  }

 private:
  float length_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
  std::vector<float> data_;
  AudioDataLoadState loadState_ = AudioDataLoadState::Loaded;
};

}  // namespace Runtime
