// A timed full-screen ripple the scripts start on a camera. WaterWaveCom
// registers the WaterWave feature for its camera after the post chain and
// animates its strength from a start to an end value over a time, then
// removes it. The ripple is drawn by the component's shader from the
// camera's intermediate picture into the next intermediate; the feature
// asks the frame for the intermediates. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "render/pipeline/features.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP {

class WaterWave final : public IFeature {
 public:
  static inline std::int32_t waveParamsID = 0;

  explicit WaterWave(Runtime::Shader* shader);

  // x: the blur spread scaled to the current camera's aspect, y: strength, z: total factor.
  void InitWaveParams(float waveStrength, float blurSpread, float totalFactor);
  void SetWaveStrength(float waveStrength) { waveParams.y = waveStrength; }

  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "WaterWave"; }

  float oneOverBaseSize = 0.0f;  // stored only
  Runtime::Ref<Runtime::Shader> shader;
  Runtime::Vector4 waveParams{0.0f};
  float blurSpread = 2.5f;  // stored defaults; waveParams is what is drawn
  float waveStrength = 0.0f;
  float totalFactor = 20.0f;
};

class WaterWaveCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(WaterWaveCom, Runtime::MonoBehaviour)
 public:
  WaterWaveCom() = default;
  // A copy plays nothing until it is started.
  WaterWaveCom(const WaterWaveCom& other) : Runtime::MonoBehaviour(other), shader(other.shader) {}
  ~WaterWaveCom() override;

  Runtime::Ref<Runtime::Shader> shader;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "shader", shader); }

  // Ignored while a wave plays or without a shader. On an object without a
  // camera it counts as playing, with nothing drawn, until disabled.
  void StartWave(float startWaveStrength, float endWaveStrength, float time, float blurSpread, float totalFactor);
  void StopWave();
  void Update() override;
  void OnDisable() override { StopWave(); }

  bool isPlaying() const { return isPlaying_; }
  WaterWave* waterWave() const { return waterWave_.get(); }
  // Waves started and ended, for the client's summary.
  static inline long startedCount = 0;
  static inline long endedCount = 0;

 private:
  std::unique_ptr<WaterWave> waterWave_;
  bool isPlaying_ = false;
  float startWaveStrength_ = 0.0f;
  float endWaveStrength_ = 0.0f;
  float totalTime_ = 0.0f;
  float deltaTime_ = 0.0f;
};

}  // namespace Qel::Rendering::SRP
