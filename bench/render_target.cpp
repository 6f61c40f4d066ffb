// The render targets' part of a steady frame: two cameras sharing the
// intermediates, a full-screen pass that switches slots, and the final
// blit, against a plain driver that issues the same command buffers, binds
// the same targets and takes and gives back the same temporaries by hand.
// The difference in time and heap allocations is what the target stack,
// the state pool and the intermediate bookkeeping cost.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "bench/counting_allocator.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/frame_trace.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::CommandBuffer;
using Runtime::CommandBufferPool;
using Runtime::RenderTexture;
using Runtime::TargetId;

// Compares two drivers that are registered with Executers and called back with a process step.
// TargetDriver asks RenderTarget for its bindings, while PlainDriver takes temporaries and records
// the bindings itself; Scene supplies the running pipeline and two cameras to whichever it is
// given. Both send their recorded work through Run, which executes a buffer and then releases it
// to the pool, so a caller must not touch the buffer afterwards. In both, the camera with index 0
// also runs the effect.
void Run(PipelineContext& context, CommandBuffer* cmd) {
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

void FinalBlit(PipelineContext& context, const TargetId& colorRT) {
  CommandBuffer* cmd = CommandBufferPool::Get("FinalBlit");
  cmd->Blit(colorRT, TargetId::CameraTarget(), nullptr, 0);
  Run(context, cmd);
}

void Effect(PipelineContext& context, const TargetId& source, const TargetId& dest) {
  CommandBuffer* cmd = CommandBufferPool::Get("Effect");
  cmd->Blit(source, dest);
  Run(context, cmd);
}

// What the draw passes and one full-screen effect ask of the render targets.
class TargetDriver : public IExecute, public IBlit {
 public:
  // Draws the sky into the intermediates and, for the first camera, runs an effect from one colour
  // slot to the other. PushIntermediate and Pop bracket the work, so a return between them would
  // leave the stack unbalanced.
  void Execute(ProcessStep step, PipelineContext& context) override {
    if (step != ProcessStep::CamerRender) return;
    RenderTarget& rt = *RenderTarget::Instance();
    rt.PushIntermediate(context);
    context.context->DrawSkybox(context.camera.Get());
    // Hands the final blit over through BlitToBackBuffer, where PlainDriver records that blit
    // itself on the second camera.
    rt.SetFinalBlit(this);
    if (context.cameraRenderIndex == 0) {
      // Fetched before NextIntermediateColorRT, which switches slots; read afterwards, source
      // could be the very texture the effect writes to.
      RenderTexture* source = rt.GetIntermediateColorRT();
      RenderTexture* dest = rt.NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
      Effect(context, TargetId::Texture(source), TargetId::Texture(dest));
      rt.RevertRenderTarget(context);
    }
    rt.Pop(context, false);
  }
  void BlitToBackBuffer(PipelineContext& context, const TargetId& colorRT) override { FinalBlit(context, colorRT); }
};

// The same buffers, bindings and temporaries written out by hand.
class PlainDriver : public IExecute {
 public:
  // held_ lasts for one frame: index 0 takes the three temporaries, index 1 reuses the second
  // colour and the depth, and MonitorRenderEnd gives them back. Running index 1 first would bind
  // null entries.
  void Execute(ProcessStep step, PipelineContext& context) override {
    if (step == ProcessStep::MonitorRenderEnd) {
      for (RenderTexture*& rt : held_) {
        RenderTexture::ReleaseTemporary(rt);
        rt = nullptr;
      }
      return;
    }
    if (step != ProcessStep::CamerRender) return;
    const Runtime::Color clear = context.camera->backgroundColor();
    if (context.cameraRenderIndex == 0) {
      Runtime::RenderTextureDesc color = RenderTextures::GetHDRColorRtDescriptor(
          context, Cameras::cameraWidth(), Cameras::cameraHeight(), false);
      held_[0] = Take(color, "IntermediateColor1");
      // Depth has to be taken before the first Bind, which attaches held_[2] on each call.
      held_[2] = Take(RenderTextures::GetDepthRtDescriptor(context, Cameras::cameraWidth(), Cameras::cameraHeight(),
                                                           RenderTextures::GetDepthBit(context)),
                      "IntermediateDepth");
      Bind(context, held_[0], "SetRenderTarget(NoLoad_Store, NoLoad_Store)", Dc, Dc, &clear);
      context.context->DrawSkybox(context.camera.Get());
      held_[1] = Take(color, "IntermediateColor2");
      // Neither loaded nor cleared: the effect's blit covers the target, so its old contents do
      // not matter.
      Bind(context, held_[1], "SetRenderTarget(NoLoad_Store, NoLoad_Store)", Dc, Dc, nullptr);
      Effect(context, TargetId::Texture(held_[0]), TargetId::Texture(held_[1]));
      // The same texture again, now with Load, because DontCare could lose what the effect has
      // just written.
      Bind(context, held_[1], "SetRenderTarget(Load_Store, Load_Store)", Load, Load, nullptr);
    } else {
      Bind(context, held_[1], "SetRenderTarget(NoLoad_Store, NoLoad_Store)", Dc, Dc, &clear);
      context.context->DrawSkybox(context.camera.Get());
      FinalBlit(context, TargetId::Texture(held_[1]));
    }
  }

 private:
  static constexpr auto Dc = Runtime::RenderBufferLoadAction::DontCare;
  static constexpr auto Load = Runtime::RenderBufferLoadAction::Load;

  // Requests each texture under one common name and renames it only if the name differs, so a
  // pooled texture that comes back with the right name skips SetName. A null result is passed on.
  static RenderTexture* Take(const Runtime::RenderTextureDesc& desc, const char* name) {
    RenderTexture* rt = RenderTexture::GetTemporary(desc, "RenderTarget");
    if (rt && rt->name() != name) rt->SetName(name);
    return rt;
  }
  // name only labels the command buffer; the load actions come from the arguments, so a caller has
  // to keep the two in step. A null clear leaves the contents to those actions.
  void Bind(PipelineContext& context, RenderTexture* color, const char* name, Runtime::RenderBufferLoadAction colorLoad,
            Runtime::RenderBufferLoadAction depthLoad, const Runtime::Color* clear) {
    CommandBuffer* cmd = CommandBufferPool::Get(name);
    cmd->SetRenderTarget(TargetId::Texture(color), colorLoad, Runtime::RenderBufferStoreAction::Store,
                         TargetId::Texture(held_[2]), depthLoad, Runtime::RenderBufferStoreAction::Store);
    if (clear) cmd->ClearRenderTarget(true, true, *clear);
    Run(context, cmd);
  }
  // Slots 0 and 1 are colour, slot 2 is depth; all are null between frames.
  std::array<RenderTexture*, 3> held_{};
};

// A running pipeline with two cameras and one of the drivers.
struct Scene {
  // clock is declared before engine, so it is already built when it is passed on here. The driver
  // is kept as a raw pointer and must outlive the Scene.
  explicit Scene(IExecute* driver) : engine(clock), driver_(driver) {
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    asset = Runtime::New<QelRenderPipelineAsset>();
    asset->optimizeSetting.useRenderBuffAction = true;
    Runtime::Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
    Executers::Instance().AddExecuter(driver_, false, "Driver");
    for (const char* tag : {"MainCamera", "UICamera"}) {
      auto* go = Runtime::GameObject::Create(tag);
      go->SetTag(tag);
      cameras.push_back(go->AddComponent<Runtime::Camera>());
    }
  }
  ~Scene() {
    // The driver is unregistered while the engine is still up; the engine goes next and the
    // graphics state last.
    Executers::Instance().RemoveExectuter(driver_);
    SRPEngine::DisposeEngine();
    Runtime::Graphics::Reset();
  }
  void Frame() { Runtime::Graphics::RenderFrame(cameras); }

  Runtime::FakeClock clock{1.0 / 60.0};
  Runtime::Engine engine;
  IExecute* driver_;
  QelRenderPipelineAsset* asset = nullptr;
  std::vector<Runtime::Camera*> cameras;
};

template <class Driver>
void BM_Frame(benchmark::State& state) {
  // Declared before the scene, so it is destroyed only after the scene has unregistered it.
  Driver driver;
  Scene scene(&driver);
  for (int i = 0; i < 3; ++i) scene.Frame();
  const long before = Bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    scene.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? double(Bench::Allocations() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_Frame<TargetDriver>)->Name("BM_RenderTargetFrame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame<PlainDriver>)->Name("BM_PlainBindingsFrame")->Unit(benchmark::kMicrosecond);

template <class Driver>
long SteadyAllocations(int frames) {
  Driver driver;
  Scene scene(&driver);
  for (int i = 0; i < 3; ++i) scene.Frame();
  const long before = Bench::Allocations();
  for (int i = 0; i < frames; ++i) scene.Frame();
  return Bench::Allocations() - before;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    constexpr int kFrames = 50;
    // Both runs use the same frame count, so the totals compare directly: 100 against 100 passes,
    // 101 against 100 fails.
    const long ours = SteadyAllocations<TargetDriver>(kFrames);
    const long plain = SteadyAllocations<PlainDriver>(kFrames);
    std::printf("allocations in %d steady frames: render targets %ld, the same work by hand %ld\n", kFrames, ours,
                plain);
    // The target stack and the intermediates add nothing to what the
    // command recording itself costs.
    return ours <= plain ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
