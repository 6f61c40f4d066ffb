// The instance factory with 100 templates and 64 cached instances of each
// (6,400 in the cache).
//
// BM_FactoryStep: one factory step (live-instance check, cache sweep and
// creation pass) under churn of 4 instances taken from the cache and given
// back per step, against BM_NaiveStep, the same cache kept in plain vectors
// whose sweep looks at every cached instance each step.
//
// BM_ReuseFromCache: an instance given back to the cache and taken out again
// (Release, then Create at Sync), against BM_FreshInstantiate, a copy of the
// same template made and destroyed.
//
// `--check` runs 2,000 steady factory steps and fails when one allocates.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/asset_settings_types.h"
#include "assets/pools/game_objects.h"
#include "assets/pools/prefab_pools.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/webgl_memory.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "core/srp_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene/object.h"
#include "runtime/scene/transform.h"

namespace {

using Bench::Next;
using SrpEngine::WebGL::GameObjects;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::PrefabPools;
using SrpEngine::WebGL::WebGLAssetBundleManifest;
using SrpEngine::WebGL::WebGLBundleCache;

constexpr int kTemplates = 100;
constexpr int kCachedEach = 64;
constexpr int kChurnPerStep = 4;
constexpr double kFrame = 0.1;
constexpr const char* kBundle = "actors/bench_instances";

// A small actor: a root with an animator and a renderer, a body and three bones.
constexpr const char* kTemplate = R"({"objects": [
  {"name": "Root", "components": [{"type": "Animator"}, {"type": "MeshRenderer"}]},
  {"name": "Body", "parent": 0, "components": [{"type": "SkinnedMeshRenderer"}]},
  {"name": "Spine", "parent": 1}, {"name": "Hand", "parent": 2}, {"name": "Head", "parent": 2}]})";

std::string TemplateName(int i) { return "t" + std::to_string(i) + ".prefab"; }

struct World {
  Runtime::FakeClock clock{kFrame};
  Runtime::Engine engine{clock};
  std::vector<Runtime::Ref<Runtime::GameObject>> templates;
  std::uint64_t serial = 1;

  World() {
    Runtime::Debug::SetStderrEnabled(false);
    SrpEngine::WebGL::RegisterAssetSettingsTypes();
    SrpEngine::WebGL::WebGLMemory::memoryCapacity = SrpEngine::WebGL::WebGLMemory::MemoryCapacity::Big;
    WebGLBundleCache::Initialize();
    Runtime::BundleFile::Contents contents;
    contents.bundleName = kBundle;
    for (int i = 0; i < kTemplates; ++i) {
      Runtime::BundleFile::Entry entry;
      entry.name = TemplateName(i);
      entry.tag = "GameObject";
      entry.meta = kTemplate;
      contents.entries.push_back(entry);
    }
    Runtime::AssetBundle* bundle = Runtime::AssetBundle::LoadFromMemory(Runtime::BundleFile::Encode(contents));
    WebGLBundleCache::CacheAssetBundle(kBundle, bundle);
    WebGLBundleCache::GetAssetBundle(kBundle);  // kept open by the bench
    WebGLAssetBundleManifest::Clear();
    WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(std::string(kBundle) + " 0123456789abcdef 100 " +
                                                     std::to_string(kTemplates + 1) + "\n");
    PrefabPools::Instance().Initialize();
    GameObjects::Initialize();
    NextFrame();
  }
  void NextFrame() {
    clock.AdvanceRealTime(kFrame);
    SrpEngine::Modules::SRPTime::Update();
  }
  // Made at WxSync: from the cache or from a loaded template, inside the call.
  std::uint64_t Take(int index) {
    const std::uint64_t id = serial++;
    GameObjects::Create(id, kBundle, TemplateName(index), true, nullptr, LoadPriority::WxSync,
                        [](std::uint64_t, Runtime::GameObject*, const std::any&) {});
    return id;
  }
  void Step() {
    NextFrame();
    GameObjects::Update();
    PrefabPools::Instance().Update();
  }
};

World& TheWorld() {
  static World* const world = new World();
  return *world;
}

// The factory with every template loaded and 64 instances of each cached.
struct FactoryBed {
  FactoryBed() {
    World& w = TheWorld();
    std::vector<std::uint64_t> live;
    for (int round = 0; round < 3 && GameObjects::LiveCount() < kTemplates; ++round) {
      for (int i = 0; i < kTemplates; ++i) w.Take(i);  // loads the templates
      for (int i = 0; i < 10; ++i) w.Step();
    }
    for (int each = 1; each < kCachedEach; ++each)
      for (int i = 0; i < kTemplates; ++i) w.Take(i);
    for (std::uint64_t id = 1; id < w.serial; ++id) GameObjects::Release(id);
    for (int i = 0; i < 200; ++i) Step();  // settle: spare records and nodes
  }
  void Step() {
    World& w = TheWorld();
    for (int i = 0; i < kChurnPerStep; ++i) taken[static_cast<std::size_t>(i)] = w.Take(Next(rng) % kTemplates);
    w.Step();
    for (std::uint64_t id : taken) GameObjects::Release(id);
  }
  std::array<std::uint64_t, kChurnPerStep> taken{};
  std::uint32_t rng = 2463534242u;
};

FactoryBed& Factory() {
  static FactoryBed* const bed = new FactoryBed();
  return *bed;
}

// The same cache the obvious way: per template a vector of cached instances
// with the time each went in, and a sweep over all of them every step.
struct NaiveBed {
  struct Cached {
    Runtime::GameObject* go;
    float intoPoolTime;
  };
  NaiveBed() {
    for (int i = 0; i < kTemplates; ++i) {
      auto* t = Runtime::AssetBundle::FindOpen(kBundle)->LoadAsset<Runtime::GameObject>(TemplateName(i));
      root = root ? root : Runtime::GameObject::Create("NaiveRoot");
      for (int k = 0; k < kCachedEach; ++k) {
        Runtime::GameObject* go = Runtime::Instantiate(t, root->transform());
        cache[static_cast<std::size_t>(i)].push_back({go, 0.0f});
      }
    }
    root->SetActive(false);
  }
  void Step() {
    TheWorld().NextFrame();
    const float now = SrpEngine::Modules::SRPTime::GetFrameTime();
    std::array<std::pair<int, Runtime::GameObject*>, kChurnPerStep> out{};
    for (auto& o : out) {
      const int i = static_cast<int>(Next(rng) % kTemplates);
      auto& list = cache[static_cast<std::size_t>(i)];
      o = {i, list.front().go};
      list.erase(list.begin());  // oldest first
      o.second->transform()->SetParent(nullptr, false);
    }
    int kept = 0;
    for (auto& list : cache)
      for (const Cached& c : list) kept += (c.intoPoolTime + 1200.0f - now) / 1200.0f > 0.0f ? 1 : 0;
    benchmark::DoNotOptimize(kept);
    for (auto& [i, go] : out) {
      go->transform()->SetParent(root->transform(), false);
      cache[static_cast<std::size_t>(i)].push_back({go, now});
    }
  }
  Runtime::GameObject* root = nullptr;
  std::array<std::vector<Cached>, kTemplates> cache;
  std::uint32_t rng = 2463534242u;
};

void BM_FactoryStep(benchmark::State& state) {
  FactoryBed& bed = Factory();
  const long before = Bench::Allocations();
  long steps = 0;
  for (auto _ : state) {
    bed.Step();
    ++steps;
  }
  state.counters["allocs_per_step"] = steps ? double(Bench::Allocations() - before) / double(steps) : 0.0;
  state.counters["cached"] = GameObjects::goCountInPool;
}
BENCHMARK(BM_FactoryStep)->Unit(benchmark::kMicrosecond);

void BM_NaiveStep(benchmark::State& state) {
  static NaiveBed* const bed = new NaiveBed();
  for (auto _ : state) bed->Step();
}
BENCHMARK(BM_NaiveStep)->Unit(benchmark::kMicrosecond);

void BM_ReuseFromCache(benchmark::State& state) {
  Factory();
  World& w = TheWorld();
  std::uint64_t id = w.Take(7);
  for (auto _ : state) {
    GameObjects::Release(id);
    id = w.Take(7);
  }
  GameObjects::Release(id);
}
BENCHMARK(BM_ReuseFromCache)->Unit(benchmark::kMicrosecond);

void BM_FreshInstantiate(benchmark::State& state) {
  Factory();
  auto* t = Runtime::AssetBundle::FindOpen(kBundle)->LoadAsset<Runtime::GameObject>(TemplateName(7));
  for (auto _ : state) {
    Runtime::GameObject* go = Runtime::Instantiate(t);
    Runtime::Object::DestroyImmediate(go);
  }
}
BENCHMARK(BM_FreshInstantiate)->Unit(benchmark::kMicrosecond);

int Check() {
  FactoryBed& bed = Factory();
  const long before = Bench::Allocations();
  for (int i = 0; i < 2000; ++i) bed.Step();
  const long used = Bench::Allocations() - before;
  std::printf("%ld allocations in 2000 steady factory steps over %d cached instances\n", used,
              GameObjects::goCountInPool);
  return used == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
