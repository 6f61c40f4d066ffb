// The fade effect's frame against the plain writes it comes down to.
//
// BM_FadeFrame: 100 actors of 30 renderers each, every one fading out: one
// frame is each hub's effect update, which finds each renderer's first
// clone, its record and writes "_MainColor". BM_PlainAlphaWrites: the same
// "_MainColor" writes to the same materials from a plain list of (material,
// colour).
//
// `--check` runs steady fade frames and fails when one allocates.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/render/actor_render.h"
#include "actors/render/actor_render_effects.h"
#include "assets/attach/material_mgr.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

constexpr int kActors = 100;
constexpr int kRenderers = 30;
// Past the material write log's length, after which a write reuses its storage.
constexpr int kWarmUpFrames = static_cast<int>(Runtime::Material::kMaxWrites) + 16;

struct World {
  Runtime::FakeClock clock{0.0};  // no time passes: the fades hold at one alpha
  std::unique_ptr<Runtime::Engine> engine;
  std::vector<ActorRender*> hubs;
  struct Plain {
    Runtime::Material* material;
    Runtime::Color color;
  };
  std::vector<Plain> plain;

  World() {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    engine = std::make_unique<Runtime::Engine>(clock);
    engine->RunFrame();
    auto* shared = Runtime::New<Runtime::Material>();
    shared->SetColor("_MainColor", Runtime::Color{0.5f, 0.5f, 0.5f, 1.0f});
    shared->SetFloat("_SrcBlend", 1);
    shared->SetFloat("_DstBlend", 0);
    for (int a = 0; a < kActors; ++a) {
      Runtime::GameObject* actor = Runtime::GameObject::Create("Actor");
      auto* hub = actor->AddComponent<ActorRender>();
      for (int r = 0; r < kRenderers; ++r) {
        Runtime::GameObject* child = Runtime::GameObject::Create("Part");
        child->transform()->SetParent(actor->transform(), false);
        auto* renderer = child->AddComponent<Runtime::SkinnedMeshRenderer>();
        renderer->SetSharedMaterial(shared);
        hub->renderAttach.renderers.emplace_back(renderer);
      }
      hub->PlayFadeEffect(false, 1.0f, nullptr);
      hub->UpdateAllRenderEffects();  // the clones and their records
      hubs.push_back(hub);
      for (const auto& r : hub->renderAttach.renderers) {
        Runtime::Material* m = SrpEngine::WebGL::MaterialMgr::Instance().GetClonedMaterial(r.Get());
        plain.push_back({m, m->GetColor("_MainColor")});
      }
    }
  }
  ~World() { engine.reset(); }
  void FadeFrame() {
    for (ActorRender* hub : hubs) hub->UpdateAllRenderEffects();
  }
  void PlainFrame(float alpha) {
    for (const Plain& p : plain) p.material->SetColor("_MainColor", {p.color.r, p.color.g, p.color.b, alpha});
  }
};

void BM_FadeFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.FadeFrame();
  state.counters["writes"] = kActors * kRenderers;
}
void BM_PlainAlphaWrites(benchmark::State& state) {
  World world;
  for (auto _ : state) world.PlainFrame(1.0f);
  state.counters["writes"] = kActors * kRenderers;
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAlphaWrites)->Unit(benchmark::kMicrosecond);

int Check() {
  World world;
  const long allocations = Bench::SteadyAllocations(kWarmUpFrames, 100, [&] { world.FadeFrame(); });
  std::printf("actor_effects: %ld allocations in 100 steady fade frames of %d actors x %d renderers\n", allocations,
              kActors, kRenderers);
  return allocations == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
