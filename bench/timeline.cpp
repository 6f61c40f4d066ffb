// One director step of a cut-scene against a plain loop over its clips.
//
// BM_TimelineFrame: a timeline of 50 tracks and 400 clips, 20 of them fly
// clips whose flyers home on a goal far away, the rest clips of a game track
// whose behaviour only counts its frames; one PlayableDirector::Step a
// benchmark iteration (the time wraps). BM_PlainClipLoop: the same 400 clip
// records in an array, the same activity test and per-clip work (a counter,
// or the fly clip's homing step) in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"
#include "runtime/timeline/playable_director.h"
#include "world/cut_scene_clips.h"

namespace {

using namespace Runtime::Timeline;

constexpr int kTracks = 50;
constexpr int kClipsPerTrack = 8;
constexpr int kFlyClips = 20;
constexpr double kClipLength = 2.0;
constexpr float kFrame = 1.0f / 30.0f;
const Runtime::Vector3 kGoal(0, 0, 1e6f);  // never reached: the flyers keep homing

long counted = 0;

class CountingBehaviour final : public PlayableBehaviour {
 public:
  void PrepareFrame(Playable&, const FrameData&) override { ++counted; }
};

class CountingAsset final : public PlayableAsset {
  RUNTIME_OBJECT(CountingAsset, PlayableAsset)
 public:
  CountingAsset() = default;
  std::unique_ptr<PlayableBehaviour> CreatePlayable(PlayableDirector&, Runtime::GameObject*) override {
    return std::make_unique<CountingBehaviour>();
  }
};

void BM_TimelineFrame(benchmark::State& state) {
  Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
  Runtime::FakeClock clock(kFrame);
  Runtime::Engine engine(clock);
  engine.Start();
  auto* timeline = Runtime::New<TimelineAsset>();
  auto* counter = Runtime::New<CountingAsset>();
  Runtime::GameObject* cut = Runtime::GameObject::Create("Cut");
  auto* director = cut->AddComponent<PlayableDirector>();
  int flies = 0;
  for (int t = 0; t < kTracks; ++t) {
    const bool flyTrack = t < kFlyClips / kClipsPerTrack + 1 && flies < kFlyClips;
    TrackAsset& track = timeline->CreateTrack("T" + std::to_string(t), flyTrack ? kFlyCgTrack : "GameTrack");
    for (int c = 0; c < kClipsPerTrack; ++c) {
      TimelineClip& clip = track.CreateClip("c", c * kClipLength * 0.5, kClipLength);
      if (flyTrack && flies < kFlyClips) {
        auto* fly = Runtime::New<FlyCgAsset>();
        const std::string name = "fly" + std::to_string(flies++);
        fly->go.exposedName = name;
        fly->go2.exposedName = name + "b";
        fly->pos = kGoal;
        director->SetReferenceValue(name, Runtime::GameObject::Create(name));
        director->SetReferenceValue(name + "b", Runtime::GameObject::Create(name + "b"));
        clip.start = 0;
        clip.duration = 1e6;
        clip.SetAsset(fly);
      } else {
        clip.SetAsset(counter);
      }
    }
  }
  director->SetPlayableAsset(timeline);
  director->SetExtrapolationMode(DirectorWrapMode::Loop);
  director->Play();
  director->Step(0);
  for (auto _ : state) director->Step(kFrame);
  state.counters["clips"] = kTracks * kClipsPerTrack;
  Runtime::SceneManager::Reset();
}

// The plain form of the same clips.
struct ClipRecord {
  double start, end;
  bool fly, active;
  Runtime::Vector3 position, position2;
};

void BM_PlainClipLoop(benchmark::State& state) {
  std::vector<ClipRecord> clips;
  int flies = 0;
  for (int t = 0; t < kTracks; ++t) {
    const bool flyTrack = t < kFlyClips / kClipsPerTrack + 1 && flies < kFlyClips;
    for (int c = 0; c < kClipsPerTrack; ++c) {
      if (flyTrack && flies < kFlyClips) {
        ++flies;
        clips.push_back({0, 1e6, true, false, {}, {}});
      } else {
        clips.push_back({c * kClipLength * 0.5, c * kClipLength * 0.5 + kClipLength, false, false, {}, {}});
      }
    }
  }
  double duration = 0;
  for (const ClipRecord& c : clips) duration = std::max(duration, c.end);
  double time = 0;
  long count = 0;
  for (auto _ : state) {
    time = std::fmod(time + kFrame, duration);
    for (ClipRecord& c : clips) {
      c.active = time >= c.start && time < c.end;
      if (!c.active) continue;
      if (!c.fly) {
        ++count;
        continue;
      }
      const Runtime::Vector3 d = kGoal - c.position;
      const float length = glm::length(d);
      const Runtime::Vector3 step = length <= 0.00001f ? Runtime::Vector3(0) : d / length * 10.0f * kFrame;
      c.position += step;
      c.position2 += step;
    }
    benchmark::DoNotOptimize(count);
    benchmark::DoNotOptimize(clips.data());
  }
  state.counters["clips"] = static_cast<double>(clips.size());
}

BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainClipLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
