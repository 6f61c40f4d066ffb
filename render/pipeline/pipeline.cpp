/*
 * Drives a frame: Render builds the working objects on first use, then takes each step through the
 * resource manager first and ForwardRender second. ForwardRender passes the step down its
 * participant list, and the participants share one PipelineContext, filled from the asset at the
 * frame start and updated for each camera. The frame start also works out one flag word per camera
 * in span order; CameraRender finds its own by counting cameras, so they must be rendered in that
 * same order.
 */
#include "render/pipeline/pipeline.h"

#include <algorithm>
#include <string_view>

#include "core/profilings.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/frame_failures.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/log.h"

namespace Qel::Rendering::SRP {

using SrpEngine::Analyze::ProfilingLevel;
using SrpEngine::Analyze::Profilings;

namespace {

// A level-gated sample around one call. A view, so that a literal name
// makes no string each frame.
template <class F>
void Sampled(std::string_view name, ProfilingLevel level, F&& body) {
  Profilings::Begin(name, level, false);
  body();
  Profilings::End(name, level, false);
}

}  // namespace

PipelineContext::PipelineContext(QelRenderPipelineAsset* asset) : setting(asset) {}

PipelineContext::~PipelineContext() = default;

// When the asset reference is null nothing is copied, and the context goes on with the settings it
// already holds.
void PipelineContext::AssemblySetting() {
  if (QelRenderPipelineAsset* asset = setting.Get()) asset->GetSetting(*this);
}

Runtime::Material* PipelineContext::TryGetSharedMaterial(Runtime::Shader* shader) {
  if (!shader) return nullptr;
  auto it = sharedMaterials_.find(shader);
  // An entry whose material is gone counts as missing: a new one is made below and replaces it
  // under the same shader.
  if (it != sharedMaterials_.end() && it->second) return it->second.Get();
  auto* material = Runtime::New<Runtime::Material>(shader);
  material->SetName(shader->name());
  sharedMaterials_[shader] = material;
  return material;
}

void PipelineContext::OnPipelineDispose() {
  for (auto& [shader, material] : sharedMaterials_)
    if (material) Runtime::Object::DestroyImmediate(material.Get());
  sharedMaterials_.clear();
  camera.Reset();
}

Executers& Executers::Instance() {
  // The function-local static builds the registry once, and Initialize has finished before a
  // caller gets the reference. It is never deleted, so the reference stays valid through program
  // exit.
  static Executers* const instance = [] {
    auto* e = new Executers();
    e->Initialize();
    return e;
  }();
  return *instance;
}

ForwardRender::ForwardRender(QelRenderPipelineAsset* asset) : context_(asset) {
  // Fixed order; the later participants take their places between these.
  executeList_.push_back({&Executers::Instance(), "Executers"});
  executeList_.push_back({&Features::Instance(), "Features"});
  // From here on the list points at members of this object, which must therefore stay at one
  // address while the list is in use.
  executeList_.push_back({&shaderConstants_, "ShaderConstants"});
  executeList_.push_back({&renderTarget_, "RenderTarget"});
  executeList_.push_back({&forwardLight_, "ForwardLight"});
  executeList_.push_back({&earlyDrawPass_, "EarlyDrawPass"});
  executeList_.push_back({&depthMap_, "DepthMap"});
  executeList_.push_back({&drawPass_, "DrawPass"});
  executeList_.push_back({&postProcessing_, "PostProcessing"});
}

void ForwardRender::Run(ProcessStep step, bool sampled) {
  for (const PipelineExecuteItem& item : executeList_) {
    if (sampled) Profilings::Begin(item.name, ProfilingLevel::Level2, false);
    // One guard per participant: a failing one costs its own work only.
    try {
      item.execute->Execute(step, context_);
    } catch (...) {
      FrameFailures::Report(item.execute, "ForwardRender", item.name);
    }
    // Outside the try block, so the sample opened above is closed even when the participant threw.
    if (sampled) Profilings::End(item.name, ProfilingLevel::Level2, false);
  }
}

void ForwardRender::MonitorRenderBegin(Runtime::RenderContext& context, std::span<Runtime::Camera* const> cameras) {
  // Must come before the first Run: a participant still listed from the last frame would fail in
  // this one without a log line.
  FrameFailures::BeginFrame();
  Cameras::SetCameras(cameras);
  Features::Instance().RegisterHeld();
  context_.cameraRenderIndex = -1;
  context_.AssemblySetting();
  Runtime::Shader::globalMaximumLOD = static_cast<int>(context_.quality.shaderQuality);
  RenderBufferAction::isEnableOptimize = context_.optimize.useRenderBuffAction;
  Profilings::maxProfillingLevel = context_.analyzeSetting.profillingLevel;
  context_.context = &context;
  Run(ProcessStep::MonitorRenderBegin, true);

  // One entry per camera, pushed in span order, so that cameraRenderIndex can serve as the index
  // later.
  context_.attributeFlags.clear();
  for (Runtime::Camera* camera : cameras) {
    context_.SetCamera(camera, Cameras::GetCameraTag(camera));
    std::int32_t flags = depthMap_.GetAttributeFlag(context_) | drawPass_.GetAttributeFlag(context_) |
                         Features::Instance().GetAttributeFlag(context_) | postProcessing_.GetAttributeFlag(context_);
    // Tested on the union of the four sources, so a depth map requested by one of them also brings
    // in Intermediate.
    if (flags & (AttributeFlag::DepthMap | AttributeFlag::IncludeTransparentDepthMap)) flags |= AttributeFlag::Intermediate;
    context_.attributeFlags.push_back(flags);
  }
}

void ForwardRender::CameraRenderBegin(Runtime::Camera* camera) {
  context_.SetCamera(nullptr, CameraTag::Untagged);
  context_.mainLightIndex = -1;
  context_.additionalLightCount = 0;
  context_.SetCamera(camera, Cameras::GetCameraTag(camera));
  ++context_.cameraRenderIndex;
  Cameras::SetCurrentCamera(context_);
  Run(ProcessStep::CameraRenderBegin, true);
}

void ForwardRender::CameraRender(Runtime::Camera* camera) {
  if (context_.context) context_.context->SetupCameraProperties(camera);
  context_.cullingResults = RenderPipelineUtil::GetCullingResults(context_);
  const auto& flags = context_.attributeFlags;
  // The index is -1 before a frame's first CameraRenderBegin, hence the clamp. An index past the
  // end gives zero for all three flag fields, as the loop below then does not run.
  const std::size_t index = static_cast<std::size_t>(std::max(context_.cameraRenderIndex, 0));
  context_.curCameraAtrributeFlag = index < flags.size() ? flags[index] : 0;
  context_.camerasAttributeFlag = 0;
  context_.nextCamerasAttributeFlag = 0;
  // Collects the flags from this camera to the last, with and without its own. With flags {1, 4,
  // 2} and index 1, camerasAttributeFlag becomes 4 | 2 = 6 and nextCamerasAttributeFlag 2; for the
  // last camera the latter stays 0.
  for (std::size_t i = index; i < flags.size(); ++i) {
    context_.camerasAttributeFlag |= flags[i];
    if (i > index) context_.nextCamerasAttributeFlag |= flags[i];
  }
  depthMap_.CalcDepthDrawMode(context_);
  Run(ProcessStep::CamerRender, true);
  // The camera's own target goes last; for the frame's last camera this
  // also carries out the pending final blit.
  earlyDrawPass_.OnCameraRenderExecuteComplete(context_);
}

void ForwardRender::CameraRenderEnd(Runtime::Camera*) {
  Run(ProcessStep::CamerRenderEnd, true);
}

void ForwardRender::MonitorRenderEnd() {
  Run(ProcessStep::MonitorRenderEnd, true);
  context_.context = nullptr;
}

void ForwardRender::Dispose() {
  // The participants get their dispose step first, while the shared materials still exist;
  // OnPipelineDispose then destroys those.
  Run(ProcessStep::PipelineDispose, false);
  context_.OnPipelineDispose();
}

QelRenderPipeline::QelRenderPipeline(QelRenderPipelineAsset* asset) : asset_(asset) {}

QelRenderPipeline::~QelRenderPipeline() = default;

bool QelRenderPipeline::TryInitialize() {
  // Asked before isInitialized_, so a stopped host gives false even for an initialised pipeline;
  // Render then only clears, and the objects built earlier are used again once the host runs.
  if (!SRPEngine::isEngineRunning()) return false;
  if (isInitialized_) return true;
  isInitialized_ = true;
  QelRenderPipelineAsset* asset = asset_.Get();
  resourceManager_ = std::make_unique<SrpEngine::SrpResourceManager>(asset ? asset->resourceEnginePipelineAsset.Get()
                                                                           : nullptr);
  forwardRender_ = std::make_unique<ForwardRender>(asset);
  Runtime::Graphics::useScriptableRenderPipelineBatching = asset ? asset->useSRPBatch : true;
  Runtime::Graphics::lightsUseLinearIntensity = Runtime::Graphics::colorSpace == Runtime::ColorSpace::Linear;
  return true;
}

void QelRenderPipeline::Render(Runtime::RenderContext& context, std::span<Runtime::Camera* const> cameras) {
  if (!TryInitialize()) {
    SRPEngine::ClearColor();
    return;
  }
  ForwardRender& forward = *forwardRender_;
  Sampled("MonitorRenderBegin", ProfilingLevel::Level1, [&] {
    resourceManager_->MonitorRenderBegin(cameras);
    forward.MonitorRenderBegin(context, cameras);
  });
  for (Runtime::Camera* camera : cameras) {
    BeginCameraRendering(context, camera);
    Sampled("CameraRenderBegin", ProfilingLevel::Level1, [&] {
      resourceManager_->CameraRenderBegin(camera);
      forward.CameraRenderBegin(camera);
    });
    Sampled("CameraRender", ProfilingLevel::Level1, [&] {
      resourceManager_->CameraRender(camera);
      forward.CameraRender(camera);
    });
    context.Submit();
    Sampled("CameraRenderEnd", ProfilingLevel::Level1, [&] {
      resourceManager_->CameraRenderEnd(camera);
      forward.CameraRenderEnd(camera);
    });
    EndCameraRendering(context, camera);
  }
  Sampled("MonitorRenderEnd", ProfilingLevel::Level1, [&] {
    resourceManager_->MonitorRenderEnd();
    forward.MonitorRenderEnd();
  });
}

// Feature removal comes before the isInitialized_ test, so it happens even if this pipeline never
// rendered. Clearing isInitialized_ makes a second call stop at that test and lets a later Render
// build both objects anew.
void QelRenderPipeline::Dispose(bool) {
  // A replaced asset takes its configured features out of the registry, so
  // they do not keep running beside the new asset's.
  if (QelRenderPipelineAsset* asset = asset_.Get()) asset->RemoveConfiguredFeatures();
  if (!isInitialized_) return;
  resourceManager_->Dispose();
  forwardRender_->Dispose();
  isInitialized_ = false;
}

}  // namespace Qel::Rendering::SRP
