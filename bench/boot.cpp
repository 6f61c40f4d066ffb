// The whole boot of the sample game against loopback servers, with a cold
// and a warm disk cache (time from start to the end of the boot, frames
// taken), and the idle host frame (every service stepped, nothing to do)
// against an empty frame of the runtime.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/update_server.h"
#include "bench/counting_allocator.h"
#include "host/game_root.h"
#include "platform/engine_facts.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/scene/scene.h"

namespace {

namespace fs = std::filesystem;
using SrpEngine::WebGL::WebGLLoader;

// The sample's update server, pointed at by the launch query.
struct Servers {
  App::UpdateServer update{Options()};
  static App::UpdateServerOptions Options() {
    App::UpdateServerOptions options;
    options.folder = GAME_SAMPLE_UPDATE_DIR;
    // The app's own version, so that the query asks for no upgrade.
    options.packageVersion = Platform::EngineFacts::Current().version;
    return options;
  }
  Servers() {
    if (!update.Start()) std::abort();
    SrpEngine::WebGL::WebGLPlatSetting setting;
    setting.queryUrl = update.QueryUrl();
    setting.platType = SrpEngine::WebGL::WebGLPlatType::Android;
    GameRoot::settings().platSetting = setting;
    GameRoot::settings().startJvm = false;
  }
};

Servers& TheServers() {
  static Servers servers;
  return servers;
}

fs::path DataDir() { return fs::temp_directory_path() / ("bench-boot-" + std::to_string(::getpid())); }

// Boots a fresh engine; returns the frames the boot took, or -1 with the
// reason in `failed`.
int BootOnce(Runtime::FakeClock& clock, std::unique_ptr<Runtime::Engine>& engine, std::string* failed = nullptr) {
  bool done = false, ok = false;
  GameRoot::bootObserver().complete = [&](const WebGLLoader::LoadResult& r) {
    done = true;
    ok = r.isSucc;
    if (failed) *failed = r.failedReason;
  };
  engine = std::make_unique<Runtime::Engine>(clock);
  GameRoot::RegisterScenes();
  engine->Start();
  int frames = 0;
  while (!done && frames < 100000) {
    Runtime::HttpClient::Main().Wait(1);
    engine->RunFrame();
    ++frames;
  }
  return ok ? frames : -1;
}

void RunBoot(benchmark::State& state, bool warm) {
  TheServers();
  Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
  Runtime::LogCapture quiet;
  Runtime::Paths::SetPersistentDataPath(DataDir());
  Runtime::FakeClock clock;
  std::unique_ptr<Runtime::Engine> engine;
  if (warm) {
    fs::remove_all(DataDir());
    fs::create_directories(DataDir());
    BootOnce(clock, engine);
    GameRoot::StopServices();
    engine.reset();
  }
  double frames = 0;
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      fs::remove_all(DataDir());
      fs::create_directories(DataDir());
      state.ResumeTiming();
    }
    std::string failed;
    const int taken = BootOnce(clock, engine, &failed);
    if (taken < 0) {
      state.SkipWithError(("the boot failed: " + failed).c_str());
      break;
    }
    frames += taken;
    state.PauseTiming();
    GameRoot::StopServices();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
  fs::remove_all(DataDir());
}

void BM_BootCold(benchmark::State& state) { RunBoot(state, false); }
void BM_BootWarm(benchmark::State& state) { RunBoot(state, true); }
BENCHMARK(BM_BootCold)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BootWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

// A booted host with its game scripts in, stepped until nothing is left to do.
struct IdleHost {
  Runtime::FakeClock clock;
  std::unique_ptr<Runtime::Engine> engine;
  Runtime::LogCapture quiet;
  IdleHost() {
    TheServers();
    Runtime::Paths::SetPersistentDataPath(DataDir());
    fs::create_directories(DataDir());
    BootOnce(clock, engine);
    Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
    for (int i = 0; i < 600; ++i) {
      Runtime::HttpClient::Main().Wait(1);
      engine->RunFrame();
    }
  }
  ~IdleHost() {
    GameRoot::StopServices();
    engine.reset();
    fs::remove_all(DataDir());
  }
};

void BM_IdleHostFrame(benchmark::State& state) {
  IdleHost host;
  const long before = Bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    host.engine->RunFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? double(Bench::Allocations() - before) / double(frames) : 0.0;
}
BENCHMARK(BM_IdleHostFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyRuntimeFrame(benchmark::State& state) {
  Runtime::FakeClock clock;
  Runtime::SceneManager::ClearBuild();
  Runtime::Engine engine(clock);
  engine.Start();
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_EmptyRuntimeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// `--check` steps an idle host and fails when a frame allocates.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") {
    IdleHost host;
    const long before = Bench::Allocations();
    host.engine->RunFrames(200);
    const long used = Bench::Allocations() - before;
    std::printf("allocations in 200 idle host frames: %ld\n", used);
    return used == 0 ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
