// Restoring an actor of 30 renderers and 100 material slots (two textures
// each, one mesh per renderer) through the render attachment pool: a request
// answered from the cached set against one that builds the set afresh. The
// guids resolve to nothing, so neither waits for a pool: what is measured is
// the pool's own work, the build's records against a cache look-up, and the
// application onto the renderers and their clones, which both do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/attach/material_mgr.h"
#include "assets/attach/render_attach_pool.h"
#include "assets/pools/string_pool.h"
#include "core/device/system_infos.h"
#include "runtime/scene/game_object.h"

namespace {

using namespace SrpEngine::WebGL;

constexpr int kRenderers = 30;
constexpr int kSlots = 100;

struct Fixture {
  Fixture() {
    SrpEngine::SystemInfos::SetIsAssetBundle(true);
    StringPool::strings = {"gactor", "gmesh", "gtex"};
    desc.guidIndex = 0;
    for (int r = 0; r < kRenderers; ++r) {
      Runtime::GameObject* go = Runtime::GameObject::Create("part" + std::to_string(r));
      auto* renderer = go->AddComponent<Runtime::MeshRenderer>();
      go->AddComponent<Runtime::MeshFilter>();
      const int slots = kSlots / kRenderers + (r < kSlots % kRenderers ? 1 : 0);
      RenderItem item;
      std::vector<Runtime::Material*> shared;
      for (int k = 0; k < slots; ++k) {
        auto* m = Runtime::New<Runtime::Material>();
        item.materials.emplace_back(m);
        shared.push_back(m);
        item.texGuids.push_back({TextureType::MainTexture, 2, -1});
        item.texGuids.push_back({TextureType::MaskTexture, 2, -1});
        item.materialTextureIndices.push_back(2 * k + 1);
      }
      item.meshGuids = {{1, -1}};
      renderer->SetSharedMaterials(shared);
      MaterialMgr::Instance().GetClonedMaterials(renderer);  // the actor cloned its materials
      desc.renderers.emplace_back(renderer);
      desc.renderItems.push_back(std::move(item));
      renderers.push_back(renderer);
    }
    pool().Initialize();
    pool().RegisterRenderAttach(&desc);
  }
  static RenderAttachPool& pool() { return RenderAttachPool::Instance(); }
  // One restore and release; the last step gives back a set that expired.
  void Cycle() {
    const std::uint64_t serial = next++;
    pool().LoadRenderAttach(serial, false, false, 0, 0, &renderers, true, LoadPriority::Normal,
                            [this](std::uint64_t, bool ok, const std::any&) { answered += ok ? 1 : 0; });
    pool().Update();
    pool().ReleaseRenderAttach(serial);
    pool().Update();  // gives an expired set back
  }
  RenderAttach desc;
  std::vector<Runtime::Renderer*> renderers;
  std::uint64_t next = 1;
  std::int64_t answered = 0;
};

Fixture& Shared() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_RestoreFromCache(benchmark::State& state) {
  Fixture& f = Shared();
  f.pool().SetMaxRenderAttachCacheTime(1e9f);
  for (auto _ : state) f.Cycle();
  state.counters["built"] = static_cast<double>(f.pool().builtSetCount());
}

void BM_RestoreFreshBuild(benchmark::State& state) {
  Fixture& f = Shared();
  f.pool().SetMaxRenderAttachCacheTime(-1.0f);  // expired as soon as released
  f.pool().Update();
  for (auto _ : state) f.Cycle();
  state.counters["built"] = static_cast<double>(f.pool().builtSetCount());
}

BENCHMARK(BM_RestoreFromCache);
BENCHMARK(BM_RestoreFreshBuild);

}  // namespace

BENCHMARK_MAIN();
