// One camera's post chain (bloom, distortion and the uber pass as its final
// blit) at 1920, 1280 and 960 pixels wide (16:9), recorded and executed by
// the device at trace level Off, against the same commands and temporaries
// recorded by a plain loop on one command buffer. Both run inside the same
// otherwise empty pipeline frame; the timer runs only from the first post
// pass event to a submit right after the second, the rest of the frame is
// paused. Counters: the commands the device executed in that span (equal in
// both) and the peak bytes of the temporaries held. `--check`: a steady
// camera with the chain open allocates nothing (steady: once the shared
// materials' write logs have filled).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/render_host.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/srp_engine.h"
#include "render/post/post_processing.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/frame_trace.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"
#include "runtime/render/volume.h"
#include "runtime/scene/game_object.h"
#include "runtime/screen.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::CommandBuffer;
using Runtime::TargetId;

// Starts the timer at the first post event (after submitting what the
// camera queued before), and at the second submits the span's work and
// stops it. Counts the device's records in between.
class Span final : public IFeature {
 public:
  benchmark::State* state = nullptr;
  long records = 0;
  void Execute(PassEvent event, PipelineContext& context) override {
    if (event == PassEvent::BeforeRenderingPostProcessing) {
      context.context->Submit();
      start_ = Bench::DeviceRecords();
      if (state) state->ResumeTiming();
    } else {
      context.context->Submit();
      if (state) state->PauseTiming();
      records = Bench::DeviceRecords() - start_;
    }
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "Span"; }

 private:
  long start_ = 0;
};

// The chain's commands by hand, on one buffer: the same temporaries, blits,
// globals and final draw, with the ids and levels worked out beforehand.
class PlainChain final : public IFeature {
 public:
  void Prepare(PipelineContext& context, const PipelinePostProcessingSetting& setting, int width, int height) {
    const BloomLevels l = BloomPost::ComputeLevels(setting, width, height, true);
    levels_.clear();
    int w = l.width, h = l.height;
    for (int i = 0; i < std::max(l.levels, 1); ++i) {
      if (i > 0) {
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
      }
      levels_.push_back({w, h});
    }
    bloom_ = context.TryGetSharedMaterial(context.resources->postShaders.bloom.Get());
    uber_ = context.TryGetSharedMaterial(context.resources->postShaders.uber.Get());
    format_ = RenderTextures::GetRenderTextureFormat(Runtime::RenderTextureFormat::RGB111110Float, false);
    singlePass_ = BloomPost::SinglePass(context);
  }
  Runtime::Vector4 params{0.0f}, bloomParams{0.0f}, distortionParams{0.0f};

  void Execute(PassEvent event, PipelineContext& context) override {
    if (event != PassEvent::BeforeRenderingPostProcessing) return;
    RenderTarget* target = RenderTarget::Instance();
    const TargetId src = TargetId::Texture(target->GetIntermediateColorRT());
    const auto& up = BloomConstantBuffer::bloomMipUp;
    const auto& down = BloomConstantBuffer::bloomMipDown;
    const int n = static_cast<int>(levels_.size());
    bloom_->SetVector(BloomConstantBuffer::bloomParams, params);
    cmd_.Clear();
    Runtime::RenderTextureDesc desc;
    desc.colorFormat = format_;
    auto take = [&](int id, int i) {
      desc.width = levels_[static_cast<std::size_t>(i)].first;
      desc.height = levels_[static_cast<std::size_t>(i)].second;
      cmd_.GetTemporaryRT(id, desc, Runtime::FilterMode::Bilinear);
    };
    take(down[0], 0);
    take(up[0], 0);
    cmd_.Blit(src, TargetId::Property(down[0]), bloom_, 0);
    for (int i = 1; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (singlePass_) {
        take(up[k], i);
        take(down[k], i);
        cmd_.Blit(TargetId::Property(down[k - 1]), TargetId::Property(down[k]), bloom_, 4);
      } else {
        take(down[k], i);
        take(up[k], i);
        cmd_.Blit(TargetId::Property(down[k - 1]), TargetId::Property(up[k]), bloom_, 1);
        cmd_.Blit(TargetId::Property(up[k]), TargetId::Property(down[k]), bloom_, 2);
      }
    }
    for (int i = n - 2; i >= 0; --i) {
      const auto k = static_cast<std::size_t>(i);
      cmd_.SetGlobalTexture(BloomConstantBuffer::mainTexLowMip,
                            TargetId::Property(i == n - 2 ? down[static_cast<std::size_t>(n - 1)] : up[k + 1]));
      cmd_.SetRenderTarget(TargetId::Property(up[k]), Runtime::RenderBufferLoadAction::Load,
                           Runtime::RenderBufferStoreAction::Store);
      cmd_.Blit(TargetId::Property(down[k]), TargetId::Property(up[k]), bloom_, 3);
    }
    for (int i = 0; i < n; ++i) {
      cmd_.ReleaseTemporaryRT(down[static_cast<std::size_t>(i)]);
      if (i > 0) cmd_.ReleaseTemporaryRT(up[static_cast<std::size_t>(i)]);
    }
    // The uber draw onto the screen.
    uber_->DisableKeyword("_BLOOM");
    uber_->DisableKeyword("_COLOR_LUT");
    uber_->DisableKeyword("_USER_COLOR_LUT");
    uber_->DisableKeyword("_DISTORTION_WAVE");
    uber_->EnableKeyword("_BLOOM");
    uber_->SetVector(UberConstantBuffer::bloomParams, bloomParams);
    cmd_.SetGlobalTexture(UberConstantBuffer::bloomTexture, TargetId::Property(up[0]));
    uber_->EnableKeyword("_DISTORTION_WAVE");
    uber_->SetVector(UberConstantBuffer::distortionParams, distortionParams);
    cmd_.DisableShaderKeyword("_LINEAR_TO_SRGB_CONVERSION");
    cmd_.SetRenderTarget(TargetId::CameraTarget(), Runtime::RenderBufferLoadAction::Load,
                         Runtime::RenderBufferStoreAction::Store, TargetId::CameraTarget(),
                         Runtime::RenderBufferLoadAction::DontCare, Runtime::RenderBufferStoreAction::DontCare);
    const Runtime::Camera* camera = context.camera.Get();
    const Runtime::Matrix4x4 identity(1.0f);
    cmd_.SetGlobalTexture(mainTex_, src);
    cmd_.SetViewProjectionMatrices(identity, identity);
    cmd_.SetViewport(camera->pixelRect());
    cmd_.DrawMesh(RenderingUtils::fullscreenMesh(), identity, uber_, 0, -1);
    cmd_.SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
    context.context->ExecuteCommandBuffer(cmd_);
    target->SetFinalBlit(nullptr);  // the picture is on the screen
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "PlainChain"; }

 private:
  CommandBuffer cmd_{"PlainPost"};
  std::vector<std::pair<int, int>> levels_;
  Runtime::Material* bloom_ = nullptr;
  Runtime::Material* uber_ = nullptr;
  Runtime::RenderTextureFormat format_ = Runtime::RenderTextureFormat::Default;
  bool singlePass_ = true;
  int mainTex_ = Runtime::ShaderPropertyIds::PropertyToID("_MainTex");
};

// A running render host with one main camera of the given size and
// nothing to draw; the chain open (ours) or the plain loop registered.
class Scene : public Bench::PostCameraScene {
 public:
  Scene(int width, bool plain) : PostCameraScene(width, width * 9 / 16) {
    Start(plain ? 0 : PipelinePostProcessingSetting::Bloom | PipelinePostProcessingSetting::Distortion);
    Bloom* bloom = profile()->Add<Bloom>();
    bloom->intensity.Override(1.0f);
    Distortion* distortion = profile()->Add<Distortion>();
    distortion->mode.Override(DistortionMode::Wave);
    distortion->waveStrength.Override(0.5f);

    Features::Instance().AddFeature(&span, camera(), PassEvent::BeforeRenderingPostProcessing);
    if (plain) {
      Frame();  // the context's resources and materials exist from here on
      plain_.Prepare(Context(), asset().postProcessing, Runtime::Screen::width, Runtime::Screen::height);
      plain_.params = BloomPost::Params(*bloom);
      plain_.bloomParams = {1.0f, 1.0f, 1.0f, 1.0f};
      plain_.distortionParams = {0.5f, 20.0f, 20.0f, 0.0f};
      Features::Instance().AddFeature(&plain_, camera(), PassEvent::BeforeRenderingPostProcessing);
    }
    Features::Instance().AddFeature(&span, camera(), PassEvent::AfterRenderingPostProcessing);
  }
  // The features registered above are let go before they are.
  ~Scene() { Bench::ResetRenderHost(); }

  // The most bytes of temporaries held at once in one traced frame's span.
  long PeakBytes() {
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Full);
    Frame();
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    long held = 0, peak = 0;
    std::vector<std::pair<std::string, long>> live;
    const Runtime::FrameTrace& trace = Runtime::RenderDevice::lastFrame();
    for (const Runtime::TraceRecord& r : trace.records()) {
      if (r.kind != Runtime::TraceKind::Temp && r.kind != Runtime::TraceKind::Release) continue;
      const std::string name = r.operands.substr(0, r.operands.find(' '));
      if (name.rfind("_BloomMip", 0) != 0) continue;
      if (r.kind == Runtime::TraceKind::Temp) {
        int w = 0, h = 0;
        std::sscanf(r.operands.c_str() + name.size() + 1, "%dx%d", &w, &h);
        live.emplace_back(name, long(w) * h * 4);
        held += long(w) * h * 4;
        peak = std::max(peak, held);
      } else {
        for (auto it = live.begin(); it != live.end(); ++it)
          if (it->first == name) {
            held -= it->second;
            live.erase(it);
            break;
          }
      }
    }
    return peak;
  }

  Span span;

 private:
  PlainChain plain_;
};

void Run(benchmark::State& state, bool plain) {
  const int width = static_cast<int>(state.range(0));
  Scene scene(width, plain);
  for (int i = 0; i < 4; ++i) scene.Frame();
  const double peak = static_cast<double>(scene.PeakBytes());
  scene.span.state = &state;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Frame();
    state.ResumeTiming();
  }
  scene.span.state = nullptr;
  state.counters["commands"] = static_cast<double>(scene.span.records);
  state.counters["peak_bytes"] = peak;
}

void BM_PostChain(benchmark::State& state) { Run(state, false); }
void BM_PlainCommands(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_PostChain)->Arg(1920)->Arg(1280)->Arg(960)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCommands)->Arg(1920)->Arg(1280)->Arg(960)->Unit(benchmark::kMicrosecond);

int Check() {
  int failures = 0;
  for (int width : {1920, 1280, 960}) {
    Scene scene(width, false);
    // Steady once the shared materials' write logs have filled (the bloom
    // material takes one write a frame, its log 1,024) and the temporaries'
    // pool holds the pyramid.
    for (int i = 0; i < 1100; ++i) scene.Frame();
    const long before = Bench::Allocations();
    for (int i = 0; i < 20; ++i) scene.Frame();
    const long used = Bench::Allocations() - before;
    std::printf("%d wide, bloom, distortion and uber: %ld allocations in 20 steady frames\n", width, used);
    if (used != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Runtime::Debug::SetStderrEnabled(false);
  return Bench::Main(argc, argv, Check);
}
