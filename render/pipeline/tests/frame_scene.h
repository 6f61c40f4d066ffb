// A small scene for whole-camera frames: an asset with the built-in
// shaders, opaque, alpha-test, transparent and outline renderers in front
// of the cameras, a journal feature at every pass event, and readers for
// the trace of the last frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/compute.h"
#include "runtime/render/light.h"
#include "runtime/render/renderer.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"
#include "runtime/tests/test_engine.h"

namespace FrameScene {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;
using Runtime::Graphics;
using Runtime::RenderDevice;
using Runtime::TraceKind;
using Runtime::TraceReader;

// Sets up a complete rendering world for a test and turns the trace of the last frame into plain
// string lists. SetUp clears the shared engine state, installs an asset whose built-in shaders are
// filled in, and only then starts the host. A test then adds renderers, cameras and features,
// calls Frame, and reads the outcome through Trace and the readers built on it, which describe the
// latest frame only. EventName supplies both the journal's lines and the marker buffers' names, so
// the same text can be looked for in either place.
inline const char* EventName(PassEvent event) {
  static const char* names[] = {"BeforeEarlyDrawPass",         "AfterRenderingOpaques",
                                "BeforeRenderingTransparents", "AfterRenderingTransparents",
                                "BeforeRenderingPostProcessing", "AfterRenderingPostProcessing"};
  // The enum's value is the index, so the names must stay in the enum's order: value 2 gives
  // BeforeRenderingTransparents. There is no range check, and a new event needs its name added
  // here.
  return names[static_cast<int>(event)];
}

// Registered at every pass event for every camera; notes "<camera> <event>"
// and leaves a marker command buffer named after the event in the trace.
class EventJournal : public IFeature {
 public:
  std::vector<std::string> lines;
  std::int32_t flags = 0;
  void Execute(ProcessStep, PipelineContext&) override {}
  // Leaves two traces of one call: a line in the journal and a command buffer in the frame's
  // trace. The camera is dereferenced, so this may only run while the context has one.
  void Execute(PassEvent event, PipelineContext& context) override {
    lines.push_back(context.camera->gameObject()->name() + " " + EventName(event));
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get(EventName(event));
    // Gives the buffer one command, so there is something to record under the event's name; the
    // readers here look at the buffer name, not at the value.
    cmd->SetGlobalFloat(Runtime::ShaderPropertyIds::PropertyToID("_EventMarker"), 1.0f);
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
  // Read again at each call, so a test can change flags between frames.
  std::int32_t GetAttributeFlag(PipelineContext&) override { return flags; }
  std::string_view featureClassName() const override { return "EventJournal"; }
  // Returns the events of one camera in call order. For("Main") turns "Main AfterRenderingOpaques"
  // into "AfterRenderingOpaques"; the space in the prefix keeps a camera called "Main2" out.
  std::vector<std::string> For(const std::string& camera) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.rfind(camera + " ", 0) == 0) out.push_back(line.substr(camera.size() + 1));
    return out;
  }
};

// Answers chosen flags for one camera and does nothing else.
class FlagFeature : public IFeature {
 public:
  explicit FlagFeature(std::int32_t flags) : flags_(flags) {}
  void Execute(ProcessStep, PipelineContext&) override {}
  void Execute(PassEvent, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return flags_; }
  std::string_view featureClassName() const override { return "FlagFeature"; }

 private:
  std::int32_t flags_;
};

class SceneTest : public RuntimeTest::EngineTest {
 protected:
  // The seven lowest bits, 1 to 64, used as a camera tag mask.
  static constexpr std::int32_t kEveryCamera = 0x7f;

  void SetUp() override {
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    // Comes after the reset, so that the reset cannot undo the level.
    RenderDevice::SetLevel(Runtime::TraceLevel::Full);
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
    SystemInfos::Reset();
    Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{});

    // The shaders are filled in before the asset is installed and the host started, so they are in
    // place when the pipeline is made.
    resources = Runtime::New<PipelineResources>();
    auto& shaders = resources->builtinShaders;
    shaders.blit = MakeShader("Hidden/Blit", {}, 2000);
    shaders.blendBlit = MakeShader("Hidden/BlendBlit", {}, 2000);
    shaders.finalBlit = MakeShader("Hidden/FinalBlit", {}, 2000);
    shaders.copyDepth = MakeShader("Hidden/CopyDepth", {}, 2000);
    copyDepthCS = Runtime::New<Runtime::ComputeShader>("CopyDepthCS");
    copyDepthCS->AddKernel("CopyDepth");
    shaders.copyDepthCS = copyDepthCS;

    asset = Runtime::New<QelRenderPipelineAsset>();
    asset->builtinResources = resources;
    Graphics::SetRenderPipelineAsset(asset);
    // While the host is stopped a frame is a single clear with no camera records, so the readers
    // would find nothing without this call.
    SRPEngine::StartUpEngine();
  }
  void TearDown() override {
    // Features are often locals of the test body and are already destroyed here, while the
    // registry still has their addresses. It is emptied first, before the resets below can reach
    // the pipeline.
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    SRPEngine::ResetForTests();
    Graphics::Reset();
    RenderDevice::Reset();
    Cameras::Reset();
    SystemInfos::Reset();
    Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{});
    RuntimeTest::EngineTest::TearDown();
  }

  // Each entry becomes one pass whose name and LightMode tag are the same string; an empty list
  // adds no pass.
  Runtime::Shader* MakeShader(const char* name, std::vector<const char*> lightModes, int queue) {
    auto* shader = Runtime::New<Runtime::Shader>(name);
    shader->SetRenderQueue(queue);
    for (const char* mode : lightModes) shader->AddPass({mode, {{"LightMode", mode}}});
    return shader;
  }
  Runtime::MeshRenderer* MakeRenderer(const char* name, Runtime::Shader* shader,
                                      std::uint32_t renderingLayers = RenderingLayerMask::Default) {
    auto* go = Runtime::GameObject::Create(name);
    // Five units along z from the origin, where MakeCamera leaves its cameras. The bounds below
    // are set by hand around the same point, as no mesh is assigned, and span z 4.5 to 5.5; move
    // both together.
    go->transform()->SetPosition({0.0f, 0.0f, 5.0f});
    auto* renderer = go->AddComponent<Runtime::MeshRenderer>();
    auto* material = Runtime::New<Runtime::Material>(shader);
    material->SetName(std::string(name) + "Mat");
    renderer->SetSharedMaterial(material);
    renderer->SetRenderingLayerMask(renderingLayers);
    renderer->SetBounds(Runtime::Bounds::FromCenterSize({0.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}));
    return renderer;
  }
  // Opaque (lit, with a depth-only pass), alpha-test, scene-object,
  // early-depth, transparent and outline-only transparent renderers.
  void MakeScene() {
    lit = MakeShader("Lit", {"Forward", "DepthOnly"}, 2000);
    Runtime::Shader* alphaTest = MakeShader("AlphaTest", {"Forward", "DepthOnly"}, 2450);
    Runtime::Shader* transparent = MakeShader("Transparent", {"Forward", "DepthOnly"}, 3000);
    Runtime::Shader* outline = MakeShader("OutlineOnly", {"Outline"}, 3000);
    MakeRenderer("Rock", lit);
    MakeRenderer("Grass", alphaTest);
    // The given mask replaces the default layer here, whereas Wall below keeps Default and adds
    // EarlyZ to it.
    MakeRenderer("House", lit, RenderingLayerMask::SceneObj);
    MakeRenderer("Wall", lit, RenderingLayerMask::Default | RenderingLayerMask::EarlyZ);
    MakeRenderer("Glass", transparent);
    MakeRenderer("Halo", outline);
  }
  Camera* MakeCamera(const char* name, const char* tag, float depth = 0.0f) {
    auto* go = Runtime::GameObject::Create(name);
    go->SetTag(tag);
    auto* camera = go->AddComponent<Camera>();
    camera->SetDepth(depth);
    return camera;
  }
  // Registers the journal on the first call, so call it before the frame to be observed. Later
  // calls only return it: a second registration for the same event would be refused with an error,
  // and a test that empties the registry does not get it registered again.
  EventJournal& Journal() {
    if (!journalAdded_) {
      // Covers values 0 to 3, BeforeEarlyDrawPass to AfterRenderingTransparents.
      for (int e = 0; e < 4; ++e) Features::Instance().AddFeature(&journal, kEveryCamera, static_cast<PassEvent>(e));
      journalAdded_ = true;
    }
    return journal;
  }
  void Frame(std::vector<Camera*> cameras) { Graphics::RenderFrame(cameras); }
  // The cast is unchecked and the pipeline is made by a frame, so call this after Frame.
  ForwardRender& Forward() { return *static_cast<QelRenderPipeline*>(Graphics::currentPipeline())->forwardRender(); }
  const Runtime::FrameTrace& Trace() { return RenderDevice::lastFrame(); }
  TraceReader Reader() { return TraceReader(Trace()); }

  // The command-buffer names a camera's records came from, each once, in order.
  std::vector<std::string> BuffersOf(const std::string& camera) {
    // Keeps the first appearance of each name: records from A, B, A give A, B.
    std::vector<std::string> out;
    for (const auto& pass : Reader().Passes())
      if (pass.camera == camera && std::find(out.begin(), out.end(), pass.buffer) == out.end())
        out.push_back(pass.buffer);
    return out;
  }
  bool HasBuffer(const std::string& camera, const std::string& buffer) {
    const auto buffers = BuffersOf(camera);
    return std::find(buffers.begin(), buffers.end(), buffer) != buffers.end();
  }
  // The renderers of a camera's draw lists of that name.
  std::vector<std::string> Drawn(const std::string& camera, const std::string& list) {
    // One entry per draw, so a renderer drawn twice appears twice. Renderer "Rock" with pass tag
    // "Forward" reads "Rock:Forward".
    std::vector<std::string> out;
    for (const auto& draw : Reader().DrawsIn(camera, list)) out.push_back(draw.renderer + ":" + draw.passTag);
    return out;
  }
  // "<kind> <buffer>" of a camera's records, in order (Full level).
  std::vector<std::string> Records(const std::string& camera) {
    std::vector<std::string> out;
    for (const auto& pass : Reader().Passes())
      if (pass.camera == camera) out.push_back(pass.kind + " " + pass.buffer);
    return out;
  }
  // Operands of a camera's records of one kind.
  std::vector<std::string> Operands(const std::string& camera, TraceKind kind) {
    std::vector<std::string> out;
    const auto& trace = Trace();
    // A negative camera index marks a record outside any camera, so it is tested before the name
    // lookup.
    for (const auto& record : trace.records())
      if (record.kind == kind && record.camera >= 0 && trace.Name(record.camera) == camera)
        out.push_back(record.operands);
    return out;
  }

  QelRenderPipelineAsset* asset = nullptr;
  PipelineResources* resources = nullptr;
  Runtime::ComputeShader* copyDepthCS = nullptr;
  // Null until MakeScene has run.
  Runtime::Shader* lit = nullptr;
  EventJournal journal;

 private:
  bool journalAdded_ = false;
};

}  // namespace FrameScene
