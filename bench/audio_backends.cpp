// The browser and mini-game sound back ends' frames.
//
// BM_WebglManagerFrame: one WebglAudioManager.Update with 64 players in four
// groups playing cached sounds (downloaded once from a loopback server at
// set-up), against BM_PlainPlayerLoop, the same delta sums and end tests
// over a vector of 64 plain structs. BM_WXManagerFrame: one
// WXAudioManager.Update with 64 players playing ready contexts of the
// mini-game runtime stand-in, against the same reference.
//
// `--check` runs 1,000 steady frames of each manager and fails when one
// allocates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/download/webgl_update_url.h"
#include "audio/webgl_audio_manager.h"
#include "audio/wx_audio_manager.h"
#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "core/srp_time.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "testsupport/http_test_server.h"
#include "testsupport/pcm_wav.h"

namespace {

constexpr int kGroups = 4;
constexpr int kPerGroup = 16;
constexpr int kPlayers = kGroups * kPerGroup;
// Clip lengths far beyond any run, so nothing ends while measured.
constexpr float kLong = 1.0e9f;

std::string GroupName(int g) {
  return "group" + std::to_string(g);
}

std::map<std::string, std::int32_t> Groups() {
  std::map<std::string, std::int32_t> groups;
  for (int g = 0; g < kGroups; ++g) groups[GroupName(g)] = kPerGroup;
  return groups;
}

// An engine on a fake clock with the module engine's counter kept in step.
struct Bed {
  Runtime::LogCapture quiet;
  Runtime::FakeClock clock{1.0 / 30.0};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  Bed() {
    engine->Start();
    engine->RunFrame();
  }
  void Frame() {
    engine->RunFrame();
    SrpEngine::Modules::SRPTime::Update();
  }
};

// 64 players of four groups, each playing one of four cached sounds.
struct WebglBed : Bed {
  TestSupport::HttpTestServer server;
  WebglAudioManager manager;
  std::vector<std::unique_ptr<WebGLAudioAssetItem>> items;
  int started = 0;

  WebglBed() {
    if (!server.Start()) return;
    WebGLUpdateUrl::Init(server.Url(), "", {});
    manager.Initialize(Runtime::GameObject::Create("Audio")->transform(), Groups(), 4);
    // 8-bit mono at 1 Hz: 200,000 s in as many bytes.
    const std::string wav = TestSupport::PcmWav(200000, 1, 1, 8);
    for (int g = 0; g < kGroups; ++g) {
      items.push_back(std::make_unique<WebGLAudioAssetItem>("s" + std::to_string(g), GroupName(g), 0, 1000, false,
                                                            static_cast<std::uint16_t>(g + 1), 0.0f, "m"));
      server.SetContent("/s" + std::to_string(g) + "_m.wav", wav);
    }
    for (int i = 0; i < kPlayers; ++i)
      manager.PlayAudio(items[i / kPerGroup].get(), false, 1.0f, [this](int) { ++started; }, {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started < kPlayers && std::chrono::steady_clock::now() < until) {
      Runtime::HttpClient::Main().Wait(5);
      Frame();
      manager.Update();
    }
  }
  ~WebglBed() { manager.Shutdown(); }
  bool ok() const { return started == kPlayers; }
};

// 64 players of four groups, each with a ready, playing context.
struct WXBed : Bed {
  WXAudioManager manager;
  std::vector<std::unique_ptr<WebGLAudioAssetItem>> items;

  WXBed() {
    Platform::WxRuntime::Reset();
    manager.Initialize(nullptr, Groups(), 0);
    for (int i = 0; i < kPlayers; ++i) {
      items.push_back(std::make_unique<WebGLAudioAssetItem>("s" + std::to_string(i), GroupName(i / kPerGroup), 0,
                                                            1000, false, static_cast<std::uint16_t>(i + 1), kLong));
      manager.PlayAudio(items.back().get(), false, 1.0f, {}, {});
    }
    for (auto& context : Platform::WxRuntime::Current().innerAudioContexts) context->RaiseCanplay();
    Frame();
    manager.Update();  // every player starts its context
  }
  ~WXBed() {
    manager.Shutdown();
    Platform::WxRuntime::Reset();
  }
  bool ok() const {
    int playing = 0;
    for (auto& context : Platform::WxRuntime::Current().innerAudioContexts) playing += context->playing() ? 1 : 0;
    return playing == kPlayers;
  }
};

void BM_WebglManagerFrame(benchmark::State& state) {
  WebglBed bed;
  if (!bed.ok()) {
    state.SkipWithError("the sounds did not arrive");
    return;
  }
  for (auto _ : state) bed.manager.Update();
}
BENCHMARK(BM_WebglManagerFrame);

void BM_WXManagerFrame(benchmark::State& state) {
  WXBed bed;
  if (!bed.ok()) {
    state.SkipWithError("the contexts did not start");
    return;
  }
  for (auto _ : state) bed.manager.Update();
}
BENCHMARK(BM_WXManagerFrame);

// The reference: the players' per-frame work over plain structs.
struct PlainPlayer {
  bool idle = false;
  bool loop = false;
  float playTime = 0.0f;
  float length = kLong;
};

void BM_PlainPlayerLoop(benchmark::State& state) {
  Bed bed;
  std::vector<PlainPlayer> players(kPlayers);
  for (auto _ : state) {
    for (PlainPlayer& p : players) {
      if (p.idle || p.loop) continue;
      p.playTime += Runtime::Time::deltaTime();
      if (p.length <= p.playTime) p.idle = true;
    }
    benchmark::DoNotOptimize(players.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainPlayerLoop);

template <class BedT>
int CheckSteady(const char* name) {
  BedT bed;
  if (!bed.ok()) {
    std::fprintf(stderr, "%s: the bed did not start\n", name);
    return 1;
  }
  bed.manager.Update();
  const long before = Bench::Allocations();
  for (int i = 0; i < 1000; ++i) bed.manager.Update();
  const long allocations = Bench::Allocations() - before;
  if (allocations != 0) {
    std::fprintf(stderr, "%s: %ld allocations over 1000 steady frames\n", name, allocations);
    return 1;
  }
  std::printf("%s: no allocation over 1000 steady frames\n", name);
  return 0;
}

int Check() {
  const int webgl = CheckSteady<WebglBed>("WebglAudioManager");
  const int wx = CheckSteady<WXBed>("WXAudioManager");
  return webgl | wx;
}

}  // namespace

int main(int argc, char** argv) {
  return Bench::Main(argc, argv, Check);
}
