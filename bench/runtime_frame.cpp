// Frame cost of the runtime with 10,000 updating components, against a plain
// loop that calls the same callbacks, and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/counting_allocator.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"


namespace {

using namespace Runtime;

class Spinner : public MonoBehaviour {
  RUNTIME_OBJECT(Spinner, MonoBehaviour)
 public:
  float angle = 0;
  void Update() override { angle += Time::deltaTime(); }
  void LateUpdate() override { angle *= 0.999f; }
};

constexpr int kComponents = 10000;

void BM_RuntimeFrame(benchmark::State& state) {
  FakeClock clock(1.0 / 60.0);
  Engine engine(clock);
  for (int i = 0; i < kComponents; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
  engine.RunFrames(3);  // settle: starts, list growth
  long before = Bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    engine.RunFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? double(Bench::Allocations() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);

// The same callbacks through a plain vector of objects.
void BM_PlainLoop(benchmark::State& state) {
  struct Plain {
    virtual ~Plain() = default;
    virtual void Update(float dt) { angle += dt; }
    virtual void LateUpdate() { angle *= 0.999f; }
    float angle = 0;
  };
  std::vector<std::unique_ptr<Plain>> items;
  for (int i = 0; i < kComponents; ++i) items.push_back(std::make_unique<Plain>());
  for (auto _ : state) {
    for (auto& p : items) p->Update(1.0f / 60.0f);
    for (auto& p : items) p->LateUpdate();
    benchmark::DoNotOptimize(items.front()->angle);
  }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

// `--check` runs a few steady frames and fails when any of them allocates.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") {
    FakeClock clock(1.0 / 60.0);
    Engine engine(clock);
    for (int i = 0; i < kComponents; ++i) GameObject::Create("spinner")->AddComponent<Spinner>();
    engine.RunFrames(3);
    long before = Bench::Allocations();
    engine.RunFrames(50);
    long used = Bench::Allocations() - before;
    std::printf("allocations in 50 steady frames: %ld\n", used);
    return used == 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
