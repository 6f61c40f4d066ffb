// One rendered frame of the pipeline (Graphics::RenderFrame into
// QelRenderPipeline::Render) with 1, 2 and 4 cameras and 0, 50 and 500
// registered features spread over the six pass events, a quarter of them
// matching the cameras; against the same participants and features called
// through plain vectors of function objects with the same matching rule.
// Also the device's cost per trace record at each trace level, and the heap
// allocations per steady frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "bench/counting_allocator.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/srp_engine.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/frame_trace.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::Camera;

constexpr std::array<PassEvent, 6> kPassEvents = {
    PassEvent::BeforeEarlyDrawPass,         PassEvent::AfterRenderingOpaques,
    PassEvent::BeforeRenderingTransparents, PassEvent::AfterRenderingTransparents,
    PassEvent::BeforeRenderingPostProcessing, PassEvent::AfterRenderingPostProcessing};

// The tags of the cameras, in order; a feature matches all of them or none.
constexpr std::array<const char*, 4> kCameraTags = {"MainCamera", "UICamera", "Untagged", "Untagged"};
constexpr std::int32_t kMatching = CameraTagFlag::MainCamera | CameraTagFlag::UICamera | CameraTagFlag::Untagged;
constexpr std::int32_t kNotMatching = 1 << static_cast<int>(CameraTag::CGCamera);

// A quarter of the features match the cameras.
bool Matches(int index) { return index % 4 == 0; }
PassEvent EventOf(int index) { return kPassEvents[static_cast<std::size_t>(index) % kPassEvents.size()]; }

// Does as little as a feature can: counts its calls.
class CountingFeature final : public IFeature {
 public:
  long steps = 0;
  long passes = 0;
  void Execute(ProcessStep, PipelineContext&) override { ++steps; }
  void Execute(PassEvent, PipelineContext&) override { ++passes; }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "CountingFeature"; }
};

// A running render host with the sample's asset, cameras and features.
class Scene {
 public:
  Scene(int cameras, int features) : engine_(clock_), features_(static_cast<std::size_t>(features)) {
    SRPEngine::ResetForTests();
    Runtime::Graphics::Reset();
    Runtime::RenderDevice::Reset();
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
    Runtime::Graphics::SetRenderPipelineAsset(Runtime::New<QelRenderPipelineAsset>());
    SRPEngine::StartUpEngine();
    for (int i = 0; i < cameras; ++i) {
      auto* go = Runtime::GameObject::Create("Camera" + std::to_string(i));
      go->SetTag(kCameraTags[static_cast<std::size_t>(i)]);
      cameras_.push_back(go->AddComponent<Camera>());
    }
    for (int i = 0; i < features; ++i)
      Features::Instance().AddFeature(&features_[static_cast<std::size_t>(i)], Matches(i) ? kMatching : kNotMatching,
                                      EventOf(i));
  }
  ~Scene() {
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    SRPEngine::ResetForTests();
    Runtime::Graphics::Reset();
    Runtime::RenderDevice::Reset();
    Cameras::Reset();
  }
  void Frame() { Runtime::Graphics::RenderFrame(cameras_); }
  long calls() const {
    long n = 0;
    for (const CountingFeature& f : features_) n += f.steps + f.passes;
    return n;
  }

 private:
  Runtime::FakeClock clock_{1.0 / 60.0};
  Runtime::Engine engine_;
  std::vector<CountingFeature> features_;
  std::vector<Camera*> cameras_;
};

// Renders a few frames to settle (lazy creation, list and trace growth) and
// then `frames` more; the allocations of the steady ones.
long SteadyAllocations(Scene& scene, int frames) {
  for (int i = 0; i < 4; ++i) scene.Frame();
  const long before = Bench::Allocations();
  for (int i = 0; i < frames; ++i) scene.Frame();
  return Bench::Allocations() - before;
}

const char* LevelName(Runtime::TraceLevel level) {
  switch (level) {
    case Runtime::TraceLevel::Off: return "Off";
    case Runtime::TraceLevel::Summary: return "Summary";
    case Runtime::TraceLevel::Full: return "Full";
  }
  return "?";
}

void BM_PipelineFrame(benchmark::State& state) {
  const int cameras = static_cast<int>(state.range(0));
  const int features = static_cast<int>(state.range(1));
  const auto level = static_cast<Runtime::TraceLevel>(state.range(2));
  Scene scene(cameras, features);
  Runtime::RenderDevice::SetLevel(level);
  for (int i = 0; i < 4; ++i) scene.Frame();
  const long before = Bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    scene.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? double(Bench::Allocations() - before) / double(frames) : 0.0;
  benchmark::DoNotOptimize(scene.calls());
  state.SetLabel(LevelName(level));
}
BENCHMARK(BM_PipelineFrame)
    ->ArgNames({"cameras", "features", "trace"})
    ->ArgsProduct({{1, 2, 4}, {0, 50, 500}, {static_cast<int>(Runtime::TraceLevel::Off)}})
    ->Args({4, 500, static_cast<int>(Runtime::TraceLevel::Summary)})
    ->Unit(benchmark::kMicrosecond);

// The same participants (the pass events, then the features' frame steps) and features as plain function objects in vectors, asked with the
// same rule: the pass event, then the camera's tag bit against the mask.
struct PlainFeature {
  std::function<void(ProcessStep)> step;
  std::function<void(PassEvent)> pass;
  std::function<std::int32_t()> flag;
  std::int32_t mask;
  PassEvent event;
};

class PlainFrame {
 public:
  PlainFrame(int cameras, int features) : counting_(static_cast<std::size_t>(features)) {
    for (int i = 0; i < cameras; ++i) {
      const std::string_view tag = kCameraTags[static_cast<std::size_t>(i)];
      const CameraTag t = tag == "MainCamera" ? CameraTag::MainCamera
                          : tag == "UICamera" ? CameraTag::UICamera
                                              : CameraTag::Untagged;
      tags_.push_back(1 << static_cast<int>(t));
    }
    for (int i = 0; i < features; ++i) {
      CountingFeature* f = &counting_[static_cast<std::size_t>(i)];
      features_.push_back({[f](ProcessStep s) { f->Execute(s, context_); }, [f](PassEvent e) { f->Execute(e, context_); },
                           [f] { return f->GetAttributeFlag(context_); }, Matches(i) ? kMatching : kNotMatching,
                           EventOf(i)});
    }
    participants_.push_back([this](ProcessStep s) {
      if (s != ProcessStep::CamerRender) return;
      for (PassEvent e : kPassEvents)
        for (const PlainFeature& f : features_)
          if (f.event == e && (f.mask & camera_)) f.pass(e);
    });
    participants_.push_back([this](ProcessStep s) {
      const bool perCamera =
          s == ProcessStep::CameraRenderBegin || s == ProcessStep::CamerRender || s == ProcessStep::CamerRenderEnd;
      for (const PlainFeature& f : features_)
        if (!perCamera || (f.mask & camera_)) f.step(s);
    });
    flags_.reserve(tags_.size());
  }
  void Frame() {
    Run(ProcessStep::MonitorRenderBegin);
    flags_.clear();
    for (std::int32_t tag : tags_) {
      std::int32_t flags = 0;
      for (const PlainFeature& f : features_)
        if (f.mask & tag) flags |= f.flag();
      flags_.push_back(flags);
    }
    for (std::int32_t tag : tags_) {
      camera_ = tag;
      Run(ProcessStep::CameraRenderBegin);
      Run(ProcessStep::CamerRender);
      Run(ProcessStep::CamerRenderEnd);
    }
    camera_ = 0;
    Run(ProcessStep::MonitorRenderEnd);
  }
  long calls() const {
    long n = 0;
    for (const CountingFeature& f : counting_) n += f.steps + f.passes;
    return n;
  }

 private:
  void Run(ProcessStep s) {
    for (const auto& p : participants_) p(s);
  }
  static inline PipelineContext context_;
  std::vector<CountingFeature> counting_;
  std::vector<PlainFeature> features_;
  std::vector<std::function<void(ProcessStep)>> participants_;
  std::vector<std::int32_t> tags_, flags_;
  std::int32_t camera_ = 0;
};

void BM_PlainFrame(benchmark::State& state) {
  PlainFrame frame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) frame.Frame();
  benchmark::DoNotOptimize(frame.calls());
}
BENCHMARK(BM_PlainFrame)
    ->ArgNames({"cameras", "features"})
    ->ArgsProduct({{1, 2, 4}, {0, 50, 500}})
    ->Unit(benchmark::kMicrosecond);

// The device executing one buffer of the commands a frame records most
// (target, clear, globals, keyword, viewport and culling switch) inside a
// camera, at a trace level.
class TraceFrame {
 public:
  explicit TraceFrame(Runtime::TraceLevel level) : engine_(clock_) {
    Runtime::RenderDevice::Reset();
    Runtime::RenderDevice::SetLevel(level);
    auto* go = Runtime::GameObject::Create("Main");
    go->SetTag("MainCamera");
    camera_ = go->AddComponent<Camera>();
    const int color = Runtime::ShaderPropertyIds::PropertyToID("_BenchColorWithALongName");
    const int size = Runtime::ShaderPropertyIds::PropertyToID("_BenchSize");
    for (int i = 0; i < 8; ++i) {
      buffer_.SetRenderTarget(Runtime::TargetId::CameraTarget());
      buffer_.ClearRenderTarget(true, true, Runtime::Color{0.0f, 0.25f, 0.5f, 1.0f});
      buffer_.SetGlobalFloat(size, 1.5f);
      buffer_.SetGlobalVector(color, Runtime::Vector4(1.0f, 0.5f, 0.25f, 1.0f));
      buffer_.EnableShaderKeyword("_BENCH_KEYWORD_WITH_A_LONG_NAME");
      buffer_.DisableShaderKeyword("_BENCH_KEYWORD_WITH_A_LONG_NAME");
      buffer_.SetViewport(Runtime::Rect{0.0f, 0.0f, 1920.0f, 1080.0f});
      buffer_.SetInvertCulling(false);
    }
  }
  ~TraceFrame() { Runtime::RenderDevice::Reset(); }
  long records() const { return static_cast<long>(buffer_.sizeInCommands()); }
  void Frame() {
    Runtime::RenderDevice::BeginFrame(1);
    Runtime::RenderDevice::BeginCamera(camera_);
    for (const Runtime::RenderCommand& c : buffer_.commands()) Runtime::RenderDevice::Execute(c, buffer_.name());
    Runtime::RenderDevice::EndCamera(camera_);
    Runtime::RenderDevice::EndFrame({});
  }

 private:
  Runtime::FakeClock clock_{1.0 / 60.0};
  Runtime::Engine engine_;
  Camera* camera_ = nullptr;
  Runtime::CommandBuffer buffer_{"CommandBufferWithALongName"};
};

// Per record, at each trace level.
void BM_TraceRecord(benchmark::State& state) {
  const auto level = static_cast<Runtime::TraceLevel>(state.range(0));
  TraceFrame frame(level);
  for (int i = 0; i < 4; ++i) frame.Frame();
  const long before = Bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    frame.Frame();
    ++frames;
  }
  const double records = static_cast<double>(frames * frame.records());
  state.counters["ns_per_record"] = benchmark::Counter(records, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_record"] = frames ? double(Bench::Allocations() - before) / records : 0.0;
  state.SetLabel(LevelName(level));
}
BENCHMARK(BM_TraceRecord)
    ->ArgName("trace")
    ->DenseRange(static_cast<int>(Runtime::TraceLevel::Off), static_cast<int>(Runtime::TraceLevel::Full))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// `--check` renders steady frames at each camera and feature count, and the
// device's common commands, at the Off and Summary trace levels, and fails
// when any of them allocates.
int main(int argc, char** argv) {
  Runtime::Debug::SetStderrEnabled(false);  // the host's start-up line at every scene
  if (argc > 1 && std::string_view(argv[1]) == "--check") {
    int failures = 0;
    for (Runtime::TraceLevel level : {Runtime::TraceLevel::Off, Runtime::TraceLevel::Summary})
      for (int cameras : {1, 2, 4})
        for (int features : {0, 50, 500}) {
          Scene scene(cameras, features);
          Runtime::RenderDevice::SetLevel(level);
          const long used = SteadyAllocations(scene, 20);
          std::printf("%s, %d cameras, %d features: %ld allocations in 20 steady frames\n", LevelName(level), cameras,
                      features, used);
          if (used != 0) ++failures;
        }
    for (Runtime::TraceLevel level : {Runtime::TraceLevel::Off, Runtime::TraceLevel::Summary}) {
      TraceFrame frame(level);
      for (int i = 0; i < 4; ++i) frame.Frame();
      const long before = Bench::Allocations();
      for (int i = 0; i < 20; ++i) frame.Frame();
      const long used = Bench::Allocations() - before;
      std::printf("%s, device commands: %ld allocations in 20 steady frames\n", LevelName(level), used);
      if (used != 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
