// Shared fixture of the render tests: a fresh engine, and the render
// runtime's process-wide state (pipeline, device, scene settings) back at
// start-up around each test, with the trace at Full level.
#pragma once

#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/tests/test_engine.h"

namespace RenderTest {

class RenderFixture : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    ResetRendering();
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Full);
  }
  void TearDown() override {
    ResetRendering();
    RuntimeTest::EngineTest::TearDown();
  }
  static void ResetRendering() {
    Runtime::Graphics::Reset();
    Runtime::RenderDevice::Reset();
    Runtime::RenderSettings::Reset();
  }
};

}  // namespace RenderTest
