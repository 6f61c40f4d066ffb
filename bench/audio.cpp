// The sound manager and the source pool.
//
// BM_ManagerFrame/N: one frame of the sound manager's walk over N playing
// controllers, half of them fading in (a volume written each frame), half
// following a scene object (position, rotation and scale copied each
// frame), against BM_PlainFadeLoop/N, the same fade arithmetic and copies
// over a vector of plain structs. BM_PlainEngineLoop/N writes the same
// values into the engine's sources and transforms from plain structs, to
// show the engine's share.
//
// BM_PooledPlay: a definition's play through a pool (AudioItem.Play, Play,
// FinshAudio, the finished controller going at the frame's end), against
// BM_FreshSourcePlay, a scene object with a source made, configured,
// started and destroyed per play.
//
// `--check` runs 1,000 steady engine frames of the manager over 1,000
// controllers and fails when one allocates.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_item.h"
#include "audio/audio_manager.h"
#include "audio/audio_single_controller.h"
#include "audio/audio_source_pool.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "runtime/audio/audio_source.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using Vantor::AudioItem;
using Vantor::AudioManager;
using Vantor::AudioSubItem;

constexpr double kFrame = 1.0 / 30.0;
// Long enough that nothing ends or finishes its fade while measured.
constexpr float kLong = 1.0e6f;

Runtime::AudioClip* LongClip() {
  struct Writer final : Runtime::FieldVisitor {
    void Field(const char* field, float& value) override {
      if (std::string_view(field) == "length") value = kLong;
    }
  } writer;
  auto* clip = Runtime::New<Runtime::AudioClip>();
  clip->VisitFields(writer);
  return clip;
}

AudioItem* Definition(const char* name, float fadeIn) {
  AudioSubItem v;
  v.audioClip.Reset(LongClip());
  v.fadeInTime = fadeIn;
  auto* item = Runtime::ScriptableObject::CreateInstance<AudioItem>();
  item->SetName(name);
  item->playMode = AudioItem::AudioPlayMode::SequenceLoop;
  item->SetSubItems({v});
  return item;
}

// One engine for the process, on a fake clock.
struct World {
  World() {
    Runtime::Debug::SetStderrEnabled(false);
    engine.Start();
    engine.RunFrame();
  }
  Runtime::FakeClock clock{kFrame};
  Runtime::Engine engine{clock};
};
World& TheWorld() {
  static World* const world = new World();
  return *world;
}

// The manager with `n` controllers: the even ones fading in, the odd ones
// following a target each.
struct ManagerBed {
  explicit ManagerBed(int n) {
    TheWorld();
    AudioManager::StopAll();
    TheWorld().engine.RunFrame();
    AudioItem* fading = Definition("fading", kLong);
    AudioItem* following = Definition("following", 0.0f);
    for (int i = 0; i < n; ++i) {
      const bool fades = i % 2 == 0;
      AudioManager::PlayAndForget(fades ? fading : following, Runtime::Vector3(0.0f));
      if (fades) continue;
      Runtime::GameObject* target = Runtime::GameObject::Create("Target");
      target->transform()->SetPosition(Runtime::Vector3(float(i), 1.0f, 2.0f));
      target->transform()->SetLocalScale(Runtime::Vector3(2.0f));
      AudioManager* manager = AudioManager::Instance();
      manager->ControllerAt(manager->ControllerCount() - 1)->SetTransform(target->transform());
      targets.push_back(target->transform());
    }
    TheWorld().engine.RunFrame();
  }
  std::vector<Runtime::Transform*> targets;
};

ManagerBed& Bed(int n) {
  static ManagerBed* bed = nullptr;
  static int size = 0;
  if (size != n) {
    delete bed;
    bed = new ManagerBed(n);
    size = n;
  }
  return *bed;
}

void BM_ManagerFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Bed(n);
  AudioManager* manager = AudioManager::Instance();
  Runtime::FakeClock& clock = TheWorld().clock;
  for (auto _ : state) {
    clock.AdvanceRealTime(1e-4);
    manager->Update();
  }
  state.counters["controllers"] = manager->ControllerCount();
}
BENCHMARK(BM_ManagerFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The reference: the fade-in level and the follow copies on plain values.
struct PlainPlay {
  float volume = 0.0f;
  float target = 1.0f;
  float startTime = 0.0f;
  float fadeinTime = kLong;
  bool fades = false;
  Runtime::Vector3 position{0.0f};
  Runtime::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Runtime::Vector3 scale{1.0f};
  const PlainPlay* follow = nullptr;
};

void BM_PlainFadeLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TheWorld();
  std::vector<PlainPlay> targets(static_cast<std::size_t>(n));
  std::vector<PlainPlay> plays(static_cast<std::size_t>(n));
  const float start = Runtime::Time::realtimeSinceStartup();
  for (int i = 0; i < n; ++i) {
    PlainPlay& p = plays[static_cast<std::size_t>(i)];
    p.startTime = start;
    p.fades = i % 2 == 0;
    targets[static_cast<std::size_t>(i)].position = Runtime::Vector3(float(i), 1.0f, 2.0f);
    targets[static_cast<std::size_t>(i)].scale = Runtime::Vector3(2.0f);
    if (!p.fades) p.follow = &targets[static_cast<std::size_t>(i)];
  }
  Runtime::FakeClock& clock = TheWorld().clock;
  for (auto _ : state) {
    clock.AdvanceRealTime(1e-4);
    const float now = Runtime::Time::realtimeSinceStartup();
    for (PlainPlay& p : plays) {
      if (p.follow) {
        p.position = p.follow->position;
        p.rotation = p.follow->rotation;
        p.scale = p.follow->scale;
      }
      if (p.fades) {
        const float left = p.fadeinTime - (now - p.startTime);
        p.volume = left > 0.0f ? (1.0f - left / p.fadeinTime) * p.target : p.target;
      }
    }
    benchmark::DoNotOptimize(plays.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFadeLoop)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Where the manager's time goes: the same fade and copies written into the
// engine's own sources and transforms, from a vector of plain structs (no
// controllers, handles or list).
struct EnginePlay {
  Runtime::AudioSource* source = nullptr;
  Runtime::Transform* follow = nullptr;
  float startTime = 0.0f;
  bool fades = false;
};

void BM_PlainEngineLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ManagerBed& bed = Bed(n);
  AudioManager* manager = AudioManager::Instance();
  std::vector<EnginePlay> plays;
  std::size_t target = 0;
  const float start = Runtime::Time::realtimeSinceStartup();
  for (int i = 0; i < manager->ControllerCount(); ++i) {
    auto* c = dynamic_cast<Vantor::AudioSourceController*>(manager->ControllerAt(i));
    const bool fades = i % 2 == 0;
    plays.push_back({c->Source(), fades ? nullptr : bed.targets[target++], start, fades});
  }
  Runtime::FakeClock& clock = TheWorld().clock;
  for (auto _ : state) {
    clock.AdvanceRealTime(1e-4);
    const float now = Runtime::Time::realtimeSinceStartup();
    for (EnginePlay& p : plays) {
      if (p.follow) {
        Runtime::Transform* t = p.source->transform();
        t->SetPosition(p.follow->position());
        t->SetRotation(p.follow->rotation());
        t->SetLocalScale(p.follow->localScale());
      }
      if (p.fades) {
        const float left = kLong - (now - p.startTime);
        p.source->SetVolume(left > 0.0f ? 1.0f - left / kLong : 1.0f);
      }
    }
  }
}
BENCHMARK(BM_PlainEngineLoop)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PooledPlay(benchmark::State& state) {
  TheWorld();
  AudioItem* item = Definition("click", 0.0f);
  item->playMode = AudioItem::AudioPlayMode::SequencePick;
  Runtime::GameObject* usingRoot = Runtime::GameObject::Create("Using");
  Runtime::GameObject* cacheRoot = Runtime::GameObject::Create("Cache");
  auto pool = std::make_shared<Vantor::AudioSourcePool>(usingRoot->transform(), cacheRoot->transform());
  for (auto _ : state) {
    Vantor::AudioController* c = item->Play(pool);
    c->Play();
    c->FinshAudio();
    // The finished controller goes where a frame would end.
    Runtime::ObjectRegistry::FlushPendingDestroys();
  }
  state.counters["free"] = pool->FreeCount();
}
BENCHMARK(BM_PooledPlay)->Unit(benchmark::kMicrosecond);

void BM_FreshSourcePlay(benchmark::State& state) {
  TheWorld();
  Runtime::AudioClip* clip = LongClip();
  Runtime::GameObject* usingRoot = Runtime::GameObject::Create("Using");
  for (auto _ : state) {
    Runtime::GameObject* go = Runtime::GameObject::Create("click");
    auto* source = go->AddComponent<Runtime::AudioSource>();
    go->transform()->SetParent(usingRoot->transform(), true);
    source->SetClip(clip);
    source->SetVolume(1.0f);
    source->SetPitch(1.0f);
    source->SetTime(0.0f);
    source->Play();
    Runtime::Object::DestroyImmediate(go);
  }
}
BENCHMARK(BM_FreshSourcePlay)->Unit(benchmark::kMicrosecond);

int Check() {
  Bed(1000);
  World& world = TheWorld();
  for (int i = 0; i < 10; ++i) world.engine.RunFrame();
  const long before = Bench::Allocations();
  for (int i = 0; i < 1000; ++i) world.engine.RunFrame();
  const long used = Bench::Allocations() - before;
  const int controllers = AudioManager::Instance()->ControllerCount();
  std::printf("%ld allocations in 1000 steady frames of the sound manager over %d controllers\n", used,
              controllers);
  return used == 0 && controllers == 1000 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
