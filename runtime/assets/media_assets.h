// Fonts and audio clips as bundle assets: the facts the loading code reads.
// Nothing is rasterised or played here.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/scene/object.h"

namespace Runtime {

// One character's metrics at the font's own size.
struct FontGlyph {
  std::int32_t code = 0;
  float advance = 0;
  float height = 0;
  void VisitFields(FieldVisitor& v) {
    Visit(v, "code", code);
    Visit(v, "advance", advance);
    Visit(v, "height", height);
  }
};

class Font final : public Object {
  RUNTIME_OBJECT(Font, Object)
 public:
  Font() = default;
  Font(const Font&) = default;
  int fontSize() const { return fontSize_; }
  const std::vector<std::string>& fontNames() const { return fontNames_; }
  // The glyph table as packed; characters missing from it are fixed-width:
  // half the size wide, wide (CJK) characters the whole size.
  const std::vector<FontGlyph>& glyphs() const { return glyphs_; }
  void SetGlyphs(std::vector<FontGlyph> glyphs) { glyphs_ = std::move(glyphs); }
  // Advance and height of `code` set at `size`.
  void GlyphMetrics(char32_t code, int size, float& advance, float& height) const;

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "fontSize", fontSize_);
    Visit(v, "fontNames", fontNames_);
    Visit(v, "glyphs", glyphs_);
  }

 private:
  int fontSize_ = 16;
  std::vector<std::string> fontNames_;
  std::vector<FontGlyph> glyphs_;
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
