// The effect modules against plain twins in the same binary.
//
// BM_TestPlanesAABB: the frustum test of 10^6 random boxes, against
// BM_EightCornerTest, which tests the eight corners of each box.
// BM_BoundsSweep/B: one frame of the bounds-culling sweep over 10,000 slots
// at budget B (10000: 50 tests; 40: the whole window of 201), against
// BM_PlainBoundsSweep/B, the same window, costs and tests over a vector of
// structs.
// BM_EffectPass/1: one frame of the effect pass over 2,000 effects of 20
// slots each that move every frame (five refreshed per frame); /0 the same
// effects standing still. Against BM_PlainEffectSweep/…, the same engine
// reads, costs, budget and slot writes over vectors of structs.
// BM_ObjectNameHit / Miss: the name cache against a reserved
// std::unordered_map<int, std::string>.
//
// `--check` runs steady frames of the pass and the sweep and fails when one
// allocates.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/xorshift.h"
#include "render/modules/bounds_cullings.h"
#include "render/modules/cpu_culling_utility.h"
#include "render/modules/effects.h"
#include "render/modules/modules_setting.h"
#include "render/modules/srp_effect.h"
#include "render/quality/sorting_order_groups.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/geometry_utility.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using SrpEngine::Cameras;
using SrpEngine::SRPQualityLevel;
using SrpEngine::Culling::CPUCullingUtility;
using SrpEngine::Modules::Effects;
using SrpEngine::Modules::ModulesSetting;
using SrpEngine::Modules::SRPEffect;
using SrpEngine::Modules::WebGLBoundsCullings;
using Runtime::Vector3;
using Runtime::Vector4;

// The mask keeps 24 bits, which a float holds exactly, so 0 gives lo and 0xffffff gives hi. Each
// call advances the state s.
float Uniform(std::uint32_t& s, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(Bench::Next(s) & 0xffffff) / static_cast<float>(0xffffff);
}

// Planes with the normal in xyz and the distance in w; a point p is inside when dot(n, p) + w >=
// 0. The eye at (0, 2, -10) is the camera position that the sweeps and the effect pass use too.
Cameras::Planes BenchPlanes() {
  const auto vp = glm::perspectiveLH(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 200.0f) *
                  glm::lookAtLH(Vector3(0, 2, -10), Vector3(0, 0, 0), Vector3(0, 1, 0));
  Cameras::Planes out;
  const auto planes = Runtime::GeometryUtility::CalculateFrustumPlanes(vp);
  for (int i = 0; i < 6; ++i) out[i] = Vector4(planes[i].normal, planes[i].distance);
  return out;
}

struct Box {
  Vector3 center, extents;
};

std::vector<Box> RandomBoxes(int n) {
  // The fixed seed gives each caller the same boxes, so a benchmark and its twin test identical
  // data.
  std::uint32_t s = 12345;
  std::vector<Box> boxes(n);
  for (Box& b : boxes) {
    // Values in a braced list are evaluated left to right, so the draws always land in the same
    // components.
    b.center = {Uniform(s, -150, 150), Uniform(s, -50, 50), Uniform(s, -50, 250)};
    b.extents = {Uniform(s, 0, 5), Uniform(s, 0, 5), Uniform(s, 0, 5)};
  }
  return boxes;
}

// ---- frustum test ----

void BM_TestPlanesAABB(benchmark::State& state) {
  const auto planes = BenchPlanes();
  const auto boxes = RandomBoxes(1000000);
  for (auto _ : state) {
    int visible = 0;
    for (const Box& b : boxes) visible += CPUCullingUtility::TestPlanesAABB(planes, b.center, b.extents);
    benchmark::DoNotOptimize(visible);
  }
}
BENCHMARK(BM_TestPlanesAABB)->Unit(benchmark::kMillisecond);

// A box is rejected once all its corners lie behind one plane. With normal (0, 0, 1) and w = -2, a
// box at z = 0 with extent 1 has corners at -1 and -3 and is out; at z = 1.5 its far corners give
// 0.5 and it passes. A box near an edge of the frustum can pass without touching it, as long as no
// single plane has it wholly behind.
bool EightCorner(const Cameras::Planes& planes, const Vector3& c, const Vector3& e) {
  for (const Vector4& p : planes) {
    const Vector3 n(p);
    bool anyInside = false;
    for (const Vector3& sign : CPUCullingUtility::AggressiveExtentArray)
      if (glm::dot(n, c + e * sign) + p.w >= 0) {
        anyInside = true;
        break;
      }
    if (!anyInside) return false;
  }
  return true;
}

void BM_EightCornerTest(benchmark::State& state) {
  const auto planes = BenchPlanes();
  const auto boxes = RandomBoxes(1000000);
  for (auto _ : state) {
    int visible = 0;
    for (const Box& b : boxes) visible += EightCorner(planes, b.center, b.extents);
    benchmark::DoNotOptimize(visible);
  }
}
BENCHMARK(BM_EightCornerTest)->Unit(benchmark::kMillisecond);

// ---- bounds sweep ----

constexpr int kSlots = 10000;

struct Observer final : SrpEngine::Modules::IBoundsCullingObserver {
  // Counts visibility changes. Returning it gives the callback a visible effect, and IsActive
  // answers true so that no slot is skipped.
  int flips = 0;
  int OnCullingInvoke(bool, int) override { return ++flips; }
  bool IsActive() override { return true; }
};

struct SweepFixture {
  Runtime::Ref<ModulesSetting> setting{Runtime::New<ModulesSetting>()};
  WebGLBoundsCullings table;
  Observer observer;
  Cameras::Planes planes = BenchPlanes();
  explicit SweepFixture(int budget) {
    setting->boundsCPUCulling.budgetPerFrame = budget;
    table.MarkInitializedForTest();
    // Each slot is handed the address of this fixture's observer, so the fixture must stay where
    // it was built. The near distance 30 and size limit 0.01 must match the slots in
    // BM_PlainBoundsSweep.
    for (const Box& b : RandomBoxes(kSlots)) table.AddCullingBounds(b.center, b.extents, 30, 0.01f, &observer, 0);
  }
  void Frame() { table.Sweep(*setting, planes, Vector3(0, 2, -10), 60.0f); }
};

void BM_BoundsSweep(benchmark::State& state) {
  SweepFixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) f.Frame();
}
BENCHMARK(BM_BoundsSweep)->Arg(10000)->Arg(40);

struct PlainSlot {
  Vector3 center, extents;
  float cullingNear, sizeCulling;
  Observer* observer;
  // lastSync is the state last reported to the observer. It starts as true, so the first lap
  // reports only the slots found hidden.
  bool used, isActive, lastSync;
};

void BM_PlainBoundsSweep(benchmark::State& state) {
  std::vector<PlainSlot> slots;
  Observer observer;
  for (const Box& b : RandomBoxes(kSlots)) slots.push_back({b.center, b.extents, 30, 0.01f, &observer, true, true, true});
  const auto planes = BenchPlanes();
  const int budgetPerFrame = static_cast<int>(state.range(0));
  const Vector3 cam(0, 2, -10);
  // Slots more than 100 units from the camera are hidden without any plane test. Distances are
  // compared squared to save the square root.
  const float farSq = 100.0f * 100.0f;
  int cursor = 0;
  for (auto _ : state) {
    const int n = static_cast<int>(slots.size());
    // Both ends are included, so a full window is 201 slots. Near the end of the table it is cut
    // short: from cursor 9950 it covers the last 50.
    const int last = std::min(cursor + 200, n - 1);
    int budget = budgetPerFrame;
    // Integer division sets which limit ends the frame. A budget of 10000 costs 200 a slot and
    // runs out after 50 slots, making a lap of 200 frames. A budget of 40 costs 0, so the window
    // ends the frame instead and a lap takes 50 frames, the last with 151 slots.
    const int cost = budgetPerFrame / 50;
    for (int i = cursor; i <= last; ++i) {
      // Moved on before anything can skip or stop, so the next frame resumes at the slot after
      // this one in either case.
      cursor = i + 1;
      PlainSlot& s = slots[i];
      // A skipped slot costs no budget but still uses up a place in the window.
      if (!s.used || !s.observer->IsActive()) continue;
      const Vector3 d = s.center - cam;
      const float distSq = glm::dot(d, d);
      bool visible;
      // At 120 units the squared distance 14400 is over 10000, so the slot is hidden. At 20 units,
      // 400 is within 30 squared and only the frustum decides, so nearby objects are never dropped
      // for being small. At 50 units the size test runs first and the frustum test only if it
      // passes.
      if (distSq > farSq)
        visible = false;
      else if (distSq <= s.cullingNear * s.cullingNear)
        visible = CPUCullingUtility::TestPlanesAABB(planes, s.center, s.extents);
      else
        visible = CPUCullingUtility::SizeTestInEvalute(cam, 60.0f, s.center, s.extents, s.sizeCulling) &&
                  CPUCullingUtility::TestPlanesAABB(planes, s.center, s.extents);
      s.isActive = visible;
      // The observer hears of changes only; a slot that keeps its state costs no call.
      if (s.isActive != s.lastSync) {
        s.lastSync = s.isActive;
        s.observer->OnCullingInvoke(visible, 0);
      }
      budget -= cost;
      if (budget < 1) break;
    }
    // The next frame starts a new lap; a frame never wraps round to the first slots itself.
    if (cursor >= n) cursor = 0;
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(BM_PlainBoundsSweep)->Arg(10000)->Arg(40);

// ---- effect pass ----

constexpr int kEffects = 2000;
constexpr int kSlotsPerEffect = 20;

struct PassFixture {
  Runtime::FakeClock clock{1.0 / 30.0};
  Runtime::Engine engine{clock};
  Runtime::Ref<ModulesSetting> setting{Runtime::New<ModulesSetting>()};
  // The parent of every effect root, so moving this one transform moves all of them.
  Runtime::GameObject* world = nullptr;
  float x = 0;
  PassFixture() {
    setting->effect.useCulling = true;
    setting->effect.useQualityLod = true;
    world = Runtime::GameObject::Create("world");
    for (int e = 0; e < kEffects; ++e) {
      Runtime::GameObject* root = Runtime::GameObject::Create("fx");
      // Inactive while its children and renderer list are being filled, so the effect first
      // becomes active with all its slots listed.
      root->SetActive(false);
      root->transform()->SetParent(world->transform(), false);
      // A grid 50 wide and 40 deep: effect 123 stands at x = 23, z = 2.
      root->transform()->SetLocalPosition({static_cast<float>(e % 50), 0, static_cast<float>(e / 50)});
      auto* effect = root->AddComponent<SRPEffect>();
      for (int i = 0; i < kSlotsPerEffect; ++i) {
        Runtime::GameObject* child = Runtime::GameObject::Create("r");
        child->transform()->SetParent(root->transform(), false);
        auto* r = child->AddComponent<Runtime::MeshRenderer>();
        effect->cullingRendererList.push_back({r, 1.0f});
      }
      root->SetActive(true);
    }
    // A budget no sweep can use up lets the one frame below reach all the effects. The normal
    // budget is set only after that.
    setting->effect.budgetPerFrame = 1 << 30;
    Frame(false);  // every effect's slots built
    setting->effect.budgetPerFrame = 10000;
  }
  void Frame(bool moving) {
    // x keeps growing across benchmarks, so each moving frame gives a new position. The step of
    // 0.01 is far above the movement threshold that the plain sweep uses.
    if (moving) world->transform()->SetPosition({x += 0.01f, 0, 0});
    Effects::Instance().Pass(*setting, SRPQualityLevel::Perfect, Vector3(0, 2, -10));
  }
};

// Built once and never destroyed, because the benchmarks and Check share it along with the single
// Effects instance. State such as x and the sweep position therefore carries over from one to the
// next.
PassFixture& Pass() {
  static PassFixture* fixture = new PassFixture();
  return *fixture;
}

void BM_EffectPass(benchmark::State& state) {
  PassFixture& f = Pass();
  const bool moving = state.range(0) != 0;
  for (auto _ : state) f.Frame(moving);
  // Settle the sweep count with a whole extra sweep of the same kind.
  for (int i = 0; i < 1000 && Effects::Instance().cullingUpdateOffset() != 0; ++i) f.Frame(moving);
  // The offset is normally 0 on entry, so it is tested after the frame; tested before, the loop
  // would end without running the extra sweep. The cap of 1000 leaves room for a moving sweep,
  // which at five effects a frame takes 400.
  for (int i = 0; i < 1000; ++i) {
    f.Frame(moving);
    if (Effects::Instance().cullingUpdateOffset() == 0) break;
  }
  state.counters["frames_per_sweep"] = Effects::Instance().framesPerSweep();
}
BENCHMARK(BM_EffectPass)->Arg(1)->Arg(0);

// The same engine reads as the pass (the root's world position and scale,
// each renderer's world bounds and scale), over plain vectors.
struct PlainEffect {
  Runtime::Transform* root;
  // The transform as of the last refresh, not the last frame, so small moves add up until they
  // pass the threshold.
  Vector3 oldPosition, oldScale;
  std::array<Runtime::Renderer*, kSlotsPerEffect> renderers;
  std::array<int, kSlotsPerEffect> slots;
};
struct PlainSlotBox {
  Vector3 center, extents;
  float cullingNear, sizeCulling;
};

void BM_PlainEffectSweep(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  PassFixture& f = Pass();
  std::vector<PlainEffect> effects;
  std::vector<PlainSlotBox> boxes(kEffects * kSlotsPerEffect);
  for (int c = 0; c < f.world->transform()->childCount(); ++c) {
    Runtime::Transform* root = f.world->transform()->GetChild(c);
    auto* effect = root->gameObject()->GetComponent<SRPEffect>();
    // Starting from the current transform makes the effects count as unmoved on the first visit
    // when the world stands still.
    PlainEffect e{root, root->position(), root->lossyScale(), {}, {}};
    for (int i = 0; i < kSlotsPerEffect; ++i) {
      e.renderers[i] = effect->cullingRendererList[i].renderer.Get();
      // The size before the push is this effect's index, so each effect owns 20 consecutive boxes:
      // effect 3 has 60 to 79.
      e.slots[i] = static_cast<int>(effects.size()) * kSlotsPerEffect + i;
    }
    effects.push_back(e);
  }
  int cursor = 0, frames = 0, framesPerSweep = 0;
  const Vector3 camera(0, 2, -10);
  for (auto _ : state) {
    if (moving) f.world->transform()->SetPosition({f.x += 0.01f, 0, 0});
    int budget = 10000;
    ++frames;
    const int n = static_cast<int>(effects.size());
    while (cursor < n) {
      PlainEffect& e = effects[cursor++];
      const Vector3 position = e.root->position();
      const Vector3 scale = e.root->lossyScale();
      const Vector3 dp = position - e.oldPosition, ds = scale - e.oldScale;
      int cost;
      // Squared lengths, so the limit of 1e-10 means a change of less than 0.00001 units in both
      // position and scale.
      if (glm::dot(dp, dp) < 1e-10f && glm::dot(ds, ds) < 1e-10f) {
        cost = 5;
      } else {
        e.oldPosition = position;
        e.oldScale = scale;
        cost = 10;
        for (int i = 0; i < kSlotsPerEffect; ++i) {
          PlainSlotBox& box = boxes[e.slots[i]];
          box.center = e.renderers[i]->bounds().center;
          box.extents = e.renderers[i]->transform()->lossyScale() * 0.5f;
          box.cullingNear = 30;
          box.sizeCulling = 0.1f;
          cost += 100;
        }
      }
      benchmark::DoNotOptimize(glm::length(camera - position));  // the level of detail, unchanged
      cost += 1;
      // A moved effect costs 10 + 20 * 100 + 1 = 2011. Four leave 1956 of the 10000 and the fifth
      // takes it to -55, so five are refreshed per frame. An unmoved one costs 5 + 1 = 6, so 1667
      // fit in a frame and a sweep of 2000 takes two.
      budget -= cost;
      if (budget <= 0) break;
    }
    // The frame that reaches the end counts towards the sweep, and the next one starts at effect 0
    // with a new count. The counter stays 0 if the run ends before a first full sweep.
    if (cursor >= n) {
      cursor = 0;
      framesPerSweep = frames;
      frames = 0;
    }
    benchmark::DoNotOptimize(boxes.data());
  }
  state.counters["frames_per_sweep"] = framesPerSweep;
}
BENCHMARK(BM_PlainEffectSweep)->Arg(1)->Arg(0);

// ---- object names ----

constexpr int kNamed = 4096;

struct NameFixture {
  std::vector<Runtime::GameObject*> objects;
  NameFixture() {
    for (int i = 0; i < kNamed; ++i) objects.push_back(Runtime::GameObject::CreateDetached("effect_" + std::to_string(i)));
  }
};

void BM_ObjectNameHit(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the objects are created once.
  static NameFixture* f = new NameFixture();
  SrpEngine::ObjectNameMgr& names = SrpEngine::ObjectNameMgr::Instance();
  // Asks for each name once before timing, so that the loop only meets objects already seen.
  for (Runtime::GameObject* go : f->objects) names.GetObjectName(go);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(names.GetObjectName(f->objects[i]).size());
    i = (i + 1) % f->objects.size();
  }
}
BENCHMARK(BM_ObjectNameHit);

void BM_MapNameHit(benchmark::State& state) {
  static NameFixture* f = new NameFixture();
  std::unordered_map<int, std::string> map;
  // Room for twice the 4096 names, so inserting them never rehashes.
  map.reserve(8192);
  for (Runtime::GameObject* go : f->objects) map.emplace(go->GetInstanceID(), go->name());
  std::size_t i = 0;
  for (auto _ : state) {
    // The result of find is used unchecked, which holds because every object's id was inserted
    // above.
    benchmark::DoNotOptimize(map.find(f->objects[i]->GetInstanceID())->second.size());
    i = (i + 1) % f->objects.size();
  }
}
BENCHMARK(BM_MapNameHit);

// A miss: an object not seen yet. Both caches start over when full, so the
// same objects come back as misses.
void BM_ObjectNameMiss(benchmark::State& state) {
  static NameFixture* f = new NameFixture();
  static NameFixture* g = new NameFixture();
  // The capacity equals one set of objects. By the time the loop turns to the other set the cache
  // is full of names that set does not contain.
  SrpEngine::ObjectNameSlots slots(kNamed);
  std::size_t i = 0;
  bool second = false;
  for (auto _ : state) {
    NameFixture* h = second ? g : f;
    benchmark::DoNotOptimize(slots.GetObjectName(h->objects[i]).size());
    if (++i == h->objects.size()) {
      i = 0;
      second = !second;
    }
  }
}
BENCHMARK(BM_ObjectNameMiss);

void BM_MapNameMiss(benchmark::State& state) {
  static NameFixture* f = new NameFixture();
  static NameFixture* g = new NameFixture();
  std::unordered_map<int, std::string> map;
  map.reserve(8192);
  std::size_t i = 0;
  bool second = false;
  for (auto _ : state) {
    NameFixture* h = second ? g : f;
    Runtime::GameObject* go = h->objects[i];
    // One call both looks up and inserts an empty string, so the name is copied only when the id
    // is new.
    auto [it, added] = map.try_emplace(go->GetInstanceID());
    if (added) it->second = go->name();
    benchmark::DoNotOptimize(it->second.size());
    if (++i == h->objects.size()) {
      i = 0;
      second = !second;
      // Emptied after each set, inside the timed loop, so the cost of starting over is part of the
      // average miss.
      map.clear();
    }
  }
}
BENCHMARK(BM_MapNameMiss);

int Check() {
  PassFixture& f = Pass();
  SweepFixture sweep(10000);
  // The warm-up covers a whole moving sweep of the effects (400 frames) and a whole lap of the
  // bounds table (200 frames), so first-time allocations in either fall before the count begins.
  for (int i = 0; i < 500; ++i) {
    f.Frame(true);
    sweep.Frame();
  }
  const long before = Bench::Allocations();
  for (int i = 0; i < 2000; ++i) {
    f.Frame(i % 2 == 0);
    sweep.Frame();
  }
  const long made = Bench::Allocations() - before;
  std::printf("effect pass and bounds sweep: %ld allocations in 2000 steady frames\n", made);
  return made == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
  return Bench::Main(argc, argv, Check);
}
