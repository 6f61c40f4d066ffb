// Every function the binding registry gives the scripts, called from real
// Lua in a booted host with arguments of every kind: all nil, tables,
// numbers (-2^63, NaN, the infinities and other edges), 70,000-byte strings
// that are not UTF-8, userdata and tables wearing an engine class's
// metatable, real and destroyed objects, callbacks (one that raises), and
// mixtures of them; each with and without a live instance as the self. Every
// call must give a value or a Lua error: a crash or a sanitizer report fails
// the run. Frames run between batches of calls, so that what a call leaves
// queued (requests, loads, delayed callbacks) runs too. The functions that
// restart or stop the game run in a fresh host each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/game_root.h"
#include "host/lua_binder.h"
#include "platform/webgl_plat_setting.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/http/http_client.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/net/tcp_socket.h"
#include "runtime/paths.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"
#include "runtime/scene/scene.h"
#include "testsupport/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TestSupport::HttpTestServer;

// The tree that SetUp puts on the update server file by file. Its version.txt supplies the version
// named in the query answer, so the served files and the announced version come from the same
// place.
const fs::path kSample = GAME_SAMPLE_UPDATE_DIR;

// The walk and the calls. binding_sweep_config holds the bound slots, the
// real objects to use and the names to skip or to keep alone; then
// binding_sweep_step(n) makes up to n calls and returns true once all are made.
constexpr const char* kSweep = R"lua(
local config = binding_sweep_config
local NIL = {}
local big = string.rep('\255\254\192\128', 17500)  -- 70,000 bytes, no UTF-8
local fnOk = function() end
local fnErr = function() error('raised by a sweep callback') end

-- ---- the registry's functions ----
local targets, seenFn, seenTable = {}, {}, {}
local function add(name, fn, class)
  if type(fn) ~= 'function' or seenFn[fn] then return end
  seenFn[fn] = true
  local keep = (config.only == nil or config.only[name]) and not config.skip[name]
  if keep then targets[#targets + 1] = {name = name, fn = fn, class = class} end
end
local function sortedKeys(t)
  local keys = {}
  for k in next, t do if type(k) == 'string' then keys[#keys + 1] = k end end
  table.sort(keys)
  return keys
end
local visit
local function visitMeta(name, t, class)
  local mt = debug.getmetatable(t)
  if type(mt) == 'table' then visit(name .. '.<meta>', mt, class) end
end
-- A table of the registry: its functions, its getters and setters, the
-- tables that hold them and its metatable.
visit = function(name, t, class)
  if type(t) ~= 'table' or seenTable[t] then return end
  seenTable[t] = true
  for _, k in ipairs(sortedKeys(t)) do
    local v = rawget(t, k)
    if type(v) == 'function' then
      add(name .. '.' .. k, v, class)
    elseif type(v) == 'table' and k:sub(1, 1) == '.' and k ~= '.base' then
      visit(name .. k, v, class)
    end
  end
  visitMeta(name, t, class)
end
local function resolve(path)
  local t = _G
  for part in path:gmatch('[^.]+') do
    if type(t) ~= 'table' then return nil end
    t = t[part]
  end
  return t
end
for _, path in ipairs(config.slots) do
  local module = path:match('^(.*)%.[^.]+$')
  if module then
    local m = resolve(module)
    if type(m) == 'table' and not seenTable[m] then
      seenTable[m] = true
      visitMeta(module, m, nil)
    end
  end
  local v = resolve(path)
  if type(v) == 'function' then add(path, v, nil) else visit(path, v, v) end
end

-- ---- the values ----
local function isA(value, class)
  local mt = debug.getmetatable(value)
  for _ = 1, 64 do
    if mt == nil then return false end
    if mt == class then return true end
    mt = type(mt) == 'table' and rawget(mt, '.base') or nil
  end
  return false
end
-- A live instance of the class: a real object given by the host, the
-- class's Instance or New, a component added to an object of the sweep's.
local function instanceOf(class)
  if type(class) ~= 'table' then return nil end
  for _, o in ipairs(config.objects) do
    if isA(o, class) and not IsNil(o) then return o end
  end
  local tries = {
    function() return class.Instance end,
    function() return class.New() end,
    function() return config.go:GetOrAddComponent(class) end,
  }
  for _, try in ipairs(tries) do
    local ok, v = pcall(try)
    if ok and type(v) == 'userdata' and isA(v, class) and not IsNil(v) then return v end
  end
  return nil
end
local function forgedAs(class)
  local list = {setmetatable({}, class), create_cfg_ud(class)}
  local p = newproxy()
  debug.setmetatable(p, class)
  list[#list + 1] = p
  return list
end
local engineClass = Engine.GameObject
local anyForged = create_cfg_ud(engineClass)
local kinds = {
  {NIL},
  {{}, {{}, 1, 'x', k = {}}},
  {-2^63, 0/0, 1/0, -1/0, 0, -1, 2^31, 2^53 + 2},
  {big, ''},
  forgedAs(engineClass),
  {config.go, config.transform},
  {config.destroyed},
  {fnOk, fnErr},
  {true},
}
local mixed = {NIL, {}, -2^63, 0/0, 1/0, big, anyForged, true, config.go, fnOk, fnErr, 0, ''}
local maxArgs = 9

local function value(v) if v == NIL then return nil end return v end
-- Every argument set of `n` arguments, from position `first` on.
local function argumentSets(n, first, selfValue, forged)
  local sets = {}
  local function one(pick)
    local args = {}
    if first == 2 then args[1] = selfValue end
    for i = first, n do args[i] = value(pick(i)) end
    sets[#sets + 1] = args
  end
  for _, kind in ipairs(kinds) do
    for _, v in ipairs(kind) do one(function() return v end) end
  end
  for _, v in ipairs(forged) do one(function() return v end) end
  for shift = 1, #mixed do one(function(i) return mixed[(i + shift) % #mixed + 1] end) end
  return sets
end

-- ---- the calls ----
local calls, refused, escaped = 0, 0, {}
local plan = {}
for _, t in ipairs(targets) do
  local forged = t.class and forgedAs(t.class) or {}
  local hasSelf = instanceOf(t.class) ~= nil
  plan[#plan + 1] = {target = t, n = 0, first = 1}
  for n = 1, maxArgs do
    plan[#plan + 1] = {target = t, n = n, first = 1, forged = forged}
    if hasSelf then plan[#plan + 1] = {target = t, n = n, first = 2, forged = forged} end
  end
end
local at, queue = 1, {}
function binding_sweep_step(budget)
  while budget > 0 do
    if #queue == 0 then
      local p = plan[at]
      if not p then return true end
      at = at + 1
      -- Taken afresh: a call before may have finalised or destroyed the last one.
      local selfValue = p.first == 2 and instanceOf(p.target.class) or nil
      for _, args in ipairs(argumentSets(p.n, p.first, selfValue, p.forged or {})) do
        queue[#queue + 1] = {p.target, p.n, args}
      end
    end
    local c = table.remove(queue)
    local ok, err = pcall(c[1].fn, unpack(c[3], 1, c[2]))
    calls = calls + 1
    budget = budget - 1
    if not ok then
      refused = refused + 1
      -- A C++ exception that crossed the Lua frames unhandled.
      if type(err) == 'string' and err:find('C++ exception', 1, true) then
        escaped[#escaped + 1] = c[1].name
      end
    end
  end
  return false
end
function binding_sweep_report()
  return #targets, calls, refused, table.concat(escaped, ', ')
end
)lua";

// Binary mode keeps the served bytes exactly as they are on disk. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts what the sweep makes the host log, keeping none of it.
class CountingSink final : public Runtime::LogSink {
 public:
  // The text is dropped on purpose: the sweep passes 70,000-byte strings through functions that
  // may log them, so keeping the lines could cost a great deal of memory.
  void Write(Runtime::LogType, std::string_view) override { ++lines; }
  long long lines = 0;
};

// Boots the real host against two local HTTP servers: `update` serves the sample tree and `query`
// tells the host where that tree is. A test calls Boot, then Sweep, and reads the totals Sweep
// leaves in the members. Settings, the boot observer, the resolver and the log switches are
// process-wide, so SetUp sets them and TearDown puts them back.
class BindingSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(update.Start());
    ASSERT_TRUE(query.Start());
    // A file is served under its path relative to the sample root, so kSample/a/b.txt answers
    // "/a/b.txt". generic_string keeps the slashes forward on any platform.
    for (const auto& entry : fs::recursive_directory_iterator(kSample)) {
      if (entry.is_regular_file())
        update.SetContent("/" + fs::relative(entry.path(), kSample).generic_string(), ReadFile(entry.path()));
    }
    // A line end left in the version would land inside a JSON string below and make the answer
    // invalid: "1.2\r\n" loses the \n first, then the \r.
    std::string version = ReadFile(kSample / "version.txt");
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    query.SetContent("/query", "{\"ret\":\"ok\",\"param_list\":{\"update_url\":\"" + update.Url() +
                                   "\",\"client_ip\":\"127.0.0.1\",\"fallback_url\":[],"
                                   "\"switch_list\":{\"update_package\":false}},"
                                   "\"version_info\":{\"assets_info\":{\"version\":\"" +
                                   version + "\"}}}");
    // The process id keeps test processes running side by side out of each other's data. Tests in
    // one process share the path, hence the removal before it is created.
    data = fs::temp_directory_path() / ("binding-sweep-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    Runtime::Paths::SetPersistentDataPath(data);
    // Whatever host a call names, its connection goes to this machine.
    Runtime::Net::SetResolver([](const std::string&) {
      return Runtime::Net::ResolveAnswer{{{"127.0.0.1", false}}, ""};
    });

    GameRoot::Settings& s = GameRoot::settings();
    // The settings are one shared object, so they go back to their defaults before this fixture's
    // own values are written; nothing set by an earlier test leaks in.
    s = GameRoot::Settings{};
    s.startJvm = false;
    s.debugBuild = true;
    SrpEngine::WebGL::WebGLPlatSetting setting;
    setting.queryUrl = query.Url() + "/query";
    setting.platType = SrpEngine::WebGL::WebGLPlatType::Android;
    s.platSetting = setting;
    GameRoot::bootObserver() = {};
    // Records each finished boot in order, true for a success. The callback holds `this`, so
    // TearDown has to clear the observer before the fixture is gone.
    GameRoot::bootObserver().complete = [this](const auto& result) { boots.push_back(result.isSucc); };
  }

  // Runs after a fatal failure as well, so it undoes what Sweep may have left half way: the sink
  // added and stderr off. The sink goes first because it is a member of the fixture, and the
  // services stop while the engine still exists.
  void TearDown() override {
    Runtime::Debug::RemoveSink(&sink);
    Runtime::Debug::SetStderrEnabled(true);
    Runtime::Debug::SetFilter(Runtime::LogFilter::All);
    GameRoot::StopServices();
    engine.reset();
    GameRoot::bootObserver() = {};
    Runtime::SceneManager::ClearBuild();
    Runtime::Net::SetResolver(nullptr);
    update.Stop();
    query.Stop();
    std::error_code ec;
    // The error_code overload does not throw, so a directory that cannot be removed does not fail
    // the test.
    fs::remove_all(data, ec);
  }

  // The servers answer in real time while the engine runs on a fake clock, so the HTTP client is
  // waited on before the frame; frames alone would spin without giving the network time.
  void Frame() {
    Runtime::HttpClient::Main().Wait(1);
    engine->RunFrame();
  }
  // Runs no frame if the condition already holds. The bound is real time, since the fake clock
  // says nothing about a hung download, and `done` is tested before the deadline, so a condition
  // met by the last frame still counts.
  bool StepUntil(const std::function<bool()>& done, std::chrono::seconds bound = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
    }
    return true;
  }
  // Needs `boots` empty on entry: with an old entry the wait would end at once and boots[0] would
  // tell of the earlier boot. The chain of && reads boots[0] only after the wait has succeeded,
  // and the host only after a null check.
  bool Boot() {
    engine = std::make_unique<Runtime::Engine>(clock);
    GameRoot::RegisterScenes();
    engine->Start();
    return StepUntil([this] { return !boots.empty(); }) && boots[0] && GameRoot::Instance() &&
           GameRoot::Instance()->IsLuaStateOpening();
  }

  // Runs the sweep in the current host's Lua state; `only` keeps just those
  // functions, `skip` leaves those out (both "Slot.member").
  void Sweep(const std::set<std::string>& only, const std::set<std::string>& skip) {
    Runtime::Lua::LuaState& state = *GameRoot::Instance()->LuaState();
    lua_State* L = state.L();
    lua_newtable(L);
    // Two tables are now on the stack, the config below and the slot list on top. Each
    // lua_setfield at -2 pops the finished inner table into the config.
    lua_newtable(L);
    int n = 0;
    const LuaBindingTable& table = LuaBinder::DefaultTable();
    for (const LuaBinder::Slot& slot : LuaBinder::AllSlots()) {
      // An unbound slot is passed over before `n` grows, so the list has no holes. The script
      // walks it with ipairs, which stops at the first nil.
      if (!table.Has(slot.path)) continue;
      lua_pushstring(L, slot.path.c_str());
      lua_rawseti(L, -2, ++n);
    }
    lua_setfield(L, -2, "slots");
    // Writes a set as a Lua table of name = true, so that the script can test a name with a single
    // index.
    auto names = [L](const std::set<std::string>& set, const char* field) {
      lua_newtable(L);
      for (const std::string& name : set) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, name.c_str());
      }
      lua_setfield(L, -2, field);
    };
    // An empty `only` is left out altogether, because the script takes nil as no limit, while an
    // empty table would keep no function. `skip` is set even when empty, since the script indexes
    // it without a nil check.
    if (!only.empty()) names(only, "only");
    names(skip, "skip");
    // One live object of every type the booted game holds, and an object of
    // the sweep's own for components to be added to.
    Runtime::GameObject* own = Runtime::GameObject::Create("binding sweep");
    Runtime::Lua::PushObject(L, own);
    lua_setfield(L, -2, "go");
    Runtime::Lua::PushObject(L, own->transform());
    lua_setfield(L, -2, "transform");
    Runtime::GameObject* gone = Runtime::GameObject::Create("destroyed by the sweep");
    Runtime::Lua::PushObject(L, gone);
    lua_setfield(L, -2, "destroyed");
    // Destroyed only after it was pushed, so the config holds a userdata whose object is gone.
    // That is the value the destroyed kind passes.
    Runtime::Object::DestroyImmediate(gone);
    lua_newtable(L);
    std::set<const Runtime::Type*> types;
    int objects = 0;
    for (Runtime::Object* object : Runtime::ObjectRegistry::Snapshot()) {
      // insert reports false for a type already seen, so the first object of a type in the
      // snapshot stands for that type.
      if (!types.insert(&object->GetType()).second) continue;
      Runtime::Lua::PushObject(L, object);
      lua_rawseti(L, -2, ++objects);
    }
    lua_setfield(L, -2, "objects");
    lua_setglobal(L, "binding_sweep_config");
    // The chunk reads binding_sweep_config while it loads, so the global must be set before this.
    // Loading walks the registry and builds the plan; the argument sets are made later, one plan
    // entry at a time, inside binding_sweep_step.
    state.DoString(kSweep, "=binding sweep");

    Runtime::Debug::SetStderrEnabled(false);
    Runtime::Debug::AddSink(&sink);
    GameRoot* host = GameRoot::Instance();
    bool restarted = false;
    for (int frames = 0;; ++frames) {
      // Stops a sweep that does not end: 100,000 rounds of 500 calls are 50 million. The assertion
      // leaves only Sweep, not the test, and the totals then stay as they were.
      ASSERT_LT(frames, 100000);
      lua_getglobal(L, "binding_sweep_step");
      lua_pushnumber(L, 500);
      state.Call(1, 1);
      const bool done = lua_toboolean(L, -1);
      lua_pop(L, 1);
      // A restart's first half has taken the state aside; the next frame disposes it.
      restarted = !host->IsLuaStateOpening();
      // Leaves before Frame, which would dispose the state that `L` belongs to. The report below
      // is skipped for the same reason.
      if (restarted) break;
      Frame();
      // Tested after the frame, so that what the last batch left queued runs as well.
      if (done) break;
    }
    if (!restarted) {
      lua_getglobal(L, "binding_sweep_report");
      // The four results lie at -4 to -1 in the order the script returns them. The names at -1 are
      // copied into a std::string before the pop, as Lua owns the characters.
      state.Call(0, 4);
      functions = static_cast<int>(lua_tonumber(L, -4));
      calls = static_cast<long long>(lua_tonumber(L, -3));
      refused = static_cast<long long>(lua_tonumber(L, -2));
      escaped = lua_tostring(L, -1);
      lua_pop(L, 4);
      // One nil on the right clears all three globals. With them gone the collection can free the
      // plan, the values and the userdata they held before the test runs more frames.
      state.DoString("binding_sweep_config, binding_sweep_step, binding_sweep_report = nil collectgarbage()");
      std::printf("binding sweep: %d functions, %lld calls, %lld refused, %lld log lines\n", functions, calls, refused,
                  sink.lines);
    }
  }

  HttpTestServer update, query;
  fs::path data;
  // Declared before the engine, which is built on it, so that it is destroyed after the engine.
  Runtime::FakeClock clock;
  std::unique_ptr<Runtime::Engine> engine;
  std::vector<bool> boots;
  CountingSink sink;
  int functions = 0;
  long long calls = 0, refused = 0;
  std::string escaped;
};

// Names in the form the script builds for its targets, slot path and member joined by a dot. The
// first test passes the set as `skip`, the second passes its names one by one as `only`.
const std::set<std::string> kStopsTheGame = {"GameRoot.Restart", "DeviceTool.Quit"};

TEST_F(BindingSweepTest, EveryBoundFunctionTakesEveryKindOfArguments) {
  ASSERT_TRUE(Boot());
  Sweep({}, kStopsTheGame);
  // The lower bounds catch a walk that finds too little, which would otherwise pass without
  // calling much. A function outside a class gets 35 argument sets (22 single values and 13
  // mixtures) for each count from 0 to 9, so 350 calls; 300 such functions make 105,000.
  EXPECT_GT(functions, 300);
  EXPECT_GT(calls, 100000);
  EXPECT_GT(refused, 0);
  // Holds the names of functions whose error text spoke of a C++ exception, so a failure prints
  // which ones they were. Other Lua errors are expected and counted in `refused`.
  EXPECT_EQ(escaped, "");
  // The host and its game go on.
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_NE(GameRoot::Instance(), nullptr);
  EXPECT_TRUE(GameRoot::Instance()->IsLuaStateOpening());
}

TEST_F(BindingSweepTest, TheGamesStopsTakeEveryKindOfArgumentsEachInAFreshHost) {
  for (const std::string& name : kStopsTheGame) {
    SCOPED_TRACE(name);
    // Boot waits for the first entry, so the result of the name before must go.
    boots.clear();
    ASSERT_TRUE(Boot());
    Sweep({name}, {});
    if (name == "GameRoot.Restart") {
      // The live host among the calls restarted the game: a fresh host boots.
      ASSERT_TRUE(StepUntil([this] { return boots.size() == 2; }));
    }
    ASSERT_TRUE(StepUntil([] { return GameRoot::Instance() && GameRoot::Instance()->IsLuaStateOpening(); }));
    // Compares with a list of the same length filled with true: whether there was one boot or two,
    // all must have succeeded.
    EXPECT_EQ(boots, std::vector<bool>(boots.size(), true));
    // Takes the host down inside the loop, services first as in TearDown, so that the next name
    // starts from a new engine.
    GameRoot::StopServices();
    engine.reset();
  }
}

}  // namespace
