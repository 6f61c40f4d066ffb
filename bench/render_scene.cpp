// One pipeline frame of a generated scene (2,000 renderers in three queues,
// four layers and mixed rendering-layer bits, 40 lights, a main and a UI
// camera) at trace level Summary, against a plain loop over the same
// renderers doing the same box-against-six-planes test, the same tag match
// and a std::sort of the same draw records; and the heap allocations per
// steady frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/geometry_utility.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"

namespace {

using namespace Qel::Rendering::SRP;

// Times a frame of the real pipeline against a hand-written loop over an identical generated
// scene. Pipeline starts the engine with a sample asset and fills its Scene from BuildScene.
// BM_PipelineFrame renders that scene, while BM_PlainLoop builds the same Pipeline but never calls
// Frame and works on flattened copies of the renderers. The fixed seed in BuildScene gives both
// sides the same positions. Allocation figures are differences of one running counter, first read
// after the warm-up frames.
constexpr int kRenderers = 2000;
constexpr int kLights = 40;

struct Scene {
  std::vector<Runtime::Camera*> cameras;
  std::vector<Runtime::Renderer*> renderers;
};

// Each mode string becomes both the pass name and the value of its only tag, LightMode.
// BM_PlainLoop reads the first tag of a pass as its light mode, so a tag placed ahead of it here
// would break the matching there.
Runtime::Shader* MakeShader(const char* name, std::initializer_list<const char*> modes, int queue) {
  auto* shader = Runtime::New<Runtime::Shader>(name);
  shader->SetRenderQueue(queue);
  for (const char* mode : modes) shader->AddPass({mode, {{"LightMode", mode}}});
  return shader;
}

Scene BuildScene() {
  Scene scene;
  std::uint32_t seed = 7;
  // The draw is reduced to 0..9999, so a result moves in steps of a ten-thousandth of the span:
  // with bounds -60 and 60, a remainder of 2500 gives -30.
  auto range = [&](float lo, float hi) { return lo + (hi - lo) * float(Bench::Next(seed) % 10000u) / 10000.0f; };
  Runtime::Shader* shaders[] = {
      MakeShader("Opaque", {"Forward", "DepthOnly"}, 2000),
      MakeShader("AlphaTest", {"MapPhongForward", "DepthOnly"}, 2450),
      MakeShader("Transparent", {"SRPDefaultUnlit"}, 3000),
  };
  std::vector<Runtime::Material*> materials;
  for (int i = 0; i < 24; ++i) {
    // Three shaders over 24 materials give eight materials each, and since 24 is a multiple of 3,
    // renderer i below ends up with shader i % 3.
    auto* m = Runtime::New<Runtime::Material>(shaders[i % 3]);
    m->SetName("M" + std::to_string(i));
    materials.push_back(m);
  }
  const std::uint32_t layerBits[] = {RenderingLayerMask::Default, RenderingLayerMask::Default | RenderingLayerMask::EarlyZ,
                                     RenderingLayerMask::SceneObj,
                                     RenderingLayerMask::Default | RenderingLayerMask::DefaultLimitInGQ};
  for (int i = 0; i < kRenderers; ++i) {
    auto* go = Runtime::GameObject::Create("R");
    go->SetLayer(i % 4);
    const Runtime::Vector3 p{range(-60.0f, 60.0f), range(-5.0f, 5.0f), range(-20.0f, 120.0f)};
    go->transform()->SetPosition(p);
    auto* r = go->AddComponent<Runtime::MeshRenderer>();
    r->SetSharedMaterial(materials[static_cast<std::size_t>(i) % materials.size()]);
    // Dividing by 4 first changes the mask once per round of layers, so 16 consecutive renderers
    // cover each pair of layer and mask. Renderer 5 gets layer 1, Default with EarlyZ, and the
    // Transparent shader.
    r->SetRenderingLayerMask(layerBits[(i / 4) % 4]);
    r->SetBounds(Runtime::Bounds::FromCenterSize(p, {1.0f, 1.0f, 1.0f}));
    scene.renderers.push_back(r);
  }
  for (int i = 0; i < kLights; ++i) {
    auto* light = Runtime::GameObject::Create("L")->AddComponent<Runtime::Light>();
    light->SetType(i == 0 ? Runtime::LightType::Directional : Runtime::LightType::Point);
    light->transform()->SetPosition({range(-40.0f, 40.0f), 2.0f, range(0.0f, 80.0f)});
    light->SetRange(8.0f);
    if (i == 0) Runtime::RenderSettings::SetSun(light);
  }
  auto* main = Runtime::GameObject::Create("Main");
  main->SetTag("MainCamera");
  scene.cameras.push_back(main->AddComponent<Runtime::Camera>());
  // Layers 0 to 2 go to this camera and layer 3 to the UI camera, so no renderer is a candidate
  // for both: 1,500 for the first, 500 for the second.
  scene.cameras.back()->SetCullingMask(0b0111);
  auto* ui = Runtime::GameObject::Create("UI");
  ui->SetTag("UICamera");
  scene.cameras.push_back(ui->AddComponent<Runtime::Camera>());
  scene.cameras.back()->SetDepth(1.0f);
  scene.cameras.back()->SetCullingMask(0b1000);
  scene.cameras.back()->SetClearFlags(Runtime::CameraClearFlags::Depth);
  return scene;
}

struct Pipeline {
  // Declared ahead of engine because members are built in declaration order and the engine's
  // initializer takes the clock.
  Runtime::FakeClock clock{1.0 / 60.0};
  Runtime::Engine engine{clock};
  Scene scene;
  Pipeline() {
    auto* asset = Runtime::New<QelRenderPipelineAsset>();
    Samples::InstallBuiltinShaders(*asset);
    asset->depthmap = QelRenderPipelineAsset::DepthMapOption::DelayBlit;
    asset->optimizeSetting.useEarlyZ = true;
    Runtime::Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Summary);
    scene = BuildScene();
  }
  void Frame() { Runtime::Graphics::RenderFrame(scene.cameras); }
};

void BM_PipelineFrame(benchmark::State& state) {
  Pipeline p;
  for (int i = 0; i < 5; ++i) p.Frame();  // warm-up: pools, lists, names
  const long before = Bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    p.Frame();
    ++frames;
  }
  // Guards against dividing by zero frames. The result can be fractional: 3 allocations over 100
  // frames show as 0.03.
  state.counters["allocs_per_frame"] = frames ? double(Bench::Allocations() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_PipelineFrame)->Unit(benchmark::kMicrosecond);

// The same work by hand: for each camera, the culling test of every
// renderer against its six planes, then per draw list the queue, layer and
// rendering-layer filter, the first matching tag, and a sort of the records.
void BM_PlainLoop(benchmark::State& state) {
  Pipeline p;
  struct Record {
    const Runtime::Renderer* renderer;
    int queue;
    float distance;
    int tag;
  };
  struct List {
    int low, high;
    std::uint32_t renderingMask;
    std::vector<int> tags;
    bool backToFront;
  };
  const int forward = Runtime::ShaderTagId("Forward").id, unlit = Runtime::ShaderTagId("SRPDefaultUnlit").id,
            phong = Runtime::ShaderTagId("MapPhongForward").id, depth = Runtime::ShaderTagId("DepthOnly").id;
  // Queue bounds are inclusive and the tag order is a priority. A visible AlphaTest renderer
  // (queue 2450) with Default and EarlyZ gives a depth record in the first list and, lacking
  // Forward and SRPDefaultUnlit, a phong record in the second.
  const std::vector<List> lists = {
      {0, 2500, RenderingLayerMask::EarlyZ, {depth}, false},
      {0, 2500, RenderingLayerMask::Default | 0xE0, {forward, unlit, phong}, false},
      {0, 2500, RenderingLayerMask::SceneObj, {forward, unlit, phong}, false},
      {2501, 5000, RenderingLayerMask::Default | 0xE0, {forward, unlit, phong}, true},
  };
  struct Item {
    const Runtime::Renderer* renderer;
    Runtime::Bounds bounds;
    int layer, queue;
    std::uint32_t renderingLayers;
    std::vector<int> passTags;
  };
  // Flattened before timing, so the loop below does not pay for walking from renderer to material
  // to shader. visible keeps pointers into this vector, so it must not grow once the loop starts.
  std::vector<Item> items;
  for (Runtime::Renderer* r : p.scene.renderers) {
    Item item{r, r->bounds(), r->gameObject()->layer(), r->sharedMaterial()->renderQueue(), r->renderingLayerMask(), {}};
    for (const auto& pass : r->sharedMaterial()->shader()->passes())
      item.passTags.push_back(Runtime::ShaderTagId(pass.tags.front().value).id);
    items.push_back(std::move(item));
  }
  std::vector<const Item*> visible;
  std::vector<Record> records;
  visible.reserve(items.size());
  // A renderer adds at most one entry to either vector between clears, so neither reallocates
  // while timed.
  records.reserve(items.size());
  for (auto _ : state) {
    for (Runtime::Camera* camera : p.scene.cameras) {
      const auto planes = Runtime::GeometryUtility::CalculateFrustumPlanes(camera);
      const Runtime::Vector3 eye = camera->transform()->position();
      visible.clear();
      for (const Item& item : items)
        if ((camera->cullingMask() & (1 << item.layer)) && Runtime::GeometryUtility::TestPlanesAABB(planes, item.bounds))
          visible.push_back(&item);
      // The UI camera skips the three front-to-back lists and fills only the transparent one.
      const bool ui = camera->gameObject()->tag() == "UICamera";
      for (const List& list : lists) {
        if (ui && !list.backToFront) continue;
        records.clear();
        for (const Item* item : visible) {
          if (item->queue < list.low || item->queue > list.high || !(item->renderingLayers & list.renderingMask)) continue;
          for (int tag : list.tags)
            if (std::find(item->passTags.begin(), item->passTags.end(), tag) != item->passTags.end()) {
              const Runtime::Vector3 d = item->bounds.center - eye;
              records.push_back({item->renderer, item->queue, glm::dot(d, d), tag});
              // Stops at the first match, so a renderer with several matching passes still adds
              // only one record per list.
              break;
            }
        }
        // Queue decides first, then distance: squared distances 4 and 9 in one queue sort as 4, 9
        // in the opaque lists and as 9, 4 in the transparent one.
        std::sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
          if (a.queue != b.queue) return a.queue < b.queue;
          return list.backToFront ? a.distance > b.distance : a.distance < b.distance;
        });
        benchmark::DoNotOptimize(records.data());
      }
    }
  }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

// `--check` runs steady frames and fails when any of them allocates.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") {
    Pipeline p;
    for (int i = 0; i < 5; ++i) p.Frame();
    const long before = Bench::Allocations();
    for (int i = 0; i < 20; ++i) p.Frame();
    const long used = Bench::Allocations() - before;
    std::printf("allocations in 20 steady frames: %ld\n", used);
    // A single allocation across the 20 frames is enough for a failing exit code.
    return used == 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
