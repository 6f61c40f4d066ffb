// The render host for the post-processing benchmarks: a fresh host (no
// registered features, no pipeline engine or current pipeline, an empty
// device trace, the default cameras) and one main camera of a given size
// with a volume, in an otherwise empty pipeline frame.
#pragma once

#include <cstdint>
#include <vector>

#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/render/camera.h"
#include "runtime/render/frame_trace.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/volume.h"
#include "runtime/scene/game_object.h"
#include "runtime/screen.h"

namespace Bench {

inline void ResetRenderHost() {
  namespace SRP = Qel::Rendering::SRP;
  SRP::Features::Instance().Dispose();
  SRP::Features::Instance().Initialize();
  SRP::SRPEngine::ResetForTests();
  Runtime::Graphics::Reset();
  Runtime::RenderDevice::Reset();
  SRP::Cameras::Reset();
}

// Records the device has taken in the current frame so far.
inline long DeviceRecords() {
  const Runtime::FrameTrace& trace = Runtime::RenderDevice::currentFrame();
  long n = 0;
  for (int k = 0; k < static_cast<int>(Runtime::TraceKind::kCount); ++k)
    n += trace.Count(static_cast<Runtime::TraceKind>(k));
  return n;
}

// The camera draws into the intermediates, as it would with any effect on.
class UsesIntermediate final : public Qel::Rendering::SRP::IFeature {
 public:
  void Execute(Qel::Rendering::SRP::PassEvent, Qel::Rendering::SRP::PipelineContext&) override {}
  void Execute(Qel::Rendering::SRP::ProcessStep, Qel::Rendering::SRP::PipelineContext&) override {}
  std::int32_t GetAttributeFlag(Qel::Rendering::SRP::PipelineContext&) override {
    return Qel::Rendering::SRP::AttributeFlag::Intermediate;
  }
  std::string_view featureClassName() const override { return "UsesIntermediate"; }
};

// A running host whose asset has the sample's built-in shaders. Start
// installs it with the scene post mask and makes the main camera, with a
// volume whose profile the benchmark fills, drawing into the intermediates.
class PostCameraScene {
 public:
  PostCameraScene(int width, int height) : engine_(clock_) {
    ResetRenderHost();
    Runtime::Screen::width = width;
    Runtime::Screen::height = height;
    asset_ = Runtime::New<Qel::Rendering::SRP::QelRenderPipelineAsset>();
    Qel::Rendering::SRP::Samples::InstallBuiltinShaders(*asset_);
  }
  ~PostCameraScene() {
    ResetRenderHost();
    if (camera_) Runtime::Object::DestroyImmediate(camera_->gameObject());
    if (profile_) Runtime::Object::DestroyImmediate(profile_);
    Runtime::Screen::width = Qel::Rendering::SRP::Cameras::kDefaultWidth;
    Runtime::Screen::height = Qel::Rendering::SRP::Cameras::kDefaultHeight;
  }
  PostCameraScene(const PostCameraScene&) = delete;
  PostCameraScene& operator=(const PostCameraScene&) = delete;

  void Start(std::int32_t scenePostProcessing) {
    asset_->postProcessing.scenePostProcessing = scenePostProcessing;
    Runtime::Graphics::SetRenderPipelineAsset(asset_);
    Qel::Rendering::SRP::SRPEngine::StartUpEngine();
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    auto* go = Runtime::GameObject::Create("Main");
    go->SetTag("MainCamera");
    camera_ = go->AddComponent<Runtime::Camera>();
    profile_ = Runtime::New<Runtime::VolumeProfile>();
    go->AddComponent<Runtime::Volume>()->SetSharedProfile(profile_);
    cameras_.push_back(camera_);
    Qel::Rendering::SRP::Features::Instance().AddFeature(&intermediate_, camera_,
                                                         Qel::Rendering::SRP::PassEvent::BeforeEarlyDrawPass);
  }
  void Frame() { Runtime::Graphics::RenderFrame(cameras_); }
  // The forward renderer's context; its resources and materials exist once a frame has run.
  Qel::Rendering::SRP::PipelineContext& Context() {
    return static_cast<Qel::Rendering::SRP::QelRenderPipeline*>(Runtime::Graphics::currentPipeline())
        ->forwardRender()
        ->context();
  }
  Qel::Rendering::SRP::QelRenderPipelineAsset& asset() { return *asset_; }
  Runtime::Camera* camera() const { return camera_; }
  Runtime::VolumeProfile* profile() const { return profile_; }

 private:
  Runtime::FakeClock clock_{1.0 / 60.0};
  Runtime::Engine engine_;
  Qel::Rendering::SRP::QelRenderPipelineAsset* asset_ = nullptr;
  Runtime::Camera* camera_ = nullptr;
  Runtime::VolumeProfile* profile_ = nullptr;
  UsesIntermediate intermediate_;
  std::vector<Runtime::Camera*> cameras_;
};

}  // namespace Bench
