// One step of the generic asset pool with 1,000, 10,000 and 100,000 asset
// records under steady churn, against a naive pool that scans every record
// each step. The churn: 8 requests at random priorities and 8 releases per
// step among the 1,000 assets in play, which age out, are unloaded by the
// sweep and are loaded again; every other record is held by a long-term
// user, so the record count stays put and the sweeps keep walking it. The
// pool's step must cost the same at every size and allocate nothing once
// steady. BM_PoolStepUniform spreads the requests over every record instead,
// which shows the cost of cache misses in the maps rather than of the pool.
//
// `--check` runs steady steps at every size and fails when one allocates;
// `--check-flat` also times each size in a process of its own and fails when
// the slowest costs more than 1.5 times the fastest (meaningful in an
// optimised build without sanitizers, on a quiet machine).
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "assets/download/webgl_asset_bundle_manifest.h"
#include "assets/pools/webgl_asset_pools.h"
#include "assets/download/webgl_bundle_cache.h"
#include "core/srp_time.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/text_asset.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"


namespace {

using Bench::Next;
using SrpEngine::WebGL::LoadPriority;
using SrpEngine::WebGL::WebGLAssetBundleManifest;
using SrpEngine::WebGL::WebGLAssetPools;
using SrpEngine::WebGL::WebGLBundleCache;

constexpr int kAssetsPerBundle = 10;
constexpr int kRequestsPerStep = 8;
constexpr int kInPlay = 1000;
constexpr double kFrame = 0.1;

// One clock and engine for the process: the pools read the frame time through it.
struct World {
  Runtime::FakeClock clock{kFrame};
  Runtime::Engine engine{clock};
  World() {
    Runtime::Debug::SetStderrEnabled(false);
    WebGLBundleCache::Initialize();
    // Past the start, as in a running game: a record loaded at time 0 never
    // counts as idle, and then the bundles of the held records would never
    // come due in a process that times one size.
    NextFrame();
  }
  void NextFrame() {
    clock.AdvanceRealTime(kFrame);
    SrpEngine::Modules::SRPTime::Update();
  }
};
World& TheWorld() {
  static World* const world = new World();
  return *world;
}

// N text assets in N / 10 open bundles, every asset also held by an outside
// holder, so that unloading a record keeps the object and loading it again
// makes none (the pool's own figures are what is measured).
struct Assets {
  explicit Assets(int n) {
    TheWorld();
    const int bundles = n / kAssetsPerBundle;
    std::string manifest;
    for (int b = 0; b < bundles; ++b) {
      // Names of one length at every size, as long as real ones (no short-string storage).
      char name[48];
      std::snprintf(name, sizeof name, "scene/res/n%06d/bundle%06d", n, b);
      Runtime::BundleFile::Contents contents;
      contents.bundleName = name;
      for (int a = 0; a < kAssetsPerBundle; ++a) {
        Runtime::BundleFile::Entry entry;
        entry.name = "asset" + std::to_string(a) + ".txt";
        entry.tag = "TextAsset";
        entry.data = {'x'};
        contents.entries.push_back(entry);
        bundleNames.emplace_back(name);
        assetNames.push_back(entry.name);
      }
      const auto bytes = Runtime::BundleFile::Encode(contents);
      Runtime::AssetBundle* bundle = Runtime::AssetBundle::LoadFromMemory(bytes);
      WebGLBundleCache::CacheAssetBundle(name, bundle);
      WebGLBundleCache::GetAssetBundle(name);  // kept open by the bench
      for (Runtime::Object* object : bundle->LoadAllAssets()) {
        Runtime::Resources::Hold(object);
        objects.push_back(object);
      }
      // One more than it holds: never complete, so never dropped early.
      manifest += std::string(name) + " 0123456789abcdef 100 " + std::to_string(kAssetsPerBundle + 1) + "\n";
    }
    WebGLAssetBundleManifest::Clear();
    WebGLAssetBundleManifest::AnaylzyeAssetBundleTxt(manifest);
  }
  ~Assets() {
    for (Runtime::Object* object : objects) Runtime::Resources::Unhold(object);
  }
  int size() const { return static_cast<int>(assetNames.size()); }
  std::vector<std::string> bundleNames;  // per asset
  std::vector<std::string> assetNames;
  std::vector<Runtime::Object*> objects;
};

// The pool under test, loaded with every asset once, then churned.
struct PoolBed {
  PoolBed(const Assets& a, bool uniform)
      : assets(a), inPlay(uniform ? a.size() : std::min(kInPlay, a.size())) {
    WebGLAssetPools::Setting setting;
    setting.lifeTimes = {1, 1, 1, 1};  // released assets age out at once
    pool.Initialize(Runtime::TextAsset::StaticType(), setting);
    held.reserve(1 << 20);
    for (int i = 0; i < assets.size(); ++i) {
      pool.LoadAsset(
          serial++, assets.bundleNames[i], assets.assetNames[i], LoadPriority::Sync, false,
          [](std::uint64_t, const std::string&, const std::string&, Runtime::Object*, const std::any&) {});
      if (i < inPlay) pool.ReleaseAsset(assets.bundleNames[i], assets.assetNames[i]);
    }
  }

  void Step() {
    TheWorld().NextFrame();
    WebGLAssetPools::ClearInEveryFrame();
    for (int i = 0; i < kRequestsPerStep; ++i) {
      const int index = static_cast<int>(Next(rng) % static_cast<std::uint32_t>(inPlay));
      const auto priority = static_cast<LoadPriority>(Next(rng) % 12);
      pool.LoadAsset(serial++, assets.bundleNames[index], assets.assetNames[index], priority, false,
                     [this, index](std::uint64_t, const std::string&, const std::string&,
                                   Runtime::Object* asset, const std::any&) {
                       if (asset) held.push_back(index);
                     });
      if (!held.empty()) {
        const std::size_t at = Next(rng) % held.size();
        pool.ReleaseAsset(assets.bundleNames[held[at]], assets.assetNames[held[at]]);
        held[at] = held.back();
        held.pop_back();
      }
    }
    pool.Update();
  }

  const Assets& assets;
  const int inPlay;  // requests go to assets 0..inPlay-1; the rest stay held
  WebGLAssetPools pool;
  std::vector<int> held;
  std::uint64_t serial = 1;
  std::uint32_t rng = 2463534242u;
};

// The same contract done the obvious way: records in a map, and every step
// looks at every record to find the ones whose life ran out.
struct NaiveBed {
  struct Record {
    Runtime::Object* asset = nullptr;
    int refCount = 0;
    float lastReleaseTime = 0;
  };
  explicit NaiveBed(const Assets& a) : assets(a), inPlay(std::min(kInPlay, a.size())) {
    for (int i = 0; i < assets.size(); ++i)
      keys.push_back(assets.bundleNames[i] + ":" + assets.assetNames[i]);
    for (int i = 0; i < assets.size(); ++i) {
      Request(i);
      if (i < inPlay) Release(i);
    }
    held.reserve(1 << 20);
  }
  ~NaiveBed() {
    for (auto& [key, r] : records)
      if (r.asset) Runtime::Resources::Unhold(r.asset);
  }
  float Now() const { return SrpEngine::Modules::SRPTime::GetFrameTime(); }
  void Request(int index) {
    Record& r = records[keys[index]];
    if (!r.asset) {
      Runtime::AssetBundle* bundle = WebGLBundleCache::PeekAssetBundle(assets.bundleNames[index]);
      r.asset = bundle->LoadAsset(assets.assetNames[index], Runtime::TextAsset::StaticType());
      Runtime::Resources::Hold(r.asset);
    }
    ++r.refCount;
    r.lastReleaseTime = 0;
  }
  void Release(int index) {
    Record& r = records[keys[index]];
    if (r.refCount > 0) --r.refCount;
    r.lastReleaseTime = Now();
  }
  void Step() {
    TheWorld().NextFrame();
    for (int i = 0; i < kRequestsPerStep; ++i) {
      const int index = static_cast<int>(Next(rng) % static_cast<std::uint32_t>(inPlay));
      Request(index);
      held.push_back(index);
      const std::size_t at = Next(rng) % held.size();
      Release(held[at]);
      held[at] = held.back();
      held.pop_back();
    }
    const float now = Now();
    for (auto& [key, r] : records) {
      if (r.asset && r.refCount == 0 && r.lastReleaseTime > 0 && now - r.lastReleaseTime >= 1.0f) {
        Runtime::Resources::Unhold(r.asset);
        r.asset = nullptr;
      }
    }
  }

  const Assets& assets;
  const int inPlay;
  std::vector<std::string> keys;
  std::unordered_map<std::string, Record> records;
  std::vector<int> held;
  std::uint32_t rng = 2463534242u;
};

struct Bed {
  explicit Bed(int n) : assets(n) {}
  Assets assets;
  std::unique_ptr<PoolBed> pool;
  std::unique_ptr<PoolBed> uniform;
  std::unique_ptr<NaiveBed> naive;
};

// One bed at a time, so that each size runs in a process holding only its
// own records and objects (the engine's registries grow with every object).
Bed& BedOf(int n) {
  static std::unique_ptr<Bed> bed;
  if (!bed || bed->assets.size() != n) {
    bed.reset();
    WebGLBundleCache::OnGameStop();  // unloads the previous bed's bundles and objects
    WebGLBundleCache::Initialize();
    bed = std::make_unique<Bed>(n);
  }
  return *bed;
}

PoolBed& Pool(int n, bool uniform = false) {
  Bed& bed = BedOf(n);
  std::unique_ptr<PoolBed>& pool = uniform ? bed.uniform : bed.pool;
  if (!pool) {
    pool = std::make_unique<PoolBed>(bed.assets, uniform);
    for (int i = 0; i < 5000; ++i) pool->Step();  // settle: spare records, map nodes, list capacities
  }
  return *pool;
}

void BM_PoolStep(benchmark::State& state) {
  PoolBed& bed = Pool(static_cast<int>(state.range(0)));
  const long before = Bench::Allocations();
  long steps = 0;
  for (auto _ : state) {
    bed.Step();
    ++steps;
  }
  state.counters["allocs_per_step"] = steps ? double(Bench::Allocations() - before) / double(steps) : 0.0;
  state.counters["records"] = bed.pool.SweptAssetCount();
}
BENCHMARK(BM_PoolStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PoolStepUniform(benchmark::State& state) {
  PoolBed& bed = Pool(static_cast<int>(state.range(0)), true);
  for (auto _ : state) bed.Step();
}
BENCHMARK(BM_PoolStepUniform)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_NaivePoolStep(benchmark::State& state) {
  Bed& bed = BedOf(static_cast<int>(state.range(0)));
  if (!bed.naive) bed.naive = std::make_unique<NaiveBed>(bed.assets);
  for (auto _ : state) bed.naive->Step();
}
BENCHMARK(BM_NaivePoolStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Seconds per step: the best of several batches.
double TimeSteps(PoolBed& bed, int steps) {
  double best = 1e9;
  for (int batch = 0; batch < 7; ++batch) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) bed.Step();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps);
  }
  return best;
}

// One size: allocations over 2000 steady steps, then the step cost.
int Measure(int n, long& used, double& perStep) {
  PoolBed& bed = Pool(n);
  const long before = Bench::Allocations();
  for (int i = 0; i < 2000; ++i) bed.Step();
  used = Bench::Allocations() - before;
  perStep = TimeSteps(bed, 4000);
  std::printf("%6d records: %ld allocations in 2000 steady steps, %.2f us per step\n", n, used,
              perStep * 1e6);
  std::fflush(stdout);
  return used == 0 ? 0 : 1;
}

// Every size in this process; with `flat`, each size is timed again in a
// process of its own (a fresh heap, as in a game that holds that many), and
// the slowest may cost at most 1.5 times the fastest.
int Check(const char* self, bool flat) {
  int failures = 0;
  const int sizes[] = {1000, 10000, 100000};
  for (const int n : sizes) {
    long used = 0;
    double perStep = 0;
    failures += Measure(n, used, perStep);
  }
  if (!flat) return failures == 0 ? 0 : 1;
  double fastest = 1e9, slowest = 0;
  for (const int n : sizes) {
    const std::string command = std::string(self) + " --measure " + std::to_string(n);
    FILE* child = ::popen(command.c_str(), "r");
    double us = 0;
    long used = -1;
    int records = 0;
    if (!child || std::fscanf(child, "%d records: %ld allocations in 2000 steady steps, %lf us", &records,
                              &used, &us) != 3) {
      std::printf("%d records: measuring failed\n", n);
      ++failures;
    }
    if (child) ::pclose(child);
    std::printf("alone, %6d records: %.2f us per step\n", n, us);
    fastest = std::min(fastest, us);
    slowest = std::max(slowest, us);
  }
  const double ratio = slowest / fastest;
  std::printf("largest / smallest step cost: %.2f\n", ratio);
  if (ratio > 1.5) ++failures;
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") return Check(argv[0], false);
  if (argc > 1 && std::string_view(argv[1]) == "--check-flat") return Check(argv[0], true);
  if (argc > 2 && std::string_view(argv[1]) == "--measure") {
    long used = 0;
    double perStep = 0;
    return Measure(std::atoi(argv[2]), used, perStep);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
