// The forward lights' set-up of one camera (main-light choice, light-index
// remap, main and additional constants recorded on a pooled command buffer
// and queued on the render context) for 1, 8 and 40 visible lights, against
// a plain loop doing the same selection and array fill into plain arrays.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/counting_allocator.h"
#include "render/pipeline/forward_light.h"
#include "render/pipeline/pipeline_context.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/frame_trace.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"

namespace {

using Runtime::LightType;
using Runtime::Vector4;

// A camera at the origin looking along +Z, a sun and n - 1 point lights in
// front of it, culled once with lighting.
struct Scene {
  Runtime::FakeClock clock{1.0 / 60.0};
  Runtime::Engine engine{clock};
  Runtime::RenderContext render;
  Runtime::CullingResults results;

  explicit Scene(int lights) {
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    Runtime::RenderDevice::BeginFrame(1);
    auto* camera = Runtime::GameObject::Create("Main")->AddComponent<Runtime::Camera>();
    for (int i = 0; i < lights; ++i) {
      auto* go = Runtime::GameObject::Create("Light");
      // Rows of eight at z = 20, with x from -4 to 3 and y rising by one per row: light 39 lands
      // at (3, 4, 20).
      go->transform()->SetPosition({static_cast<float>(i % 8) - 4.0f, static_cast<float>(i / 8), 20.0f});
      go->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
      auto* light = go->AddComponent<Runtime::Light>();
      light->SetType(i == 0 ? LightType::Directional : LightType::Point);
      // Brightness rises with the index, so light 39 has 4.9 against the sun's 1.0. The main light
      // therefore cannot be found by intensity alone; type and the sun setting have to decide.
      light->SetIntensity(1.0f + 0.1f * static_cast<float>(i));
      if (i == 0) Runtime::RenderSettings::SetSun(light);
    }
    Runtime::CullingParameters parameters;
    camera->TryGetCullingParameters(parameters);
    parameters.cullingOptions = parameters.cullingOptions | Runtime::CullingOptions::NeedsLighting;
    results = render.Cull(parameters);
  }
  // The destructor body runs before the members are destroyed, so the static settings, which were
  // given a pointer to this scene's light, are reset while the engine still exists.
  ~Scene() { Runtime::RenderSettings::Reset(); }
};

void BM_ForwardLightSetup(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  Qel::Rendering::SRP::ForwardLight forwardLight;
  Qel::Rendering::SRP::PipelineContext context;
  context.cullingResults = scene.results;
  // Copied out before the loop, so each pass restores the map from values the loop itself never
  // writes.
  const std::vector<int> engineMap(scene.results.GetLightIndexMap().begin(), scene.results.GetLightIndexMap().end());
  long cameras = 0;
  long allocations = 0;
  for (auto _ : state) {
    // A fresh context per camera drops what the last one queued; the
    // engine's map is put back as culling made it.
    Runtime::RenderContext render;
    // Set again in each pass because render lives for one iteration only.
    context.context = &render;
    scene.results.SetLightIndexMap(engineMap);
    // The count is read right around Execute, so building the render context and restoring the map
    // add to the measured time but not to allocs_per_camera.
    const long before = Bench::Allocations();
    forwardLight.Execute(Qel::Rendering::SRP::ProcessStep::CamerRender, context);
    allocations += Bench::Allocations() - before;
    benchmark::DoNotOptimize(context.additionalLightCount);
    ++cameras;
  }
  state.counters["allocs_per_camera"] = cameras ? double(allocations) / double(cameras) : 0.0;
  state.counters["additional"] = context.additionalLightCount;
}
// One light is the sun alone, eight add seven point lights, and forty add 39, more than the 32
// slots of the plain version.
BENCHMARK(BM_ForwardLightSetup)->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kMicrosecond);

// The same selection, remap and fill on plain arrays, "uploaded" by copying.
struct PlainGlobals {
  Vector4 mainDirection{0.0f}, mainColor{0.0f}, count{0.0f};
  bool additionalKeyword = false, subtractiveKeyword = false;
  std::array<Vector4, 32> colors{}, positions{}, attenuations{};
};

void BM_PlainLightSetup(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const std::span<const Runtime::VisibleLight> lights = scene.results.visibleLights();
  const std::span<const int> engineMap = scene.results.GetLightIndexMap();
  std::vector<int> map;
  std::array<Vector4, 32> colors{}, positions{}, attenuations{};
  PlainGlobals globals;
  for (auto _ : state) {
    const Runtime::Light* sun = Runtime::RenderSettings::sun();
    int main = -1;
    float best = 0.0f;
    // The sun wins at once if it is visible. Otherwise the brightest directional light is taken,
    // the earlier one on a tie, and main stays -1 if none has an intensity above 0.
    for (std::size_t i = 0; i < lights.size(); ++i) {
      const Runtime::Light* light = lights[i].light.Get();
      if (!light || lights[i].lightType != LightType::Directional) continue;
      if (light == sun) {
        main = static_cast<int>(i);
        break;
      }
      if (light->intensity() > best) {
        best = light->intensity();
        main = static_cast<int>(i);
      }
    }
    map.assign(engineMap.begin(), engineMap.end());
    std::size_t v = 0;
    int taken = 0, removed = 0;
    // The main light's entry becomes -1 and later entries move down by one to close the gap: {0,
    // 1, 2, 3} with main = 1 becomes {0, -1, 1, 2}. The main light does not count towards the 32,
    // so v can reach 33.
    for (; v < map.size() && taken < 32; ++v) {
      if (static_cast<int>(v) == main) {
        map[v] = -1;
        ++removed;
      } else {
        map[v] -= removed;
        ++taken;
      }
    }
    // Lights beyond the 32 taken have no slot in the arrays, so their entries are marked -1 too.
    for (; v < map.size(); ++v) map[v] = -1;
    scene.results.SetLightIndexMap(map);
    if (main >= 0) {
      // Entry 2 of the matrix is the light's forward axis; negated, it points from the surface
      // back towards the light.
      const Vector4 f = lights[static_cast<std::size_t>(main)].localToWorldMatrix[2];
      const Runtime::Vector3 d(-f.x, -f.y, -f.z);
      const float length = glm::length(d);
      // A matrix with a near-zero axis gives a zero direction instead of a division by zero.
      globals.mainDirection = length > 0.00001f ? Vector4(d / length, 0.0f) : Vector4(0.0f);
      const Runtime::Color& c = lights[static_cast<std::size_t>(main)].finalColor;
      globals.mainColor = {c.r, c.g, c.b, c.a};
      const Runtime::Light* light = lights[static_cast<std::size_t>(main)].light.Get();
      if (light && light->bakingOutput().lightmapBakeType == Runtime::LightmapBakeType::Mixed &&
          light->bakingOutput().mixedLightingMode == Runtime::MixedLightingMode::Subtractive &&
          light->shadows() != Runtime::LightShadows::None)
        globals.subtractiveKeyword = true;
    }
    int count = 0;
    // Skips the main light and packs the rest, in the same order and with the same limit as the
    // remap above: with main = 0, visible light 5 goes to slot 4.
    for (std::size_t i = 0; i < lights.size() && count < 32; ++i) {
      if (static_cast<int>(i) == main) continue;
      const Runtime::VisibleLight& light = lights[i];
      const auto k = static_cast<std::size_t>(count++);
      colors[k] = {light.finalColor.r, light.finalColor.g, light.finalColor.b, light.finalColor.a};
      const Runtime::Matrix4x4& m = light.localToWorldMatrix;
      // The w component tells the two kinds apart: 0 for a direction, 1 for a position. Only the
      // second kind has a range to store.
      if (light.lightType == LightType::Directional) {
        positions[k] = {-m[2].x, -m[2].y, -m[2].z, 0.0f};
      } else {
        positions[k] = {m[3].x, m[3].y, m[3].z, 1.0f};
        attenuations[k].x = light.range;
      }
    }
    globals.additionalKeyword = count > 0;
    globals.count = {static_cast<float>(count), 0.0f, 0.0f, 0.0f};
    // Whole arrays are copied whatever the count, so 7 and 32 additional lights cost the same
    // here, while a lone sun skips the copy.
    if (count > 0) {
      globals.colors = colors;
      globals.positions = positions;
      globals.attenuations = attenuations;
    }
    benchmark::DoNotOptimize(globals);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLightSetup)->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
