// The actor pool against plain bookkeeping doing the same work.
//
// BM_ActorPoolChurn: 10,000 requests over the 16 priorities, their templates
// answered inside the start, assembled from the instance cache of 16
// templates, then released back to it; against BM_PlainPoolChurn, the same
// bookkeeping on a std::map of std::list of fresh records, with the same
// instance moves.
//
// BM_ReuseCachedActor: a cached 30-renderer actor taken out of the cache and
// given back, against BM_InstantiateActor, a fresh copy made and destroyed.
//
// `--check` runs steady churn cycles and pool steps and fails when one allocates.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "actors/pool/actor_object_pool.h"
#include "actors/render/actor_render.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "core/device/system_infos.h"
#include "core/object_pools.h"
#include "runtime/log.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace SrpEngine::WebGL;

constexpr int kTemplates = 16;
constexpr int kRequests = 10000;
const std::string kBundle = "actors/bench";

// A clock fixed at 0, so ages measured with it never grow and timed expiry stays out of the
// measurement.
float Zero() { return 0.0f; }

// Hands out its templates inside the call; counts nothing it need not.
class InCallTemplates final : public IActorTemplateSource, public IActorPartDataSource,
                              public IActorRenderAttachSource {
 public:
  // Keyed by asset name alone; the bundle name is only passed back in the answer.
  std::unordered_map<std::string, Runtime::GameObject*> templates;
  void LoadPrefab(std::uint64_t serial, const std::string& bundle, const std::string& asset, LoadPriority, bool,
                  const LoadAssetCallback& callback, std::any userData) override {
    auto it = templates.find(asset);
    // The callback runs before LoadPrefab returns, and an unknown asset is answered with null
    // instead of being dropped.
    callback(serial, bundle, asset, it == templates.end() ? nullptr : it->second, userData);
  }
  void ReleasePrefab(const std::string&, const std::string&) override {}
  void CancleLoadPrefab(std::uint64_t) override {}
  void LoadActorPartDataAsset(std::uint64_t serial, const std::string& bundle, const std::string& asset,
                              LoadPriority, bool, const LoadAssetCallback& callback, std::any userData) override {
    // Answers with null data, so no part data is involved in the benchmark.
    callback(serial, bundle, asset, nullptr, userData);
  }
  void ReleaseActorPartDataAsset(const std::string&, const std::string&) override {}
  void CancleLoadActorPartDataAsset(std::uint64_t) override {}
  void RegisterRenderAttach(const RenderAttach*) override {}
  void UnRegisterRenderAttach(const RenderAttach*) override {}
  void LoadRenderAttach(std::uint64_t serial, bool, bool, std::uint8_t, std::int32_t,
                        const std::vector<Runtime::Renderer*>*, bool, LoadPriority,
                        const LoadRenderAttachCallback& callback, std::any userData) override {
    // Reports success without touching a renderer, which leaves attachment work out of the
    // timings.
    callback(serial, true, userData);
  }
  void CancelRenderAttach(std::uint64_t) override {}
  void ReleaseRenderAttach(std::uint64_t) override {}
  bool TryApplyLoadedActorRenderAttach(const std::vector<Runtime::Renderer*>&, std::int32_t, std::uint64_t,
                                       std::uint8_t, Runtime::Transform*) override {
    return true;
  }
};

struct World {
  // The pool singleton receives a pointer to this member, so the World has to live as long as the
  // pool is used.
  InCallTemplates sources;
  std::vector<std::string> names;
  Runtime::GameObject* root = nullptr;
  Runtime::GameObject* scene = nullptr;
  Runtime::GameObject* big = nullptr;  // the 30-renderer actor
  int answered = 0;

  World() {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    SrpEngine::SystemInfos::s_isAssetBundle = false;
    for (int i = 0; i < kTemplates; ++i) {
      // Names run from t0.prefab to t15.prefab and are indexed by i % kTemplates in both churn
      // cycles.
      names.push_back("t" + std::to_string(i) + ".prefab");
      Runtime::GameObject* t = Runtime::GameObject::CreateDetached(names.back());
      t->AddComponent<ActorRender>();
      Runtime::GameObject::CreateDetached("Body")->transform()->SetParent(t->transform(), false);
      sources.templates[names.back()] = t;
    }
    big = Runtime::GameObject::CreateDetached("big.prefab");
    auto* render = big->AddComponent<ActorRender>();
    for (int i = 0; i < 30; ++i) {
      Runtime::GameObject* part = Runtime::GameObject::CreateDetached("Part" + std::to_string(i));
      part->transform()->SetParent(big->transform(), false);
      render->renderAttach.renderers.emplace_back(part->AddComponent<Runtime::SkinnedMeshRenderer>());
    }
    sources.templates["big.prefab"] = big;
    // PlainCycle parks its idle instances under the same root that the pool is given, so the
    // baseline moves them between these two parents.
    root = Runtime::GameObject::Create("ActorPool");
    root->SetActive(false);
    scene = Runtime::GameObject::Create("Scene");
    ActorObjectPool& pool = ActorObjectPool::Instance();
    pool.SetSources(&sources, &sources, &sources);
    pool.SetFrameTime(&Zero);
    pool.Initialize(root->transform());
    // The loading and cache limits equal the largest request count, because a cycle queues all its
    // requests before a single Update and then releases them all.
    pool.SetMaxTotalLoadingCount(kRequests);
    pool.SetMaxLowPriorityLoadingCount(kRequests);
    pool.SetMaxGoCacheCount(kRequests);
    // With the clock held at 0, a life time of 1e9 is never reached.
    pool.SetMaxGoCacheTime(1e9f);
    pool.SetMaxPrefabCacheTime(1e9f);
    // Room for 20,000 spare records of each type, twice what one full cycle requests.
    SrpEngine::ObjectPools::SetMaxPoolItemCount<ActorObjectPool::LoadActorObjectItem>(kRequests * 2);
    SrpEngine::ObjectPools::SetMaxPoolItemCount<ActorObjectPool::ActorObjectItem>(kRequests * 2);
    SrpEngine::ObjectPools::SetMaxPoolItemCount<ActorObjectPool::PrefabItem>(kRequests * 2);
    SrpEngine::ObjectPools::SetMaxPoolItemCount<ActorObjectPool::GoItem>(kRequests * 2);
  }
};

// Built on first use, shared by all benchmarks and the check, and never deleted, since the pool
// singleton keeps pointing into it.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

// One churn cycle: queue, one step that starts and assembles everything,
// release everything back to the cache.
void PoolCycle(World& w, int requests) {
  ActorObjectPool& pool = ActorObjectPool::Instance();
  LoadActorObjectCallback callback = [&w](std::uint64_t, bool ok, Runtime::GameObject*, const std::any&) {
    w.answered += ok ? 1 : 0;
  };
  // Template and priority both follow i % 16, so each template always comes with the same
  // priority: i = 17 gives serial 18, template t1 and priority 1. A full cycle asks for each
  // template 10,000 / 16 = 625 times.
  for (int i = 0; i < requests; ++i) {
    pool.LoadCommonActorObject(static_cast<std::uint64_t>(i + 1), kBundle, w.names[i % kTemplates], true, false,
                               false, w.scene->transform(), static_cast<LoadPriority>(i % 16), callback, {});
  }
  pool.Update();
  // Serial ids start at 1 again in every cycle, so each one must be released here before the next
  // cycle reuses it.
  for (int i = 0; i < requests; ++i) pool.ReleaseActorObject(static_cast<std::uint64_t>(i + 1));
}

void BM_ActorPoolChurn(benchmark::State& state) {
  World& w = TheWorld();
  PoolCycle(w, kRequests);  // fills the cache
  for (auto _ : state) PoolCycle(w, kRequests);
  // Lets the report show requests per second rather than cycles.
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ActorPoolChurn)->Unit(benchmark::kMillisecond);

// The same work kept plainly: fresh records in a std::map of std::list by
// priority, a map of actors, per-template lists of cached instances.
struct PlainRecord {
  std::uint64_t serial;
  int templateIndex;
  Runtime::Transform* parent;
  LoadActorObjectCallback callback;
};
struct PlainPool {
  // std::greater puts the highest number first, so priority 15 is served before 14; within one
  // priority the order is first in, first out.
  std::map<int, std::list<PlainRecord*>, std::greater<>> waiting;
  std::unordered_map<std::uint64_t, PlainRecord*> pending;
  // The int is the template index, which tells the release step which cached list the instance
  // belongs to.
  std::unordered_map<std::uint64_t, std::pair<Runtime::GameObject*, int>> actors;
  std::array<std::list<Runtime::GameObject*>, kTemplates> cached;
};

void PlainCycle(World& w, PlainPool& p, int requests) {
  LoadActorObjectCallback callback = [&w](std::uint64_t, bool ok, Runtime::GameObject*, const std::any&) {
    w.answered += ok ? 1 : 0;
  };
  for (int i = 0; i < requests; ++i) {
    // Each request allocates a record here and frees it after its callback; that heap traffic is
    // part of what the baseline measures.
    auto* r = new PlainRecord{static_cast<std::uint64_t>(i + 1), i % kTemplates, w.scene->transform(), callback};
    p.waiting[i % 16].push_back(r);
    p.pending[r->serial] = r;
  }
  // Drained lists stay in the map as empty entries, so later cycles add no new keys.
  for (auto& [priority, list] : p.waiting) {
    while (!list.empty()) {
      PlainRecord* r = list.front();
      list.pop_front();
      p.pending.erase(r->serial);
      auto& cache = p.cached[r->templateIndex];
      Runtime::GameObject* go = nullptr;
      // Empty only until enough instances exist: a first cycle of 10,000 makes 625 copies of each
      // template, and later ones take them from the cache.
      if (!cache.empty()) {
        go = cache.front();
        cache.pop_front();
      } else {
        go = Runtime::Instantiate(w.sources.templates[w.names[r->templateIndex]], r->parent, false);
      }
      go->transform()->SetParent(r->parent, false);
      p.actors[r->serial] = {go, r->templateIndex};
      r->callback(r->serial, true, go, {});
      delete r;
    }
  }
  for (int i = 0; i < requests; ++i) {
    // The lookup is used unchecked because the loop above has drained every list, so serials 1 to
    // requests all have an actor.
    auto it = p.actors.find(static_cast<std::uint64_t>(i + 1));
    it->second.first->transform()->SetParent(w.root->transform(), false);
    p.cached[it->second.second].push_back(it->second.first);
    p.actors.erase(it);
  }
}

void BM_PlainPoolChurn(benchmark::State& state) {
  World& w = TheWorld();
  // Static because the benchmark library may call this function several times while it settles on
  // an iteration count; the cached instances survive between calls.
  static PlainPool plain;
  PlainCycle(w, plain, kRequests);
  for (auto _ : state) PlainCycle(w, plain, kRequests);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_PlainPoolChurn)->Unit(benchmark::kMillisecond);

// Serial 900000 lies far above the churn's highest, 10,000, so the two never collide. The request
// passes no callback and is released within the same call, so the id is free for the next one.
void ReuseOnce(World& w) {
  ActorObjectPool& pool = ActorObjectPool::Instance();
  pool.LoadCommonActorObject(900000, kBundle, "big.prefab", true, true, false, w.scene->transform(),
                             LoadPriority::WxSync, nullptr, {});
  pool.Update();
  pool.ReleaseActorObject(900000);
}

void BM_ReuseCachedActor(benchmark::State& state) {
  World& w = TheWorld();
  // One untimed pass, so that the timed loop starts with the actor already cached.
  ReuseOnce(w);
  for (auto _ : state) ReuseOnce(w);
}
BENCHMARK(BM_ReuseCachedActor);

void BM_InstantiateActor(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    Runtime::GameObject* go = Runtime::Instantiate(w.big, w.scene->transform(), false);
    benchmark::DoNotOptimize(go);
    // Destroying inside the loop keeps copies from piling up and counts the teardown in the time,
    // matching the release in ReuseOnce.
    Runtime::Object::DestroyImmediate(go);
  }
}
BENCHMARK(BM_InstantiateActor);

int Check() {
  World& w = TheWorld();
  // 200 requests are 12 * 16 + 8, so templates t0 to t7 are asked for 13 times and t8 to t15 12
  // times.
  constexpr int kCheckRequests = 200;
  // Warm-up: the same cycle until every list, map and spare record has grown.
  for (int i = 0; i < 3; ++i) {
    PoolCycle(w, kCheckRequests);
    ActorObjectPool::Instance().Update();
    ReuseOnce(w);
  }
  long worst = 0;
  for (int i = 0; i < 50; ++i) {
    const long before = Bench::Allocations();
    PoolCycle(w, kCheckRequests);
    ActorObjectPool::Instance().Update();
    ReuseOnce(w);
    // Keeps the maximum rather than a sum, so the figure printed is that of the single worst round
    // out of 50.
    worst = std::max(worst, Bench::Allocations() - before);
  }
  std::printf("actor pool: %ld allocations in the worst steady churn cycle\n", worst);
  return worst == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
