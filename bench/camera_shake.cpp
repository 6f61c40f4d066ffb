// The camera shake's frames against a plain loop doing the same oscillation
// and averaging.
//
// BM_CameraShake: one shake component over 4 cameras runs 10 overlapping
// shakes on each (long enough never to end), stepped for 10,000 engine
// frames per iteration. BM_PlainShake: the same records in flat arrays; each
// frame works out every record's offset, rotation and GUI offset, averages
// each camera's records and writes its view matrix.
//
// `--check` runs steady frames and fails when one allocates.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"
#include "world/camera_shake.h"

namespace {

constexpr int kCameras = 4;
constexpr int kShakes = 10;
constexpr int kFrames = 10000;
// Seconds per frame on both sides, so one iteration of 10,000 frames covers about 333 seconds of
// shaking.
constexpr float kFrame = 1.0f / 30.0f;

CameraShake::Settings LongShake() {
  CameraShake::Settings s;
  s.numberOfShakes = 1000000;  // over 30 hours of periods
  // The plain loop never shrinks its distance or rotation, so the two sides only match with no
  // decay.
  s.decay = 0.0f;
  return s;
}

struct World {
  // The engine is built from this clock, so the clock is declared first and is destroyed after it.
  Runtime::FakeClock clock{kFrame};
  std::unique_ptr<Runtime::Engine> engine;
  CameraShake* shake = nullptr;
  std::vector<Runtime::Camera*> cameras;

  World() {
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    engine = std::make_unique<Runtime::Engine>(clock);
    engine->Start();
    Runtime::Random::InitState(3);
    Runtime::GameObject* rig = Runtime::GameObject::Create("Shaker");
    // The rig stays inactive until every camera is in the list, so the component first becomes
    // active with the list complete.
    rig->SetActive(false);
    shake = rig->AddComponent<CameraShake>();
    for (int i = 0; i < kCameras; ++i) {
      Runtime::GameObject* go = Runtime::GameObject::Create("Camera" + std::to_string(i));
      go->transform()->SetPosition({static_cast<float>(i), 2.0f, -10.0f});
      // The yaws are 0, 10, 20 and 30 degrees. BM_PlainShake builds the same poses, and the two
      // must change together.
      go->transform()->SetRotation(Runtime::EulerToQuaternion({15.0f, 10.0f * i, 0.0f}));
      cameras.push_back(go->AddComponent<Runtime::Camera>());
      shake->cameras.emplace_back(cameras.back());
    }
    rig->SetActive(true);
    // Each call adds one shake to each camera, which is why Check expects camera 0 to hold kShakes
    // of them.
    for (int i = 0; i < kShakes; ++i) shake->DoShake(LongShake(), nullptr);
  }
  ~World() {
    // The engine has to go before the scenes are reset, so it is ended by hand here rather than by
    // the member's own destructor.
    engine.reset();
    Runtime::SceneManager::Reset();
  }
};

void BM_CameraShake(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) world.engine->RunFrame();
  }
  benchmark::DoNotOptimize(world.cameras[0]->worldToCameraMatrix());
  // Should read 10; a lower count means that shakes ended and the later frames did less work.
  state.counters["shakes"] = world.shake->shakeCount(world.cameras[0]);
}

// The same records as plain data.
struct PlainRecord {
  // Signs of 1 or -1 for the x, y and z swing, drawn once per shake and the same on all cameras.
  float m1, m2, m3;
  // t0 is when the current period began; the phase is counted from it.
  float t0, distance, rotation;
  Runtime::Vector3 position;
  Runtime::Quaternion quaternion;
  Runtime::Vector2 gui;
};

void BM_PlainShake(benchmark::State& state) {
  const CameraShake::Settings s = LongShake();
  const float speed = static_cast<float>(CameraShake::FitPeriod(s.numberOfShakes, s.speed).speed);
  Runtime::RandomGenerator random(3);
  std::array<std::array<PlainRecord, kShakes>, kCameras> records{};
  std::array<Runtime::Matrix4x4, kCameras> worldToLocal{}, view{};
  for (int c = 0; c < kCameras; ++c) {
    const Runtime::Matrix4x4 trs =
        Runtime::TRS({static_cast<float>(c), 2.0f, -10.0f}, Runtime::EulerToQuaternion({15.0f, 10.0f * c, 0.0f}),
                     {1, 1, 1});
    // The cameras' own poses never change in this loop, so the inverse is worked out once, outside
    // the timing.
    worldToLocal[c] = glm::inverse(trs);
  }
  for (int i = 0; i < kShakes; ++i) {
    // One draw per shake, shared by the cameras. A component above 0.5 gives 1 and anything else
    // -1, so (0.7, 0.3, -0.2) becomes 1, -1, -1.
    const Runtime::Vector3 p = random.InsideUnitSphere();
    for (int c = 0; c < kCameras; ++c)
      records[c][i] = {p.x > 0.5f ? 1.f : -1.f, p.y > 0.5f ? 1.f : -1.f, p.z > 0.5f ? 1.f : -1.f, 0.0f,
                       s.distance, 1.0f, {}, {1, 0, 0, 0}, {}};
  }
  float time = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      time += kFrame;
      for (int c = 0; c < kCameras; ++c) {
        Runtime::Vector3 sum(0);
        Runtime::Vector2 gui(0);
        // Starts as all zeros, not as the identity, because it is a running sum that is normalised
        // at the end.
        Runtime::Quaternion q(0, 0, 0, 0);
        for (PlainRecord& r : records[c]) {
          const float phi = (time - r.t0) * speed;
          const float sn = std::sin(phi), cs = std::cos(phi);
          r.position = {sn * r.m1 * s.shakeAmount.x * r.distance, cs * r.m2 * s.shakeAmount.y * r.distance,
                        sn * r.m3 * s.shakeAmount.z * r.distance};
          r.quaternion = Runtime::EulerToQuaternion({cs * r.m1 * s.rotationAmount.x * r.rotation,
                                                     sn * r.m2 * s.rotationAmount.y * r.rotation,
                                                     cs * r.m3 * s.rotationAmount.z * r.rotation});
          r.gui = -Runtime::Vector2(sn * r.m1 * r.distance, cs * r.m2 * r.distance);
          // Restarting the period after a full turn keeps the phase small however long the run
          // lasts. This frame still uses the phase from before the restart.
          if (phi > 2 * std::numbers::pi_v<float>) r.t0 = time;
          sum -= r.position;
          gui += r.gui;
          // q and -q are the same rotation, so each one is flipped to the side of the sum;
          // otherwise opposite signs would cancel out. The first meets a zero sum, where the dot
          // product is 0, and is added negated. Ten identity rotations sum to w = -10, which
          // normalises to -1, still the identity.
          const float sign = glm::dot(q, r.quaternion) > 0 ? 1.0f : -1.0f;
          q = Runtime::Quaternion(q.w + sign * r.quaternion.w, q.x + sign * r.quaternion.x,
                                  q.y + sign * r.quaternion.y, q.z + sign * r.quaternion.z);
        }
        // The average offset and rotation are applied after the camera's own world-to-local
        // matrix, and the -1 scale turns z to the view matrix's direction.
        view[c] = Runtime::TRS(sum / static_cast<float>(kShakes), glm::normalize(q), {1, 1, -1}) * worldToLocal[c];
        // Nothing else reads the GUI offset, so without this the compiler could drop its part of
        // the work.
        benchmark::DoNotOptimize(gui);
      }
      benchmark::DoNotOptimize(view);
    }
  }
}

BENCHMARK(BM_CameraShake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainShake)->Unit(benchmark::kMillisecond);

int Check() {
  World world;
  const long allocations = Bench::SteadyAllocations(60, 600, [&] { world.engine->RunFrame(); });
  std::printf("camera_shake: %ld allocations in 600 steady frames of %d cameras x %d shakes\n", allocations,
              kCameras, kShakes);
  // The shake count is checked as well, since frames whose shakes had ended would pass the
  // allocation test without doing the work.
  return allocations == 0 && world.shake->shakeCount(world.cameras[0]) == kShakes ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
