// A render feature wrapper that times only the wrapped feature's
// pass-event calls, for benchmarks that run whole pipeline frames with the
// timer paused.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "render/pipeline/features.h"

namespace Bench {

class TimedFeature final : public Qel::Rendering::SRP::IFeature {
 public:
  explicit TimedFeature(Qel::Rendering::SRP::IFeature* inner) : inner_(inner) {}
  benchmark::State* state = nullptr;
  void Execute(Qel::Rendering::SRP::PassEvent event, Qel::Rendering::SRP::PipelineContext& context) override {
    if (state) state->ResumeTiming();
    inner_->Execute(event, context);
    if (state) state->PauseTiming();
  }
  void Execute(Qel::Rendering::SRP::ProcessStep step, Qel::Rendering::SRP::PipelineContext& context) override {
    inner_->Execute(step, context);
  }
  std::int32_t GetAttributeFlag(Qel::Rendering::SRP::PipelineContext& context) override {
    return inner_->GetAttributeFlag(context);
  }
  std::string_view featureClassName() const override { return inner_->featureClassName(); }

 private:
  Qel::Rendering::SRP::IFeature* inner_;
};

// Registers the feature, timed, for the camera at the pass event, runs
// `warmUp` frames, then times its calls frame after frame; removed at the end.
template <class RunFrame>
void MeasureFeature(benchmark::State& state, Qel::Rendering::SRP::IFeature& feature, Runtime::Camera* camera,
                    Qel::Rendering::SRP::PassEvent event, int warmUp, RunFrame&& frame) {
  auto& features = Qel::Rendering::SRP::Features::Instance();
  TimedFeature timed(&feature);
  features.AddFeature(&timed, camera, event);
  for (int i = 0; i < warmUp; ++i) frame();
  timed.state = &state;
  for (auto _ : state) {
    state.PauseTiming();
    frame();
    state.ResumeTiming();
  }
  timed.state = nullptr;
  features.RemoveFeature(&timed);
}

}  // namespace Bench
