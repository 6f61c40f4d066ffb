// Effect players, attached objects and timeline events against plain
// structs doing the same arithmetic.
//
// BM_EffectFrame: 1,000 objects, each an EffectControl over five particle
// systems, an AttachObject following a point, and an animator whose looping
// state carries a timeline behaviour with four events that a listener
// counts; one engine frame per iteration. BM_PlainEffectFrame: the same
// effect timers, follow maths and once-per-loop event checks on structs.
//
// BM_AnimatorEventDispatch: one event to four listeners through the
// dispatcher, against BM_PlainMapDispatch, an unordered_map of name to
// vectors of std::function.
//
// `--check` runs steady frames of the BM_EffectFrame world and fails when
// one allocates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "actors/animation/animator_events.h"
#include "actors/motion/effect_control.h"
#include "actors/render/actor_attachment.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "runtime/anim/animator.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/particle_system.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kParts = 5;
// Fractions of one loop, not seconds. All lie below 1, so each falls inside every loop: 0.3 in a
// state of 1.5 s is due at 0.45 s.
constexpr float kEventTimes[4] = {0.1f, 0.3f, 0.5f, 0.7f};
// Never reset, so it adds up over warm-up frames and every World built in the process; the
// "events" counter is that running total.
long eventsSeen = 0;

struct World {
  Runtime::FakeClock clock{1.0 / 30.0};
  std::unique_ptr<Runtime::Engine> engine;
  std::vector<std::unique_ptr<Runtime::AnimatorController>> controllers;
  std::vector<Vantor::SignalHandle> handles;

  World() {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    engine = std::make_unique<Runtime::Engine>(clock);
    for (int i = 0; i < kObjects; ++i) {
      auto* timeline = Runtime::New<Vantor::AnimatorTimelineBehaviour>();
      for (float t : kEventTimes) {
        Vantor::AnimatorTimelineBehaviour::TimelineEvent e;
        e.normalizedTime = t;
        e.action.eventName = "hit";
        timeline->timelineEvents.push_back(e);
      }
      Runtime::AnimatorLayerData layer;
      layer.states.resize(1);
      layer.states[0].name = "loop";
      // Lengths run from 1.0 to 1.999 s, so the loops drift apart and the events spread over the
      // frames. At 1/30 s a frame, object 0 loops every 30 frames and object 500 every 45.
      layer.states[0].length = 1.0f + 0.001f * static_cast<float>(i);
      layer.states[0].behaviours.emplace_back(timeline);
      // Held through a unique_ptr because the animator is given the raw address below, which must
      // not change when the vector grows.
      auto& controller = controllers.emplace_back(std::make_unique<Runtime::AnimatorController>());
      controller->SetLayers({layer});

      Runtime::GameObject* point = Runtime::GameObject::Create("point");
      point->transform()->SetPosition({static_cast<float>(i), 1, 0});
      Runtime::GameObject* go = Runtime::GameObject::Create("fx");
      for (int p = 0; p < kParts; ++p) {
        Runtime::GameObject* part = Runtime::GameObject::Create("part");
        part->transform()->SetParent(go->transform());
        part->AddComponent<Runtime::ParticleSystem>();
      }
      auto* animator = go->AddComponent<Runtime::Animator>();
      animator->SetRuntimeAnimatorController(controller.get());
      handles.push_back(Vantor::AnimatorExtensions::ListenEvent(
          *animator, "hit", [](const std::string&, const Runtime::AnimatorStateInfo&) { ++eventsSeen; }));
      go->AddComponent<AttachObject>()->SetAttached(point->transform());
      auto* fx = go->AddComponent<Vantor::EffectControl>();
      fx->SetIsLooping(true);
      fx->Play();
    }
  }
  // Listeners go while the engine still exists, then the engine goes before the controllers.
  // Without the explicit reset, reverse declaration order would destroy the controllers first,
  // while animators in the engine had been given raw pointers to them.
  ~World() {
    for (auto& h : handles) h.Dispose();
    engine.reset();
  }
};

void BM_EffectFrame(benchmark::State& state) {
  World world;
  // Thirty frames at 1/30 s are one simulated second, which keeps first-frame work out of the
  // timed loop.
  for (int i = 0; i < 30; ++i) world.engine->RunFrame();
  for (auto _ : state) world.engine->RunFrame();
  state.counters["events"] = static_cast<double>(eventsSeen);
}
BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMicrosecond);

// The same work on plain structs.
struct PlainEffect {
  float timer = 0, speed = 1, delay = 0, duration = 5;
  int state = 1;  // pending
  float partSpeed[kParts] = {};
};
struct PlainFollow {
  Runtime::Vector3 targetPos{0, 1, 0}, targetScale{1, 1, 1}, localPos{0, 0, 0}, localScale{1, 1, 1};
  Runtime::Quaternion targetRot{1, 0, 0, 0}, localRot{1, 0, 0, 0};
  Runtime::Vector3 pos{0, 0, 0}, scale{1, 1, 1};
  Runtime::Quaternion rot{1, 0, 0, 0};
};
struct PlainEvent {
  float time = 0;
  int loopCount = 0;
  bool fired = false;
};
struct PlainObject {
  PlainEffect effect;
  PlainFollow follow;
  float length = 1, normalizedTime = 0;
  PlainEvent events[4];
};

void PlainFire(long& count) { ++count; }

void BM_PlainEffectFrame(benchmark::State& state) {
  std::vector<PlainObject> objects(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    objects[static_cast<std::size_t>(i)].length = 1.0f + 0.001f * static_cast<float>(i);
    for (int e = 0; e < 4; ++e) objects[static_cast<std::size_t>(i)].events[e].time = kEventTimes[e];
  }
  long count = 0;
  const float dt = 1.0f / 30.0f;
  for (auto _ : state) {
    for (PlainObject& o : objects) {
      PlainEffect& fx = o.effect;
      fx.timer += dt * fx.speed;
      // With a delay of 0 the change to state 2 happens in the first frame; after that this costs
      // one failed compare.
      if (fx.state == 1 && fx.timer >= fx.delay) fx.state = 2;
      // Never wrapped back to 0: the whole part counts finished loops and the fraction is the
      // place in the current one, so 2.35 means loop 2 at 0.35.
      o.normalizedTime += dt / o.length;
      const float t = o.normalizedTime;
      const int loop = static_cast<int>(std::floor(t));
      for (PlainEvent& e : o.events) {
        // On entering a new loop, an event that fired in the last one is only rearmed. One that
        // had not is fired now, so a frame that steps over the end of a loop does not lose it; it
        // stays armed and can fire again below for the new loop.
        if (loop > e.loopCount) {
          if (e.fired)
            e.fired = false;
          else
            PlainFire(count);
          e.loopCount = loop;
        }
        // Must follow the loop change above, so that fired refers to the current loop. At t = 1.32
        // the fraction is 0.32, which fires the 0.3 event once; fired then blocks it until the
        // next loop.
        if (!e.fired && t - static_cast<float>(loop) >= e.time) {
          PlainFire(count);
          e.fired = true;
        }
      }
      PlainFollow& f = o.follow;
      // The local offset is scaled, then rotated, then moved, so it is measured in the target's
      // own axes. Swapping scale and rotation would give another result under uneven scale.
      f.pos = f.targetPos + f.targetRot * (f.localPos * f.targetScale);
      f.rot = f.targetRot * f.localRot;
      f.scale = f.targetScale * f.localScale;
    }
    // Together with the clobber, this makes the compiler treat the structs as read elsewhere, so
    // it cannot drop the follow results that nothing here uses.
    benchmark::DoNotOptimize(objects.data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_PlainEffectFrame)->Unit(benchmark::kMicrosecond);

void BM_AnimatorEventDispatch(benchmark::State& state) {
  Runtime::FakeClock clock;
  auto engine = std::make_unique<Runtime::Engine>(clock);
  Runtime::GameObject* go = Runtime::GameObject::Create("hero");
  auto* dispatcher = go->AddComponent<Vantor::AnimatorEventDispatcher>();
  long count = 0;
  std::vector<Vantor::SignalHandle> handles;
  for (int i = 0; i < 4; ++i)
    handles.push_back(
        dispatcher->ListenEvent("hit", [&count](const std::string&, const Runtime::AnimatorStateInfo&) { ++count; }));
  const std::string param = "p";
  const Runtime::AnimatorStateInfo info;
  for (auto _ : state) dispatcher->DispatchEvent("hit", param, info);
  benchmark::DoNotOptimize(count);
  // The listeners hold a reference to count, and the engine, declared earlier, is destroyed after
  // count. Disposing here removes them while count is still alive.
  for (auto& h : handles) h.Dispose();
}
BENCHMARK(BM_AnimatorEventDispatch);

void BM_PlainMapDispatch(benchmark::State& state) {
  using Fn = std::function<void(const std::string&, const Runtime::AnimatorStateInfo&)>;
  // Filled before timing starts; the loop looks names up with find, which inserts nothing when a
  // name is absent.
  std::unordered_map<std::string, std::vector<Fn>> table;
  long count = 0;
  for (int i = 0; i < 4; ++i) table["hit"].push_back([&count](const std::string&, const Runtime::AnimatorStateInfo&) {
    ++count;
  });
  const std::string name = "hit", param = "p";
  const Runtime::AnimatorStateInfo info;
  for (auto _ : state) {
    auto it = table.find(name);
    if (it != table.end())
      for (const Fn& f : it->second) f(param, info);
  }
  benchmark::DoNotOptimize(count);
}
BENCHMARK(BM_PlainMapDispatch);

int Check() {
  World world;
  const long allocations = Bench::SteadyAllocations(60, 300, [&] { world.engine->RunFrame(); });
  std::printf("effect_players: %ld allocations in 300 steady frames of %d objects (%ld events)\n", allocations,
              kObjects, eventsSeen);
  // Events must have been seen as well, so a world in which no timeline ran cannot pass just by
  // allocating nothing.
  return allocations == 0 && eventsSeen > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
