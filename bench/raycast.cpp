// One downward non-allocating ray cast through a field of boxes, against a
// plain loop of ray-against-box over a std::vector of the same boxes.
//
// BM_RaycastNonAlloc/<n>: n box colliders (sizes 1..3, random heights) on a
// square field; each iteration casts one ray straight down from 1000 above
// a random point into an 8-hit buffer, all layers. BM_PlainRayBox/<n>: the
// same boxes as world-space centre and half size in a vector, the same rays,
// the slab test and the same nearest-first buffer. Hits per cast are a counter.
//
// `--check` casts into the buffer and fails when a cast allocates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using Runtime::Vector3;

constexpr int kRays = 1024;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct PlainBox {
  Vector3 lo, hi;
};

struct PlainHit {
  Vector3 point;
  float distance;
  int box;
};

struct Field {
  Runtime::FakeClock clock{1.0 / 30.0};
  std::unique_ptr<Runtime::Engine> engine;
  std::vector<PlainBox> plain;
  std::vector<Vector3> origins;
  float side = 0.0f;

  explicit Field(int n) {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    engine = std::make_unique<Runtime::Engine>(clock);
    std::uint32_t seed = 11;
    auto unit = [&seed] { return static_cast<float>(Bench::Next(seed) % 10000) / 10000.0f; };
    // About one box per 16 square units, so a ray meets a few.
    side = std::sqrt(static_cast<float>(n) * 16.0f);
    plain.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const Vector3 size(1.0f + 2.0f * unit(), 1.0f + 2.0f * unit(), 1.0f + 2.0f * unit());
      const Vector3 at(side * unit(), 10.0f * unit(), side * unit());
      Runtime::GameObject* go = Runtime::GameObject::Create("box");
      go->transform()->SetPosition(at);
      auto* box = go->AddComponent<Runtime::BoxCollider>();
      box->size = size;
      box->SyncTransform();
      plain.push_back({at - size * 0.5f, at + size * 0.5f});
    }
    for (int i = 0; i < kRays; ++i) origins.emplace_back(side * unit(), 1000.0f, side * unit());
  }
  ~Field() { engine.reset(); }
};

// The slab test, nearest-first insertion into a full buffer dropping the farthest.
int PlainCast(const std::vector<PlainBox>& boxes, const Vector3& o, const Vector3& d, std::span<PlainHit> hits) {
  int count = 0;
  const int capacity = static_cast<int>(hits.size());
  for (int b = 0; b < static_cast<int>(boxes.size()); ++b) {
    const PlainBox& box = boxes[static_cast<std::size_t>(b)];
    float enter = 0.0f, exit = kInf;
    bool miss = false;
    for (int i = 0; i < 3 && !miss; ++i) {
      if (d[i] == 0.0f) {
        miss = o[i] < box.lo[i] || o[i] > box.hi[i];
        continue;
      }
      float t0 = (box.lo[i] - o[i]) / d[i];
      float t1 = (box.hi[i] - o[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      exit = std::min(exit, t1);
      miss = enter > exit;
    }
    if (miss) continue;
    if (count == capacity && enter >= hits[count - 1].distance) continue;
    int at = count < capacity ? count++ : capacity - 1;
    while (at > 0 && hits[at - 1].distance > enter) {
      hits[at] = hits[at - 1];
      --at;
    }
    hits[at] = PlainHit{o + d * enter, enter, b};
  }
  return count;
}

void BM_RaycastNonAlloc(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  std::array<Runtime::RaycastHit, 8> hits{};
  std::size_t ray = 0;
  std::int64_t found = 0, casts = 0;
  for (auto _ : state) {
    const int n = Runtime::Physics::RaycastNonAlloc(field.origins[ray], Vector3(0, -1, 0), hits, kInf, ~0);
    benchmark::DoNotOptimize(hits.data());
    found += n;
    ++casts;
    ray = (ray + 1) % kRays;
  }
  state.counters["hits/cast"] = static_cast<double>(found) / static_cast<double>(casts ? casts : 1);
}

void BM_PlainRayBox(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  std::array<PlainHit, 8> hits{};
  std::size_t ray = 0;
  std::int64_t found = 0, casts = 0;
  for (auto _ : state) {
    const int n = PlainCast(field.plain, field.origins[ray], Vector3(0, -1, 0), hits);
    benchmark::DoNotOptimize(hits.data());
    found += n;
    ++casts;
    ray = (ray + 1) % kRays;
  }
  state.counters["hits/cast"] = static_cast<double>(found) / static_cast<double>(casts ? casts : 1);
}

BENCHMARK(BM_RaycastNonAlloc)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainRayBox)->Arg(100)->Arg(1000)->Arg(10000);

// Casts of every kind into caller buffers and the shared all-hits answer.
int Check() {
  Field field(1000);
  std::array<Runtime::RaycastHit, 8> hits{};
  Runtime::RaycastHit one;
  std::size_t ray = 0;
  const long allocations = Bench::SteadyAllocations(16, 512, [&] {
    const Vector3& o = field.origins[ray];
    Runtime::Physics::RaycastNonAlloc(o, Vector3(0, -1, 0), hits, kInf, ~0);
    Runtime::Physics::Raycast(o, Vector3(0, -1, 0), one);
    benchmark::DoNotOptimize(Runtime::Physics::RaycastAll(o, Vector3(0, -1, 0)).size());
    Runtime::Physics::SphereCast(o, 0.5f, Vector3(0, -1, 0), one);
    ray = (ray + 1) % kRays;
  });
  if (allocations != 0) {
    std::printf("ray casts allocated %ld times\n", allocations);
    return 1;
  }
  std::printf("ray casts: no allocation in 512 rounds of four casts\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
