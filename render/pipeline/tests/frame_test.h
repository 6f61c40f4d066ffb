// Shared fixture of the pipeline-frame tests: a fresh engine, device,
// render host and feature registry per test, the pipeline asset installed,
// the trace at full level.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/profilings.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/tests/test_engine.h"

namespace RenderTest {

class FrameTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    Forget();
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Full);
    asset = Runtime::New<Qel::Rendering::SRP::QelRenderPipelineAsset>();
    Runtime::Graphics::SetRenderPipelineAsset(asset);
  }
  void TearDown() override {
    Forget();
    RuntimeTest::EngineTest::TearDown();
  }
  Runtime::Camera* MakeCamera(const char* name, const char* tag) {
    auto* go = Runtime::GameObject::Create(name);
    go->SetTag(tag);
    return go->AddComponent<Runtime::Camera>();
  }
  void Frame(std::vector<Runtime::Camera*> cameras) { Runtime::Graphics::RenderFrame(cameras); }
  // The running pipeline's frame; valid after the first frame with the host up.
  Qel::Rendering::SRP::ForwardRender& Forward() {
    return *static_cast<Qel::Rendering::SRP::QelRenderPipeline*>(Runtime::Graphics::currentPipeline())->forwardRender();
  }

  Qel::Rendering::SRP::QelRenderPipelineAsset* asset = nullptr;

 private:
  // The test's features may be gone already: they are forgotten before the pipeline's dispose.
  static void Forget() {
    using namespace Qel::Rendering::SRP;
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    SRPEngine::ResetForTests();
    Runtime::Graphics::Reset();
    Runtime::RenderDevice::Reset();
    SrpEngine::Analyze::Profilings::maxProfillingLevel = 0;
    Cameras::Reset();
  }
};

}  // namespace RenderTest
