// The mover's frame against the plain path doing the same walks.
//
// BM_MoverFrameCached: 1,000 movers walk back and forth on a 256 x 256 logic
// grid, nine cells in ten flat, over 196 walkable boxes; flat cells take
// their ground height from the per-cell cache. BM_MoverFrameUncached: the
// same walks with a grid that calls every cell a hill, so every ground
// query casts a ray (the plain path). Ray casts per frame are a counter.
//
// `--check` runs steady frames and fails when one allocates.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "actors/motion/moveable_object.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"

namespace {

constexpr int kMap = 256;
constexpr int kMovers = 1000;
constexpr int kTiles = 14;  // 14 x 14 boxes cover the map
// Two round trips of the longest walk (about 350 units at 0.2 a frame):
// every cell a mover passes is cached by then.
constexpr int kWarmUpFrames = 7200;

struct Grid final : IGridFindWay {
  std::vector<unsigned char> types = std::vector<unsigned char>(kMap * kMap, 1);
  bool allHills = false;
  bool IsHill(int x, int y) const override {
    if (x < 0 || y < 0 || x >= kMap || y >= kMap) return false;
    if (allHills) return true;
    const int t = types[static_cast<std::size_t>(y) * kMap + x];
    return t != 1 && t != 5;
  }
};

// One mover's two end points.
struct Walk {
  MoveableObject* mover = nullptr;
  Runtime::Vector3 a{0.0f}, b{0.0f};
};

struct World {
  Runtime::FakeClock clock{1.0 / 30.0};
  std::unique_ptr<Runtime::Engine> engine;
  Grid grid;
  std::vector<Walk> walks;

  explicit World(bool cached) {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    Runtime::LayerMask::SetLayerName(8, "Walkable");
    engine = std::make_unique<Runtime::Engine>(clock);
    std::uint32_t seed = 7;
    auto next = [&seed] { return Bench::Next(seed); };
    for (auto& t : grid.types) t = next() % 10 == 0 ? 0 : 1;
    grid.allHills = !cached;
    const float tile = static_cast<float>(kMap) / kTiles;
    for (int i = 0; i < kTiles; ++i) {
      for (int j = 0; j < kTiles; ++j) {
        Runtime::GameObject* go = Runtime::GameObject::Create("ground");
        go->SetLayer(8);
        const float top = static_cast<float>((i + j) % 3) * 0.25f;
        go->transform()->SetPosition({(i + 0.5f) * tile, top - 0.5f, (j + 0.5f) * tile});
        auto* box = go->AddComponent<Runtime::BoxCollider>();
        box->size = {tile, 1.0f, tile};
        box->SyncTransform();
      }
    }
    MoveableObject::SetLogicMap(0, 0, 1, 1, kMap, kMap);
    MoveableObject::SetGridFindWay(&grid);
    walks.reserve(kMovers);
    for (int i = 0; i < kMovers; ++i) {
      Runtime::GameObject* go = Runtime::GameObject::Create("mover");
      Walk& w = walks.emplace_back();
      w.mover = go->AddComponent<MoveableObject>();
      w.a = Runtime::Vector3(4.0f + static_cast<float>(next() % 248), 0, 4.0f + static_cast<float>(next() % 248));
      w.b = Runtime::Vector3(4.0f + static_cast<float>(next() % 248), 0, 4.0f + static_cast<float>(next() % 248));
      w.mover->SetPosition(w.a);
      // Back and forth for as long as it runs; the capture fits the
      // callback's own storage, so turning round does not allocate.
      Walk* walk = &w;
      w.mover->SetMoveCallback([walk](int arrived) {
        if (arrived != 1) return;
        const Runtime::Vector3 p = walk->mover->transform()->position();
        const float dx = p.x - walk->a.x, dz = p.z - walk->a.z;
        walk->mover->MoveTo(dx * dx + dz * dz < 0.01f ? walk->b : walk->a, 6.0f);
      });
      w.mover->MoveTo(w.b, 6.0f);
    }
  }
  ~World() {
    MoveableObject::SetGridFindWay(nullptr);
    engine.reset();
  }
};

void Run(benchmark::State& state, bool cached) {
  World world(cached);
  for (int i = 0; i < 60; ++i) world.engine->RunFrame();  // warm the cache
  const std::uint64_t before = Runtime::Physics::rayCastCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    world.engine->RunFrame();
    ++frames;
  }
  state.counters["rays/frame"] =
      static_cast<double>(Runtime::Physics::rayCastCount() - before) / static_cast<double>(frames ? frames : 1);
}

void BM_MoverFrameCached(benchmark::State& state) { Run(state, true); }
void BM_MoverFrameUncached(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_MoverFrameCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoverFrameUncached)->Unit(benchmark::kMicrosecond);

int Check() {
  World world(true);
  const long allocations = Bench::SteadyAllocations(kWarmUpFrames, 300, [&] { world.engine->RunFrame(); });
  std::printf("mover: %ld allocations in 300 steady frames of %d movers\n", allocations, kMovers);
  return allocations == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
