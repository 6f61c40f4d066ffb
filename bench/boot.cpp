// The whole boot of the sample game against loopback servers, with a cold
// and a warm disk cache (time from start to the end of the boot, frames
// taken), and the idle host frame (every service stepped, nothing to do)
// against an empty frame of the runtime and against a bare host doing the
// same frame's work by hand (BM_BareHostFrame).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/update_server.h"
#include "bench/counting_allocator.h"
#include "host/game_root.h"
#include "platform/engine_facts.h"
#include "render/samples/sample_scene.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/lua/internal.h"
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
  // The quality tiers give the game a pipeline asset: render it as the client does.
  Qel::Rendering::SRP::Samples::RenderWithBuiltinShaders(*engine);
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

// ---- the idle frame's bare reference ----

// The lists the host's services look at in an idle frame, one entry each:
// all empty then, so each is one plain loop that finds nothing.
constexpr struct {
  const char* service;
  int lists;
} kServiceLists[] = {
    {"engine: scene loads, transfers, starts, routines, destroys", 5},
    {"module engine: posted tasks, delayed calls", 2},
    {"Lua: references to drop", 1},
    {"MaterialMgr: renderer records", 1},
    {"LuaBundleLoader: text assets to unload", 1},
    {"WebGLPreLoad: releases", 1},
    {"AssetLoadPools: releases", 1},
    {"GameObjects: instantiations, releases, live instances", 3},
    {"TextWarmup, ShaderWarmup", 2},
    {"WebGLBundleCache: delayed releases, unload queue", 2},
    {"RenderAttachPool: restores", 1},
    // Eight typed pools and the any-type loader's: downloads, loads, answers,
    // retries, the asset sweep and the bundle sweep each.
    {"asset pools", 9 * 6},
    {"loading stack: background downloads, scheduler, disk writes, base resources, all bundles", 5},
    {"GameObjectAttachManager: waiting attaches", 1},
};

constexpr int ServiceListCount() {
  int n = 0;
  for (const auto& s : kServiceLists) n += s.lists;
  return n;
}

int Quiet(lua_State*) { return 0; }

// A plain LuaJIT host doing the idle host frame's work by hand: the sample's
// scripts (the runtime's beat events, the sample's startup and game modules
// read from their sources and brought to the state the booted game idles
// in), the frame's calls through bare lua_pcall (the update beat and
// "GameUpdate", the fixed beat at every fixed step of the host's clock, the
// late beat and one collector step), and the services' checks written out
// as loops over empty lists. Logging is off, as in the idle host.
class BareHost {
 public:
  BareHost() : lists_(ServiceListCount()) {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    for (const char* name : {"print_log", "print_warning", "print_error"}) {
      lua_pushcfunction(L_, Quiet);
      lua_setglobal(L_, name);
    }
    // The runtime's events, as the host's state starts them.
    Check(luaL_loadstring(L_, Runtime::Lua::detail::StartupScript()));
    lua_newtable(L_);
    lua_pushcfunction(L_, Quiet);
    lua_setfield(L_, -2, "logError");
    Check(lua_pcall(L_, 1, 0, 0));
    const std::string lua = GAME_SAMPLE_LUA_DIR;
    std::string path;
    for (const char* bundle : {"login_ab", "game_ab", "gamecfg_ab", "xinshou_ab", "releasablecfg_ab"})
      path += lua + "/" + bundle + "/?.lua;";
    lua_getglobal(L_, "package");
    lua_pushstring(L_, path.c_str());
    lua_setfield(L_, -2, "path");
    lua_pop(L_, 1);
    Check(luaL_dofile(L_, (lua + "/login_ab/lib/startup.lua").c_str()));
    // The booted game: the game scripts in, the attaches started, the guide
    // through its tasks.
    Check(luaL_dostring(L_, R"lua(
      package.preload["cjson.safe"] = function() return {} end
      local function set(f, name, value)
        for i = 1, 64 do
          local n = debug.getupvalue(f, i)
          if n == name then debug.setupvalue(f, i, value) return end
          if n == nil then break end
        end
        error("no upvalue " .. name)
      end
      local game = require("game.game_main")
      local guide = require("xinshou.xinshou_guide")
      set(require("login.login_flow").Update, "game", game)
      set(game.Update, "attachStarted", true)
      set(game.Update, "guide", guide)
      set(guide.Update, "current", #require("xinshou.xinshou_task") + 1)
    )lua"));
  }
  ~BareHost() { lua_close(L_); }

  void Frame() {
    time_ += kDelta;
    lua_getglobal(L_, "UpdateBeat");
    lua_pushnumber(L_, kDelta);
    lua_pushnumber(L_, kDelta);
    Call(2);
    lua_getglobal(L_, "GameUpdate");
    Call(0);
    while (fixedTime_ + kFixedDelta <= time_ + 1e-7) {
      fixedTime_ += kFixedDelta;
      lua_getglobal(L_, "FixedUpdateBeat");
      lua_pushnumber(L_, kFixedDelta);
      Call(1);
    }
    lua_getglobal(L_, "LateUpdateBeat");
    Call(0);
    lua_gc(L_, LUA_GCSTEP, 0);
    for (const std::vector<void*>& list : lists_) {
      for (void* entry : list) benchmark::DoNotOptimize(entry);
    }
    benchmark::ClobberMemory();
  }

 private:
  // The idle host's clock and fixed step.
  static constexpr double kDelta = 1.0 / 30.0;
  static constexpr double kFixedDelta = 0.02f;

  void Call(int nargs) {
    if (lua_pcall(L_, nargs, 0, 0) != 0) lua_pop(L_, 1);
  }
  void Check(int status) {
    if (status == 0) return;
    std::fprintf(stderr, "bare host: %s\n", lua_tostring(L_, -1));
    std::abort();
  }

  lua_State* L_ = nullptr;
  std::vector<std::vector<void*>> lists_;
  double time_ = 0;
  double fixedTime_ = 0;
};

void BM_BareHostFrame(benchmark::State& state) {
  BareHost host;
  for (int i = 0; i < 600; ++i) host.Frame();
  for (auto _ : state) host.Frame();
}
BENCHMARK(BM_BareHostFrame)->Unit(benchmark::kMicrosecond);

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
