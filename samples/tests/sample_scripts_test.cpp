// The sample's scripts run in a Lua state shaped like the host's: the entry
// script from the login bundle, require served from the Lua bundles by file
// name, and fakes of the host objects the scripts call, which record the
// calls and hold the callbacks the host would run later.
#include <lua.hpp>

#include <algorithm>

#include "runtime/assets/text_asset.h"
#include "samples/tests/sample_content.h"

namespace SampleTest {
namespace {

// The host side as the scripts see it. GameRoot.Instance's members insist
// on being called with ':'; anything the host does not offer is nil.
const char* kFakeHost = R"lua(
calls, lines, pending = {}, {}, {}
local function record(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring(select(i, ...)) end
  calls[#calls + 1] = table.concat(parts, " ")
end
local function logger(level)
  return function(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring(select(i, ...)) end
    lines[#lines + 1] = level .. " " .. table.concat(parts, "    ")
  end
end
print_log, print_warning, print_error, c_print = logger("log"), logger("warning"), logger("error"), logger("log")

local root = {}
local function member(name, body)
  root[name] = function(self, ...)
    assert(self == root, "GameRoot.Instance:" .. name .. " called without ':'")
    record(name)
    return body(...)
  end
end
member("GetAssetVersion", function() return "1.0.0" end)
member("GetUpdateUrl", function() return "http://127.0.0.1:9/cdn" end)
member("PreDownloadGameLuaBundles", function(progress, complete)
  pending.gameProgress, pending.gameComplete = progress, complete
end)
member("OnStartRequireGameLua", function() end)
member("PreDownloadXinshouLuaBundles", function(complete) pending.xinshouComplete = complete end)
member("OnStartRequireXinshouLua", function() end)
member("OnEnterGameScene", function() end)
-- The launch query as the scripts read it: QUERY is what its text decodes to.
QUERY = { param_list = {} }
member("GetQueryContent", function() return "query" end)
package.preload["cjson.safe"] = function()
  return { decode = function(text) return text == "query" and QUERY or nil end }
end
GameRoot = { Instance = root }

-- A message client the test drives: `net` holds what the scripts gave it.
net = { sent = {} }
local client = {}
function client:Connect(host, port, isWss, done) record("Connect", host, port, isWss); net.connected = done end
function client:StartReceive() record("StartReceive") end
function client:SendMsg(bytes) net.sent[#net.sent + 1] = bytes end
function client:Disconnect() record("Disconnect"); if net.disconnect then net.disconnect() end end
WebGLSocketNetClient = {
  CreateNetClient = function() record("CreateNetClient"); return client end,
  ListenMessage = function(c, fn) net.receive = fn end,
  ListenDisconnect = function(c, fn) net.disconnect = fn end,
}
function message(msgType, body) return string.char(msgType % 256, math.floor(msgType / 256)) .. body end

GameUtil = { RequestGet = function(url, complete) record("RequestGet", url); pending.get = complete end }
Scheduler = { Delay = function(task, seconds) record("Delay", seconds); pending.delay = task end }
local events = { "OnReqRoleLogin", "OnRoleChangeProf", "OnRoleInfoAck", "OnRoleLevelUp",
                 "OnRequireXinShouLuaBegin", "OnRequireGameLuaBegin", "OnRequireGameLuaEnd",
                 "OnOpenLoadingSceneView", "OnCloseLoadingSceneView", "SetIsInFullScreenView" }
WebGLGameEngineEvent = {}
for _, name in ipairs(events) do
  WebGLGameEngineEvent[name] = function(...) record(name, ...) end
end
LoadPriority = { Normal = "Normal", Sync = "Sync" }
Engine = { Sprite = "Sprite", SpriteAtlas = "SpriteAtlas", Material = "Material" }
PostEffectHelper, WaterWaveCom = "PostEffectHelper", "WaterWaveCom"
local postComponent = {
  StartDistortion = function(self, ...) record("StartDistortion", ...) end,
  StartWave = function(self, ...) record("StartWave", ...) end,
}
Engine.Camera = { main = { GetOrAddComponent = function(self, kind) return postComponent end } }
GameObjects = {
  Create = function(a, b, c)
    if type(a) == "string" then record("GameObjects.Create", a, b) return 1 end
    record("GameObjects.Create", b, c)
  end,
  Release = function(serial) record("GameObjects.Release", serial) end,
}
AssetLoadPools = {
  LoadAsset = function(serial, bundle, asset, kind) record("AssetLoadPools.LoadAsset", bundle, asset, kind) end,
  ReleaseAsset = function(serial) record("AssetLoadPools.ReleaseAsset", serial) end,
}
-- The actor pool answers every request at once with a stand-in instance.
-- Its mover arrives at once.
local function FakeActor()
  local component = { SetDrawPartVisible = function() end }
  function component:SetMoveCallback(cb) self.moved = cb end
  function component:MoveTo(x, y, z, speed)
    record("MoveableObject.MoveTo", x, y, z, speed)
    if self.moved then self.moved(1) end
  end
  return { GetOrAddComponent = function() return component end,
           SetLayerRecursively = function() end,
           transform = { GetPosition = function() return 2, 0, 0 end } }
end
ActorObjectPool = { Instance = {
  LoadPartsActorObject = function(self, serial, bundle, asset, ...)
    record("ActorObjectPool.LoadPartsActorObject", serial, asset)
    local callback, data = select(select("#", ...) - 1, ...)
    callback(serial, true, FakeActor(), data)
  end,
  LoadCommonActorObject = function(self, serial, bundle, asset, ...)
    record("ActorObjectPool.LoadCommonActorObject", serial, asset)
    local callback, data = select(select("#", ...) - 1, ...)
    callback(serial, true, FakeActor(), data)
  end,
  ReleaseActorObject = function(self, serial) record("ActorObjectPool.ReleaseActorObject", serial) end,
  GetWaitingLoadCount = function() return 0 end,
  GetActorObjectCount = function() return 0 end,
  GetGoItemCount = function() return 0 end,
  GetPrefabItemCount = function() return 0 end,
} }
CharacterGhost = { Bind = function(go)
  return { ShowGhost = function(self, ...) record("CharacterGhost.ShowGhost", ...) end }
end }
SrpEngine = { WebGL = { LoadActorObjectCallback = function(f) return f end } }
ActorRender = "ActorRender"
LoadPriority.High = "High"
-- Scene loading answers at once; the logic grid stands in with a straight path.
SceneLoads = {
  LoadScene = function(bundle, scene, mode, complete)
    record("SceneLoads.LoadScene", bundle, scene, mode)
    complete(true)
  end,
  UnloadScene = function(scene) record("SceneLoads.UnloadScene", scene) end,
}
GridFindWay = {
  New = function(w, h, v)
    local grid = {Width = w, Height = h}
    function grid:LoadData(...) record("GridFindWay.LoadData", ...) end
    function grid:FindWay(sx, sy, ex, ey) self.ends = {sx, sy, ex, ey} return true end
    function grid:GenerateInflexPoints(range) end
    function grid:GetPathLenth() return 2 end
    function grid:GetPathPoint(i)
      if i == 0 then return self.ends[1], self.ends[2] end
      return self.ends[3], self.ends[4]
    end
    return grid
  end,
}
-- The sound-name API answers 0 once it has found both callbacks.
AudioToLua = {
  PlayAudio = function(source, loop, begin, ending)
    assert(AudioManager and AudioManager.OnPlayAudioBegin and AudioManager.OnPlayAudioEnd,
      "Lua play audio begin call back is null.")
    record("AudioToLua.PlayAudio", source, loop, begin, ending)
    return 0
  end,
}
-- The quality tiers: the current tier, written through, and its listeners.
QualityConfig = setmetatable({listeners = {}, level = 0, nextHandle = 1}, {
  __index = function(t, k) if k == "QualityLevel" then return rawget(t, "level") end end,
  __newindex = function(t, k, v)
    assert(k == "QualityLevel", k)
    if v == rawget(t, "level") then return end
    rawset(t, "level", v)
    record("QualityConfig.QualityLevel", v)
    for _, fn in pairs(rawget(t, "listeners")) do fn() end
  end,
})
rawset(QualityConfig, "ListenQualityChanged", function(fn)
  local h = rawget(QualityConfig, "nextHandle")
  rawset(QualityConfig, "nextHandle", h + 1)
  rawget(QualityConfig, "listeners")[h] = fn
  return h
end)
rawset(QualityConfig, "UnlistenQualtiy", function(h) rawget(QualityConfig, "listeners")[h] = nil end)
)lua";

// Keeps one Lua state per test on top of the opened bundles. Host fakes and script reads append to
// the same Lua list `calls`, so the position of two entries shows which happened first. Host
// callbacks wait in `pending` and `net` until a test runs them, which lets a test stop between any
// two steps of the boot.
class SampleScripts : public SampleFixture {
 protected:
  // The order matters: script texts are gathered first, then the state gets its libraries, then
  // the fake host that uses them, and last the loader, whose reads are recorded in the fake host's
  // `calls` table.
  void SetUp() override {
    SampleFixture::SetUp();
    // A failed ASSERT in the base only returns from the base's SetUp, so it has to be asked for
    // here. Without this stop the loop would go on with bundles that never opened.
    if (HasFatalFailure()) return;
    for (const ListedBundle& b : luaList) {
      Runtime::AssetBundle* bundle = Bundle(b.name);
      // Scripts are keyed by bare file name, since that is all LuaName leaves of a required path.
      // An asset "x/y/game_main.lua.bytes" is stored as "game_main.lua.bytes". Without a slash
      // rfind gives npos, and adding 1 wraps to 0, which keeps the whole name.
      for (const std::string& asset : bundle->GetAllAssetNames()) {
        auto* text = bundle->LoadAsset<Runtime::TextAsset>(asset);
        ASSERT_NE(text, nullptr);
        files[asset.substr(asset.rfind('/') + 1)] = std::string(text->text());
        // The zero entry makes a script that is never read show up in the final loop over `reads`,
        // where a count of 0 fails.
        reads[asset.substr(asset.rfind('/') + 1)] = 0;
        bundleOf[asset.substr(asset.rfind('/') + 1)] = b.name;
      }
    }
    L = luaL_newstate();
    luaL_openlibs(L);
    // The libraries must be open by now: the fake host calls setmetatable and ipairs and fills
    // package.preload while it loads.
    ASSERT_TRUE(Run(kFakeHost, "=fake host"));
    // require("a.b") reaches the reader as "a/b", as the host's loader gets it.
    lua_pushlightuserdata(L, this);
    // The fixture travels as a light userdata upvalue, because a Lua C function has no `this`. Lua
    // does not own the pointer, so the state must not outlive the fixture; TearDown closes it.
    lua_pushcclosure(L, &SampleScripts::Loader, 1);
    lua_setglobal(L, "sample_loader");
    // Position 2 lies after the preload searcher and before the one for files on disk. So
    // "cjson.safe" still comes from package.preload, while other names are looked for in the
    // bundles first. The extra parentheses around gsub drop its second result, the replacement
    // count, which would otherwise be passed on as another argument. A compile message is raised
    // as an error; a missing script only returns text, so require tries its next searcher.
    ASSERT_TRUE(Run(R"lua(
      table.insert(package.loaders, 2, function(name)
        local chunk, err = sample_loader((name:gsub("%.", "/")))
        if err then error(err) end
        if not chunk then return "\n\tno sample script '" .. name .. "'" end
        return chunk
      end)
    )lua", "=loader"));
  }
  // Googletest runs TearDown even after SetUp failed, so the state may not exist yet.
  void TearDown() override {
    if (L) lua_close(L);
    SampleFixture::TearDown();
  }

  // The host's file name rule: the last part, ".lua" added, ".bytes", lower case.
  static std::string LuaName(std::string name) {
    // "lib/startup.lua" becomes "startup.lua.bytes", and "a/Game_Main" becomes
    // "game_main.lua.bytes". Directories are lost here, so two scripts with the same file name
    // cannot be told apart.
    name = name.substr(name.rfind('/') + 1);
    // The suffix test is case-sensitive and runs before the lowering: "A.LUA" would end as
    // "a.lua.lua.bytes".
    if (!name.ends_with(".lua")) name += ".lua";
    name += ".bytes";
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
  }
  // Compiles a script from the bundles, counting the read: the chunk; nil
  // when absent; nil and the message when it does not compile.
  static int Loader(lua_State* L) {
    auto* self = static_cast<SampleScripts*>(lua_touserdata(L, lua_upvalueindex(1)));
    // lua_tostring gives null for an argument that is neither a string nor a number, and a
    // std::string must not be built from null. Such a call looks up ".lua.bytes" instead.
    const std::string name = LuaName(lua_tostring(L, 1) ? lua_tostring(L, 1) : "");
    auto it = self->files.find(name);
    if (it == self->files.end()) return 0;
    // Counted before compiling, so a script with a syntax error still counts as read. A name that
    // is not found leaves neither a count nor a record.
    ++self->reads[name];
    self->Record("read " + name);
    // The leading "@" tells Lua that the chunk name is a file name, so error messages and
    // tracebacks show it as "game_main.lua.bytes:12:".
    if (luaL_loadbuffer(L, it->second.data(), it->second.size(), ("@" + name).c_str()) != 0) {
      // The message lies on top of the stack. Inserting nil below it gives the pair nil, message
      // that the searcher unpacks as chunk, err.
      lua_pushnil(L);
      lua_insert(L, -2);
      return 2;
    }
    // The compiled function is on top and is returned without being run; the caller decides when
    // to call it.
    return 1;
  }
  // Appends from C++ to the list the fake host's record() fills. With the string on top the table
  // is at -2, so three existing entries give index 4. lua_rawseti pops the string and the final
  // pop removes the table, which leaves the stack as Loader needs it.
  void Record(const std::string& call) {
    lua_getglobal(L, "calls");
    lua_pushstring(L, call.c_str());
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 1);
  }

  // Compiles and runs a chunk, dropping its results. Either failure leaves a message on top, which
  // is reported as a non-fatal failure; callers wrap the call in ASSERT_TRUE where going on makes
  // no sense. The stack is emptied after an error, so the next call starts from a known state.
  bool Run(const std::string& code, const char* chunk) {
    if (luaL_loadbuffer(L, code.data(), code.size(), chunk) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_settop(L, 0);
      return false;
    }
    return true;
  }
  // Runs the entry script as the host does: read through the loader, then run.
  bool RunStartup() { return Run("local chunk = sample_loader('lib/startup.lua'); chunk()", "=host"); }

  // Copies a global Lua array, reading from index 1 to the first nil. The global must be a table.
  // The result is a snapshot: calls recorded later are not in it.
  std::vector<std::string> Strings(const char* global) {
    std::vector<std::string> out;
    lua_getglobal(L, global);
    for (int i = 1;; ++i) {
      lua_rawgeti(L, -1, i);
      // The break leaves the nil and the table on the stack; lua_settop below clears both.
      if (lua_isnil(L, -1)) break;
      out.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_settop(L, 0);
    return out;
  }
  // Zero-based position of the first exact match, or -1 when there is none. Arguments are part of
  // the text, joined by single spaces, so "Delay 0.2" is found but "Delay" alone is not.
  int IndexOf(const std::string& call) {
    const auto all = Strings("calls");
    auto it = std::find(all.begin(), all.end(), call);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
  }
  // Compares whole lines, including the level word that the fake logger puts in front, such as
  // "log" or "error".
  bool HasLine(const std::string& line) {
    const auto all = Strings("lines");
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Evaluates a Lua expression that must yield a number. A run-time error is reported and gives
  // -1.
  double Number(const std::string& expression) {
    const std::string code = "return " + expression;
    // On a syntax error the message takes the chunk's place on the stack. The lua_pcall below then
    // tries to call a string, fails, and reports the failure through the same branch.
    luaL_loadbuffer(L, code.data(), code.size(), "=expression");
    if (lua_pcall(L, 0, 1, 0) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_settop(L, 0);
      return -1;
    }
    // lua_tonumber turns a nil or a table into 0, which a test expecting 0 would accept. The type
    // check keeps the two apart.
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER) << expression;
    double value = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return value;
  }

  // Null until SetUp creates the state; owned by the fixture and closed in TearDown.
  lua_State* L = nullptr;
  std::map<std::string, std::string> files;  // by file name
  // Raised by Loader alone, so it counts real reads from the bundles; a require answered from
  // package.loaded does not add to it.
  std::map<std::string, int> reads;
  std::map<std::string, std::string> bundleOf;
};

TEST_F(SampleScripts, TheEntryScriptDefinesWhatTheHostLooksUp) {
  ASSERT_TRUE(RunStartup());
  for (const char* name : {"GameUpdate", "GameStop", "GameFocus", "GamePause", "OnBaseResLoadSucc",
                           "GetMainRoleLevel", "OnMemoryStateChange", "Collectgarbage", "GetDebugTrackback"}) {
    // A global that was never set reads as nil, so a missing function fails here under its own
    // name.
    lua_getglobal(L, name);
    EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION) << name;
    lua_settop(L, 0);
  }
  // What the host asks before the game has started.
  EXPECT_EQ(Number("GetMainRoleLevel()"), 0);
  EXPECT_GT(Number("Collectgarbage('count')"), 0);
  // Lua's own collectgarbage answers "step" with a boolean, which Number would reject, so the
  // script's function has to return a number.
  EXPECT_GE(Number("Collectgarbage('step')"), 0);
  ASSERT_TRUE(Run("assert(type(GetDebugTrackback()) == 'string')", "=host"));
  // These run before OnBaseResLoadSucc, so none of them may rely on the game scripts being loaded;
  // an error in one would fail the Run.
  ASSERT_TRUE(Run("GameFocus(false) GamePause(true) OnMemoryStateChange(2) GameStop()", "=host"));
  EXPECT_TRUE(HasLine("log [sample] focus false"));
  EXPECT_TRUE(HasLine("log [sample] pause true"));
  EXPECT_TRUE(HasLine("log [sample] memory state 2"));
}

TEST_F(SampleScripts, AFailedBootStartsNothing) {
  ASSERT_TRUE(RunStartup());
  ASSERT_TRUE(Run("OnBaseResLoadSucc(false)", "=host"));
  // The fake members record just their name, without arguments, so this one entry covers every
  // form of the call.
  EXPECT_EQ(IndexOf("PreDownloadGameLuaBundles"), -1);
  EXPECT_EQ(IndexOf("RequestGet http://127.0.0.1:9/cdn/version.txt"), -1);
  EXPECT_TRUE(HasLine("error [sample] the base resources did not load; the game cannot start"));
}

// The whole road: base resources in, the game scripts, the role's login,
// the novice scripts and a few hundred frames of tasks.
TEST_F(SampleScripts, TheGameRunsFromTheBaseResourcesToTheNoviceTasks) {
  ASSERT_TRUE(RunStartup());
  // Only starts the boot. The fakes store the download, request and delay callbacks in `pending`,
  // and nothing continues until the test calls them.
  ASSERT_TRUE(Run("OnBaseResLoadSucc(true)", "=host"));
  EXPECT_TRUE(HasLine("log [sample] asset version 1.0.0"));
  EXPECT_TRUE(HasLine("log [sample] update url http://127.0.0.1:9/cdn"));
  EXPECT_GE(IndexOf("RequestGet http://127.0.0.1:9/cdn/version.txt"), 0);
  EXPECT_GE(IndexOf("Delay 0.2"), 0);
  ASSERT_GE(IndexOf("PreDownloadGameLuaBundles"), 0);
  // Nothing of the game is read before its bundles are in.
  EXPECT_EQ(reads["game_main.lua.bytes"], 0);

  // The test now plays the host: it answers the version request with success and a text, then lets
  // the delayed task run.
  ASSERT_TRUE(Run("pending.get(true, '1.0.0_1.0.0') pending.delay()", "=host"));
  EXPECT_TRUE(HasLine("log [sample] the update server's version.txt holds 1.0.0_1.0.0"));
  EXPECT_TRUE(HasLine("log [sample] login screen shown for 0.2 s"));

  // Progress arrives as a fraction, so 0.5 has to be printed as 50%. Only gameComplete lets the
  // game scripts load.
  ASSERT_TRUE(Run("pending.gameProgress(0.5) pending.gameProgress(1) pending.gameComplete(true)", "=host"));
  EXPECT_TRUE(HasLine("log [sample] game scripts 50%"));
  EXPECT_TRUE(HasLine("log [sample] game started"));
  const int requireGame = IndexOf("OnStartRequireGameLua");
  ASSERT_GE(requireGame, 0);
  // The two checks fix the order OnRequireGameLuaBegin, OnStartRequireGameLua, first read of
  // game_main. If the read were missing, IndexOf would give -1 and this comparison would fail.
  EXPECT_LT(requireGame, IndexOf("read game_main.lua.bytes"));
  EXPECT_LT(IndexOf("OnRequireGameLuaBegin"), requireGame);
  EXPECT_GE(IndexOf("OnReqRoleLogin 1 1 0 0"), 0);
  EXPECT_GE(IndexOf("OnEnterGameScene"), 0);
  // The game asks the engine's loaders for its first assets.
  EXPECT_GE(IndexOf("GameObjects.Create actors/hero hero.prefab"), 0);
  // The fake leaves the serial out of its record, so these lines do not depend on how the scripts
  // number their requests.
  EXPECT_GE(IndexOf("AssetLoadPools.LoadAsset uis/common icon_bag Sprite"), 0);
  EXPECT_GE(IndexOf("AssetLoadPools.LoadAsset uis/common images_atlas.spriteatlas SpriteAtlas"), 0);
  EXPECT_GE(IndexOf("AssetLoadPools.LoadAsset materials/world hero.mat Material"), 0);
  // The sound: the music's and the pool's templates, and the sound-name API.
  EXPECT_GE(IndexOf("GameObjects.Create audio/sample bgm_source.prefab"), 0);
  EXPECT_GE(IndexOf("GameObjects.Create audio/sample sfx_pool.prefab"), 0);
  // The three flags are loop, begin and ending. The fake also asserts that AudioManager has both
  // callbacks, so a script that calls it too early raises an error.
  EXPECT_GE(IndexOf("AudioToLua.PlayAudio ui/click false true true"), 0);
  EXPECT_TRUE(HasLine("log [sample] audio: AudioToLua.PlayAudio answered 0"));
  EXPECT_TRUE(HasLine("log [sample] the launch query names no game server: the network part is skipped"));
  // QUERY has an empty param_list by default, so no server is named and no client may be created.
  EXPECT_EQ(IndexOf("CreateNetClient"), -1);
  EXPECT_EQ(Number("GetMainRoleLevel()"), 1);
  // Fatal, because the next step calls pending.xinshouComplete, which exists only if this request
  // was made.
  ASSERT_GE(IndexOf("PreDownloadXinshouLuaBundles"), 0);

  ASSERT_TRUE(Run("pending.xinshouComplete(true)", "=host"));
  const int requireXinshou = IndexOf("OnStartRequireXinshouLua");
  ASSERT_GE(requireXinshou, 0);
  EXPECT_LT(requireXinshou, IndexOf("read xinshou_guide.lua.bytes"));

  ASSERT_TRUE(Run("for i = 1, 300 do GameUpdate() end", "=host"));
  const auto all = Strings("lines");
  // Only the start of the line is compared, since the role level printed after it depends on how
  // far the tasks got.
  EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                          [](const std::string& l) { return l.starts_with("log [sample] frame 100, role level "); }));
  EXPECT_GE(IndexOf("OnRoleLevelUp 2"), 0);
  EXPECT_GT(Number("GetMainRoleLevel()"), 1);
  ASSERT_TRUE(Run("GameStop()", "=host"));
  EXPECT_TRUE(HasLine("log [sample] assets given back"));

  // Every line the scripts print is marked, and nothing went wrong.
  for (const std::string& line : Strings("lines")) {
    // The prefix holds the level as well, so a line beginning with "warning" or "error" fails here
    // too.
    EXPECT_TRUE(line.starts_with("log [sample] ")) << line;
  }
  // Each file of a read-once bundle is read exactly once, so that the host
  // can release every bundle; the releasable config may be read again.
  for (const auto& [file, count] : reads) {
    // Each script that SetUp found is in `reads`, so one that was never required fails in either
    // branch.
    if (bundleOf[file] == "lua/releasablecfg_ab") {
      EXPECT_GE(count, 1) << file;
    } else {
      EXPECT_EQ(count, 1) << file << " of " << bundleOf[file];
    }
  }
  // A repeated require is normally served from package.loaded without a read. A count above 1
  // therefore shows that the config was let go and fetched again.
  EXPECT_GT(reads["cfg_dialog.lua.bytes"], 1);
}

// With a game server in the launch query the role logs in there, reads the
// pushes, chats once and leaves when the echo is back.
TEST_F(SampleScripts, TheRoleTalksToTheGameServerTheLaunchQueryNames) {
  ASSERT_TRUE(RunStartup());
  // QUERY is replaced before the boot starts, because the fake decoder hands out whatever the
  // global holds at the moment of the call.
  ASSERT_TRUE(Run("QUERY = { param_list = { game_server = '127.0.0.1:7001' } } OnBaseResLoadSucc(true)", "=host"));
  // Neither the version request nor the delay is answered here, so entering the game must not
  // depend on them.
  ASSERT_TRUE(Run("pending.gameComplete(true)", "=host"));
  // The single "host:port" text must reach Connect as two arguments, and the last one, isWss, must
  // be false.
  ASSERT_GE(IndexOf("Connect 127.0.0.1 7001 false"), 0);
  ASSERT_TRUE(Run("net.connected(true)", "=host"));
  EXPECT_GE(IndexOf("StartReceive"), 0);
  EXPECT_EQ(Number("#net.sent"), 1);
  // message() puts the type in front as two bytes, low byte first: type 1 with "Aria" is the bytes
  // 1 and 0 followed by the name. The comparison is turned into 1 or 0 because Number accepts only
  // numbers.
  EXPECT_EQ(Number("(net.sent[1] == message(1, 'Aria')) and 1 or 0"), 1);
  // The receive callback takes the bytes and their length. "welcome Aria" has 12 characters, and
  // the two type bytes make 14.
  ASSERT_TRUE(Run("net.receive(message(2, 'welcome Aria'), 14)"
                  " for i = 1, 3 do local m = message(11, 'push ' .. i) net.receive(m, #m) end", "=host"));
  EXPECT_TRUE(HasLine("log [sample] game server: welcome Aria"));
  EXPECT_TRUE(HasLine("log [sample] game server push 3: push 3"));
  EXPECT_EQ(Number("(net.sent[2] == message(3, 'hello from Aria')) and 1 or 0"), 1);
  // The connection must stay open until the chat echo arrives; the next step delivers it as type
  // 4.
  EXPECT_EQ(IndexOf("Disconnect"), -1);
  ASSERT_TRUE(Run("local m = message(4, 'hello from Aria') net.receive(m, #m)", "=host"));
  EXPECT_TRUE(HasLine("log [sample] game server chat echo: hello from Aria"));
  EXPECT_GE(IndexOf("Disconnect"), 0);
  // The fake client calls the disconnect listener from inside Disconnect, so this line is already
  // there when Run returns.
  EXPECT_TRUE(HasLine("log [sample] game server: disconnected"));
}

}  // namespace
}  // namespace SampleTest
