// The volume components the post chain reads: Bloom and Distortion. Their
// parameters start with the override state off; a profile on the camera's
// volume overrides what it sets.
#pragma once

#include <cstdint>

#include "runtime/render/volume.h"

namespace Qel::Rendering::SRP {

class Bloom final : public Runtime::VolumeComponentOf<Bloom> {
 public:
  Runtime::MinFloatParameter threshold{0.9f, 0.0f};  // in gamma space
  Runtime::MinFloatParameter intensity{0.0f, 0.0f};
  Runtime::ClampedFloatParameter scatter{0.7f, 0.0f, 1.0f};
  Runtime::MinFloatParameter clamp{65472.0f, 0.0f};
  Runtime::ColorParameter tint{Runtime::Color{1.0f, 1.0f, 1.0f, 1.0f}, false, false, true};  // gamma space

  Bloom() { Register(threshold, intensity, scatter, clamp, tint); }
  bool IsActive() const { return intensity.value() > 0.0f; }
};

enum class DistortionMode : std::int32_t { Off = 0, Wave = 1 };
using DistortionModeParameter = Runtime::EnumParameter<DistortionMode>;

class Distortion final : public Runtime::VolumeComponentOf<Distortion> {
 public:
  DistortionModeParameter mode{DistortionMode::Off};
  Runtime::FloatParameter waveStrength{1.0f};
  Runtime::FloatParameter totalFactor{20.0f};
  Runtime::FloatParameter waveWith{20.0f};  // the wave's width

  Distortion() { Register(mode, waveStrength, totalFactor, waveWith); }
  bool IsActive() const { return mode.value() != DistortionMode::Off && waveStrength.value() > 0.0f; }
};

}  // namespace Qel::Rendering::SRP
