// The scene features on "main + UI": the two height-fog passes on a
// prepared main camera against the same two ping-pong blits recorded on one
// command buffer; a gradient-sky rebuild at 1,024 rows against the same
// keys evaluated into a vector by a plain loop; and, reported without an
// aim, a frame with one dirty configured feature among ten against the
// list settled. `--check`: a steady frame with the fog, dome, clouds, an
// unchanged sky and a settled configured feature allocates nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/timed_feature.h"
#include "render/features/configured_features.h"
#include "render/features/gradient_sky.h"
#include "render/features/height_fog.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_project.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/game_object.h"

namespace {

using namespace Qel::Rendering::SRP;

struct Scene {
  Runtime::FakeClock clock{1.0 / 60.0};
  // The engine is constructed from the clock, so the clock must stay declared above it.
  Runtime::Engine engine{clock};
  Samples::SampleScene scene;
  Runtime::Camera* main = nullptr;
  QelRenderPipelineAsset* asset = nullptr;

  Scene() {
    // Static, so the loaded settings outlive the constructor: asset is a plain pointer obtained
    // from them.
    static PipelineProjectSettings project;
    project = LoadPipelineProjectSettingsFile(std::string(GAME_SAMPLE_PROJECT_DIR) + "/render_pipeline.json");
    asset = project.renderPipeline.Get();
    Samples::InstallBuiltinShaders(*asset);
    Runtime::Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
    // Tracing is switched off so that recording does not add to the timings. Check sets the level
    // again for its own runs.
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    scene = Samples::BuildMainAndUI();
    main = scene.cameras.front();
  }
  // Renders the cameras without advancing the engine, so component updates do not run here. Check
  // calls RunFrame itself for that reason.
  void Frame() { Runtime::Graphics::RenderFrame(scene.cameras); }
};

Scene& TheScene() {
  // All benchmarks share this one scene, so each must take its own features out again or it would
  // change the results of the next.
  static Scene* scene = new Scene();  // lives for the process, like the client's
  return *scene;
}

using Bench::TimedFeature;

// The fog's ping-pong by hand: bind the other intermediate, blit into it,
// on one buffer of its own.
class PlainFog final : public IFeature {
 public:
  explicit PlainFog(Runtime::Material* material) : material_(material) {}
  void Execute(PassEvent, PipelineContext& context) override {
    RenderTarget* target = RenderTarget::Instance();
    // slot_ names the intermediate to read and the other one is written. Starting at 1, the first
    // call blits 1 into 0, the next 0 into 1.
    Runtime::RenderTexture* a = target->intermediateColorRT(slot_);
    Runtime::RenderTexture* b = target->intermediateColorRT(1 - slot_);
    // Without both intermediates nothing is drawn and slot_ keeps its value, so the alternation
    // resumes where it stopped.
    if (!a || !b) return;
    // The buffer is reused from call to call; without the clear, the commands of earlier frames
    // would be executed again.
    cmd_.Clear();
    // The old colour need not be loaded because the blit overwrites the whole target. Depth is
    // loaded and stored so that its contents survive the pass.
    cmd_.SetRenderTarget(Runtime::TargetId::Texture(b), Runtime::RenderBufferLoadAction::DontCare,
                         Runtime::RenderBufferStoreAction::Store,
                         Runtime::TargetId::Texture(target->GetIntermediateDepthRT()),
                         Runtime::RenderBufferLoadAction::Load, Runtime::RenderBufferStoreAction::Store);
    cmd_.Blit(Runtime::TargetId::Texture(a), Runtime::TargetId::Texture(b), material_, 0);
    context.context->ExecuteCommandBuffer(cmd_);
    slot_ = 1 - slot_;
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override {
    return AttributeFlag::DepthMap | AttributeFlag::IncludeTransparentDepthMap;
  }
  std::string_view featureClassName() const override { return "PlainFog"; }

 private:
  Runtime::Material* material_;
  Runtime::CommandBuffer cmd_{"Hight Fog"};
  int slot_ = 1;
};

Runtime::Material* FogMaterial() {
  // One material serves both the fog and its plain counterpart, so the two measurements draw with
  // the same shader and settings.
  static auto* material = Runtime::New<Runtime::Material>(Runtime::New<Runtime::Shader>("Fog/Height"));
  return material;
}

void MeasureFog(benchmark::State& state, IFeature& before, IFeature& after) {
  Scene& s = TheScene();
  // The wrappers have no benchmark state yet, so the ten warm-up frames below run outside the
  // measurement.
  TimedFeature first(&before), second(&after);
  Features::Instance().AddFeature(&first, s.main, PassEvent::BeforeRenderingTransparents);
  Features::Instance().AddFeature(&second, s.main, PassEvent::AfterRenderingTransparents);
  for (int i = 0; i < 10; ++i) s.Frame();
  first.state = second.state = &state;
  for (auto _ : state) {
    // The timer is paused around the whole frame, so the frame's other work stays out of the
    // result. The wrappers hold the state in order to time the two wrapped passes inside it.
    state.PauseTiming();
    s.Frame();
    state.ResumeTiming();
  }
  first.state = second.state = nullptr;
  // The wrappers live on this stack frame but are registered with a global list, so they must be
  // removed before returning or the next frame would call destroyed objects.
  Features::Instance().RemoveFeature(&first);
  Features::Instance().RemoveFeature(&second);
}

void BM_HightFog(benchmark::State& state) {
  HightFog before(FogMaterial()), after(FogMaterial());
  MeasureFog(state, before, after);
}
void BM_HightFogPlain(benchmark::State& state) {
  PlainFog before(FogMaterial()), after(FogMaterial());
  MeasureFog(state, before, after);
}

Runtime::Gradient SkyKeys() {
  Runtime::Gradient g;
  const Runtime::GradientColorKey colors[] = {{{0.94f, 0.97f, 0.83f, 1}, 0.0f},
                                              {{0.7f, 0.8f, 0.9f, 1}, 0.4f},
                                              {{0.35f, 0.45f, 0.62f, 1}, 1.0f}};
  const Runtime::GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
  g.SetKeys(colors, alphas);
  return g;
}

void BM_GradientRebuild(benchmark::State& state) {
  auto* sky = Runtime::GameObject::Create("BenchSky")->AddComponent<Sky>();
  sky->SkyboxShader = Runtime::New<Runtime::Shader>("Skybox/Gradient");
  sky->TextureSize = static_cast<Sky::EnumTextureSize>(state.range(0));
  sky->SetGradient(SkyKeys());
  // The first build happens outside the timed loop, so one-time setup is not counted.
  sky->Update();
  for (auto _ : state) {
    // Validation comes before each update so that every iteration rebuilds the gradient, although
    // its keys have not changed.
    sky->OnValidate();
    sky->Update();
    benchmark::DoNotOptimize(sky->tex0());
  }
  Runtime::Object::DestroyImmediate(sky->gameObject());
}

// The same keys, blended by a plain loop into a vector.
void BM_GradientPlainLoop(benchmark::State& state) {
  struct Key {
    float r, g, b, t;
  };
  const std::vector<Key> keys = {{0.94f, 0.97f, 0.83f, 0.0f}, {0.7f, 0.8f, 0.9f, 0.4f}, {0.35f, 0.45f, 0.62f, 1.0f}};
  const int size = static_cast<int>(state.range(0));
  std::vector<Runtime::Color> rows(static_cast<std::size_t>(size));
  for (auto _ : state) {
    for (int i = 0; i < size; ++i) {
      // Dividing by size - 1 puts the first row at exactly 0 and the last at exactly 1. It needs
      // at least two rows.
      const float t = static_cast<float>(i) / static_cast<float>(size - 1);
      // k stops at the second-last key, so keys[k + 1] always exists. At t = 1 it ends on the key
      // at 0.4, and the weight comes out as 1, which gives the last key's colour.
      std::size_t k = 0;
      while (k + 2 < keys.size() && keys[k + 1].t <= t) ++k;
      const Key& a = keys[k];
      const Key& b = keys[k + 1];
      // For t = 0.55 between the keys at 0.4 and 1.0 the weight is 0.15 / 0.6 = 0.25, so red
      // becomes 0.7 - 0.35 * 0.25 = 0.6125.
      const float w = std::clamp((t - a.t) / (b.t - a.t), 0.0f, 1.0f);
      rows[static_cast<std::size_t>(i)] = {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, 1.0f};
    }
    benchmark::DoNotOptimize(rows.data());
  }
}

// Ten configured draws of nothing (layer none) for the main camera, the
// first of them a blit that, without a material, never settles.
void Configured(benchmark::State& state, bool oneDirty) {
  Scene& s = TheScene();
  // The asset is shared by the other benchmarks, so its own feature list is kept here and put back
  // at the end.
  std::vector<Runtime::Ref<BaseScriptableRender>> saved = s.asset->renderFeatures;
  auto* blit = Runtime::ScriptableObject::CreateInstance<ScriptableRenderFeature>();
  // This material is the only difference between the two variants; the other nine features are set
  // up alike, so the gap between the timings belongs to this one.
  if (!oneDirty) blit->material = FogMaterial();
  s.asset->renderFeatures = {blit};
  for (int i = 1; i < 10; ++i) {
    auto* objects = Runtime::ScriptableObject::CreateInstance<ScriptableRenderObjects>();
    objects->layer = 0;
    s.asset->renderFeatures.emplace_back(objects);
  }
  s.asset->OnValidate();
  for (int i = 0; i < 10; ++i) s.Frame();
  for (auto _ : state) s.Frame();
  // The configured features are withdrawn from the pipeline before their objects are destroyed, so
  // no registration is left pointing at them.
  s.asset->RemoveConfiguredFeatures();
  for (auto& feature : s.asset->renderFeatures) Runtime::Object::DestroyImmediate(feature.Get());
  // Restored only after the loop above, which walks the temporary list to destroy its objects. The
  // validation that follows applies the restored list.
  s.asset->renderFeatures = saved;
  s.asset->OnValidate();
}
void BM_ConfiguredOneDirty(benchmark::State& state) { Configured(state, true); }
void BM_ConfiguredSettled(benchmark::State& state) { Configured(state, false); }

// The count is fixed because the library otherwise picks it from the measured time, and with the
// timer paused for most of each frame it would run far more frames than needed.
constexpr int kIterations = 10000;

BENCHMARK(BM_HightFog)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_HightFogPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_GradientRebuild)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradientPlainLoop)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfiguredOneDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfiguredSettled)->Unit(benchmark::kMicrosecond);

int Check() {
  Scene& s = TheScene();
  Samples::AddSceneFeatures(s.scene);
  Samples::AddBackgroundDome(s.scene);
  const int levels[] = {static_cast<int>(Runtime::TraceLevel::Off), static_cast<int>(Runtime::TraceLevel::Summary)};
  bool ok = true;
  for (int level : levels) {
    Runtime::RenderDevice::SetLevel(static_cast<Runtime::TraceLevel>(level));
    // The sky's and clouds' write logs and the engine sky's fill first;
    // then they reuse their records.
    constexpr int kFrames = 30;
    // The warm-up runs ten frames more than the skybox write limit, so the logs are full and
    // reusing their records before counting begins.
    const long used = Bench::SteadyAllocations(static_cast<int>(Runtime::RenderSettings::kMaxSkyboxWrites) + 10, kFrames, [&] {
      s.engine.RunFrame();
      s.Frame();
    });
    const auto ran = Features::Instance().FeaturesRanLastFrame("Main");
    // An allocation count of zero would also result if the features never ran, so their names must
    // appear among those run for the main camera in the last frame.
    const bool fog = std::find(ran.begin(), ran.end(), "HightFog") != ran.end();
    const bool configured = std::find(ran.begin(), ran.end(), "ScriptableRenderObjects") != ran.end();
    std::printf("allocations in %d steady frames at the %s level with the fog, dome, clouds, sky and a configured "
                "feature: %ld\n",
                kFrames, level == 0 ? "Off" : "Summary", used);
    // A failure at one level does not end the loop, so the figures for both trace levels are
    // printed before the exit code is decided.
    ok = ok && used == 0 && fog && configured;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
