// A render feature wrapper for benchmarks that times only the wrapped
// feature's pass-event calls: the rest of each frame runs with the timer
// paused.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "render/pipeline/features.h"

namespace Bench {

class Timed final : public Qel::Rendering::SRP::IFeature {
 public:
  using PassEvent = Qel::Rendering::SRP::PassEvent;
  using ProcessStep = Qel::Rendering::SRP::ProcessStep;
  using PipelineContext = Qel::Rendering::SRP::PipelineContext;

  explicit Timed(IFeature* inner) : inner_(inner) {}
  benchmark::State* state = nullptr;
  void Execute(PassEvent event, PipelineContext& context) override {
    if (state) state->ResumeTiming();
    inner_->Execute(event, context);
    if (state) state->PauseTiming();
  }
  void Execute(ProcessStep step, PipelineContext& context) override { inner_->Execute(step, context); }
  std::int32_t GetAttributeFlag(PipelineContext& context) override { return inner_->GetAttributeFlag(context); }
  std::string featureClassName() const override { return inner_->featureClassName(); }

 private:
  IFeature* inner_;
};

}  // namespace Bench
