// Costs of the Lua host and the binding runtime against LuaJIT's bare C API
// doing the same work, in one binary:
//   - a call from Lua into a bound C++ function (argument checks, the
//     exception guard) against a hand-written lua_CFunction;
//   - a method call on an engine object and on a plain shared object (member
//     lookup through the class table, the check of the userdata as ours and
//     of the class), against the bare C function;
//   - a call from C++ into a Lua function through a LuaFunction handle (the
//     traceback handler, typed pushes) against lua_rawgeti + lua_pcall, with
//     two numbers and a result, and in the host's shapes without a result
//     (no argument, a number, a text);
//   - require of 2,000 modules through the bundle loader (in-place reads,
//     release after the last file) against luaL_loadbuffer of copies;
//   - building the registry into a state against a bare luaL_openlibs state.
// Every script is generated here; nothing is read from the tree.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "host/lua_binder.h"
#include "host/lua_binding_re_register.h"
#include "host/lua_bundle_loader.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/assets/bundle_file.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/scene/object.h"

namespace {

using namespace Runtime::Lua;

constexpr int kCallsPerRun = 1000;
constexpr int kModules = 2000;

double Add(double a, double b) {
  return a + b;
}

int BareAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
  return 1;
}

// The log line of every registry build would dominate; keep errors only.
struct QuietLog {
  QuietLog() { Runtime::Debug::SetFilter(Runtime::LogFilter::ErrorsOnly); }
};
const QuietLog quiet;

void RunChunk(lua_State* L, const char* code) {
  if (luaL_dostring(L, code) != 0) {
    std::fprintf(stderr, "bench chunk failed: %s\n", lua_tostring(L, -1));
    std::abort();
  }
}

constexpr const char* kCallLoop =
    "local f = ... return function(n) local s = 0 for i = 1, n do s = f(s, 1) end return s end";

// Returns a Lua loop that calls `fn` n times, left on the stack.
void PushCallLoop(lua_State* L, lua_CFunction fn, const char* name) {
  luaL_loadstring(L, kCallLoop);
  lua_pushstring(L, name);
  lua_pushcclosure(L, fn, 1);  // upvalue 1: the member name the binding reports
  lua_call(L, 1, 1);
}

// Runs the loop at the top of the stack kCallsPerRun times per iteration.
void RunLoop(benchmark::State& s, lua_State* L) {
  for (auto _ : s) {
    lua_pushvalue(L, -1);
    lua_pushinteger(L, kCallsPerRun);
    lua_call(L, 1, 1);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  s.SetItemsProcessed(s.iterations() * kCallsPerRun);
}

void LuaToBound(benchmark::State& s) {
  LuaState state;
  lua_State* L = state.L();
  PushCallLoop(L, Function<&Add>, "Calc.Add");
  RunLoop(s, L);
}
BENCHMARK(LuaToBound);

void LuaToBareCFunction(benchmark::State& s) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  PushCallLoop(L, BareAdd, "Calc.Add");
  RunLoop(s, L);
  lua_close(L);
}
BENCHMARK(LuaToBareCFunction);

// ---- methods on objects ----

class Counter : public Runtime::Object {
  RUNTIME_OBJECT(Counter, Runtime::Object)
 public:
  Counter() : Object("counter") {}
  double Add(double a, double b) { return a + b; }
};

struct Tally {
  double Add(double a, double b) { return a + b; }
};

constexpr const char* kMethodLoop =
    "local o = ... return function(n) local s = 0 for i = 1, n do s = o:Add(s, 1) end return s end";

// Leaves the loop over `self:Add` on the stack; `pushSelf` pushes the object.
template <class PushSelf>
void PushMethodLoop(lua_State* L, PushSelf pushSelf) {
  luaL_loadstring(L, kMethodLoop);
  pushSelf();
  lua_call(L, 1, 1);
}

void LuaToEngineObjectMethod(benchmark::State& s) {
  LuaState state;
  state.BeginModule(nullptr);
  state.BeginClass<Runtime::Object>("Object");
  state.EndClass();
  state.BeginClass<Counter, Runtime::Object>("Counter");
  state.RegFunction("Add", Function<&Counter::Add>);
  state.EndClass();
  state.EndModule();
  Counter* counter = Runtime::New<Counter>();
  lua_State* L = state.L();
  PushMethodLoop(L, [&] { PushObject(L, counter); });
  RunLoop(s, L);
  lua_settop(L, 0);
  Runtime::Object::DestroyImmediate(counter);
}
BENCHMARK(LuaToEngineObjectMethod);

void LuaToSharedObjectMethod(benchmark::State& s) {
  LuaState state;
  state.BeginModule(nullptr);
  state.BeginClass<Tally>("Tally");
  state.RegFunction("Add", Function<&Tally::Add>);
  state.EndClass();
  state.EndModule();
  auto tally = std::make_shared<Tally>();
  lua_State* L = state.L();
  PushMethodLoop(L, [&] { PushShared(L, tally); });
  RunLoop(s, L);
  lua_settop(L, 0);
}
BENCHMARK(LuaToSharedObjectMethod);

// The same loop over a table whose Add is the bare C function.
void LuaToBareMethod(benchmark::State& s) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  PushMethodLoop(L, [&] {
    lua_newtable(L);
    lua_pushcfunction(L, [](lua_State* S) {
      lua_pushnumber(S, luaL_checknumber(S, 2) + luaL_checknumber(S, 3));
      return 1;
    });
    lua_setfield(L, -2, "Add");
  });
  RunLoop(s, L);
  lua_close(L);
}
BENCHMARK(LuaToBareMethod);

void CppToLuaFunction(benchmark::State& s) {
  LuaState state;
  state.DoString("function add(a, b) return a + b end");
  LuaFunction add = state.GetFunction("add");
  double sum = 0;
  for (auto _ : s) {
    for (int i = 0; i < kCallsPerRun; ++i) sum = add.Invoke<double>(sum, 1.0);
  }
  benchmark::DoNotOptimize(sum);
  s.SetItemsProcessed(s.iterations() * kCallsPerRun);
  add.Dispose();
}
BENCHMARK(CppToLuaFunction);

void CppToLuaBarePcall(benchmark::State& s) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  RunChunk(L, "function add(a, b) return a + b end");
  lua_getglobal(L, "add");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  double sum = 0;
  for (auto _ : s) {
    for (int i = 0; i < kCallsPerRun; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      lua_pushnumber(L, sum);
      lua_pushnumber(L, 1.0);
      if (lua_pcall(L, 2, 1, 0) != 0) std::abort();
      sum = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
  }
  benchmark::DoNotOptimize(sum);
  s.SetItemsProcessed(s.iterations() * kCallsPerRun);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  lua_close(L);
}
BENCHMARK(CppToLuaBarePcall);

// The host's common shapes, no result: the frame update (no argument), a
// number (focus, pause, memory state) and a text (a GM command, a console
// line). The Lua side counts, so the call is not empty.
constexpr const char* kShapes =
    "n = 0 function tick() n = n + 1 end function num(x) n = n + x end function text(s) n = n + #s end";
const std::string kConsoleLine = "console line";

enum class Shape { None, Number, Text };

void CppToLuaCallShape(benchmark::State& s, Shape shape) {
  LuaState state;
  state.DoString(kShapes);
  LuaFunction fn = state.GetFunction(shape == Shape::None ? "tick" : shape == Shape::Number ? "num" : "text");
  for (auto _ : s) {
    for (int i = 0; i < kCallsPerRun; ++i) {
      if (shape == Shape::None) {
        fn.Call();
      } else if (shape == Shape::Number) {
        fn.Call(1.0);
      } else {
        fn.Call(kConsoleLine);
      }
    }
  }
  s.SetItemsProcessed(s.iterations() * kCallsPerRun);
  fn.Dispose();
}

void CppToLuaBareCallShape(benchmark::State& s, Shape shape) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  RunChunk(L, kShapes);
  lua_getglobal(L, shape == Shape::None ? "tick" : shape == Shape::Number ? "num" : "text");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : s) {
    for (int i = 0; i < kCallsPerRun; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      int nargs = 1;
      if (shape == Shape::None) {
        nargs = 0;
      } else if (shape == Shape::Number) {
        lua_pushnumber(L, 1.0);
      } else {
        lua_pushlstring(L, kConsoleLine.data(), kConsoleLine.size());
      }
      if (lua_pcall(L, nargs, 0, 0) != 0) std::abort();
    }
  }
  s.SetItemsProcessed(s.iterations() * kCallsPerRun);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  lua_close(L);
}
BENCHMARK_CAPTURE(CppToLuaCallShape, no_argument, Shape::None);
BENCHMARK_CAPTURE(CppToLuaBareCallShape, no_argument, Shape::None);
BENCHMARK_CAPTURE(CppToLuaCallShape, number, Shape::Number);
BENCHMARK_CAPTURE(CppToLuaBareCallShape, number, Shape::Number);
BENCHMARK_CAPTURE(CppToLuaCallShape, text, Shape::Text);
BENCHMARK_CAPTURE(CppToLuaBareCallShape, text, Shape::Text);

// ---- require of 2,000 modules ----

std::string ModuleSource(int i) {
  return "local M = {}\nM.id = " + std::to_string(i) +
         "\nfunction M.twice(x) return x * 2 + M.id end\n"
         "M.name = 'module " +
         std::to_string(i) + " of the generated set'\nreturn M\n";
}

std::string ModuleName(int i) {
  return "mod" + std::to_string(i);
}

const std::vector<std::uint8_t>& GameBundleBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    Runtime::BundleFile::Contents contents;
    contents.bundleName = "lua/game_ab";
    for (int i = 0; i < kModules; ++i) {
      std::string src = ModuleSource(i);
      contents.entries.push_back({"game/" + ModuleName(i) + ".lua.bytes", "TextAsset", "",
                                  std::vector<std::uint8_t>(src.begin(), src.end())});
    }
    return Runtime::BundleFile::Encode(contents);
  }();
  return bytes;
}

const std::vector<std::uint8_t>& LoginBundleBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    Runtime::BundleFile::Contents contents;
    contents.bundleName = "lua/login_ab";
    std::string src = "return true\n";
    contents.entries.push_back(
        {"main.lua.bytes", "TextAsset", "", std::vector<std::uint8_t>(src.begin(), src.end())});
    return Runtime::BundleFile::Encode(contents);
  }();
  return bytes;
}

std::shared_ptr<SrpEngine::WebGL::AssetBundleItem> OpenItem(const std::vector<std::uint8_t>& bytes,
                                                            const char* name, int count) {
  auto item = std::make_shared<SrpEngine::WebGL::AssetBundleItem>();
  item->abName = name;
  item->ab = Runtime::AssetBundle::LoadFromMemory(bytes);
  item->assetCount = count;
  return item;
}

void RequireThroughBundleLoader(benchmark::State& s) {
  for (auto _ : s) {
    s.PauseTiming();
    auto state = std::make_unique<LuaState>();
    auto loader = std::make_unique<LuaBundleLoader>();
    loader->SetLuaState(state.get());
    loader->TryAddLuaBundle("lua/login_ab", OpenItem(LoginBundleBytes(), "lua/login_ab", 1));
    auto game = OpenItem(GameBundleBytes(), "lua/game_ab", kModules);
    loader->TryAddLuaBundle("lua/game_ab", game);
    s.ResumeTiming();
    for (int i = 0; i < kModules; ++i) state->Require(ModuleName(i));
    s.PauseTiming();
    if (game->ab) std::abort();  // released after its last file
    loader.reset();
    state.reset();
    Runtime::AssetBundle::UnloadAllAssetBundles(true);
    Runtime::ObjectRegistry::DestroyAll();
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kModules);
}
BENCHMARK(RequireThroughBundleLoader)->Unit(benchmark::kMillisecond);

void LoadBufferOfCopies(benchmark::State& s) {
  std::vector<std::string> sources;
  for (int i = 0; i < kModules; ++i) sources.push_back(ModuleSource(i));
  for (auto _ : s) {
    s.PauseTiming();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    s.ResumeTiming();
    for (int i = 0; i < kModules; ++i) {
      std::string copy = sources[static_cast<std::size_t>(i)];
      std::string chunk = "@" + ModuleName(i);
      if (luaL_loadbuffer(L, copy.data(), copy.size(), chunk.c_str()) != 0) std::abort();
      lua_call(L, 0, 1);
      lua_setglobal(L, ModuleName(i).c_str());
    }
    s.PauseTiming();
    lua_close(L);
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kModules);
}
BENCHMARK(LoadBufferOfCopies)->Unit(benchmark::kMillisecond);

// ---- registry build ----

void StateWithRegistry(benchmark::State& s) {
  LuaBindingReRegister::Install();
  for (auto _ : s) {
    LuaState state;
    state.Start();
    LuaBinder::Bind(state);
    benchmark::DoNotOptimize(state.L());
  }
  LuaBindingReRegister::Uninstall();
}
BENCHMARK(StateWithRegistry)->Unit(benchmark::kMicrosecond);

void RegistryBindOnly(benchmark::State& s) {
  LuaBindingReRegister::Install();
  for (auto _ : s) {
    s.PauseTiming();
    auto state = std::make_unique<LuaState>();
    state->Start();
    s.ResumeTiming();
    LuaBinder::Bind(*state);
    s.PauseTiming();
    state.reset();
    s.ResumeTiming();
  }
  LuaBindingReRegister::Uninstall();
}
BENCHMARK(RegistryBindOnly)->Unit(benchmark::kMicrosecond);

void BareOpenLibsState(benchmark::State& s) {
  for (auto _ : s) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    benchmark::DoNotOptimize(L);
    lua_close(L);
  }
}
BENCHMARK(BareOpenLibsState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
