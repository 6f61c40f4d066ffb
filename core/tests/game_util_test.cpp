// The script utilities driven from Lua against a loopback server, with the
// engine's frames on a fake clock and a scratch persistent data folder.
#include "core/game_util.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "core/game_util_lua.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/http/http_client.h"
#include "runtime/http/web_request.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/paths.h"
#include "runtime/scene/transform.h"
#include "testsupport/http_test_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Runtime::LogCapture;
using Runtime::LogType;
using TestSupport::HttpBehaviour;

// An empty component that only serves as the routine host. GameUtil ties its requests to it, so
// destroying its object is how a test takes the host away.
class Host : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(Host, MonoBehaviour)
};

// Binary mode keeps the bytes exact for comparison. A missing file reads as "", the same as an
// empty one, so tests for absence ask fs::exists instead.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "game_util_XXXXXX").string();
  // mkdtemp replaces the X characters inside the buffer it is given, so pattern holds the real
  // folder name afterwards. Failure gives an empty path, which SetUp checks.
  return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Gives every test its own server, engine, Lua state and scratch folder. The routine host,
// time-out, hooks and persistent data path are static settings that outlive a test, so whatever a
// test changes there has to be put back in TearDown.
class GameUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    savedPersistent = Runtime::Paths::PersistentDataPath();
    dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    // The data folder sits one level below the scratch folder. Tests can then place files beside
    // it that count as outside the data folder, yet are still removed with the rest.
    Runtime::Paths::SetPersistentDataPath(dir / "data");
    fs::create_directories(dir / "data");

    hostObject = Runtime::GameObject::Create("GameRoot");
    GameUtil::SetRoutineHost(hostObject->AddComponent<Host>());

    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    state->BeginModule(nullptr);
    RegisterGameUtil(*state);
    state->EndModule();
    // cb(name) builds a callback that stores its result as "ok|text" in got[name], for example
    // "true|hello". Got() reads the same table from C++.
    Lua("base = '" + server.Url() +
        "'\n"
        "got = {}\n"
        "function cb(name) return function(ok, text) got[name] = tostring(ok) .. '|' .. text end end");
    // Counted after registration and the helper chunk, so any later difference comes from
    // references taken by the test itself.
    baseRefs = state->LiveRefCount();
  }

  void TearDown() override {
    // References still waiting for release are dropped before the count, otherwise they would look
    // like leaks. Both steps need the state, so they come before its reset.
    state->ReleasePendingRefs();
    EXPECT_EQ(state->LiveRefCount(), baseRefs);
    state.reset();
    GameUtil::SetRoutineHost(nullptr);
    GameUtil::SetTimeOut(8);
    GameUtil::hooks() = {};
    engine.reset();
    server.Stop();
    Runtime::Paths::SetPersistentDataPath(savedPersistent);
    // With an error code, remove_all reports a failed clean-up instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Runs a chunk; "" on success, else the Lua error text.
  std::string Lua(const std::string& code) {
    try {
      state->DoString(code);
      return "";
    } catch (const Runtime::Lua::LuaException& e) {
      return e.message();
    }
  }

  // got[name]: "true|text" or "false|text" once its callback ran, else "".
  std::string Got(const std::string& name) {
    lua_State* L = state->L();
    lua_getglobal(L, "got");
    lua_getfield(L, -1, name.c_str());
    // The text is copied into a std::string before the pop, because Lua may free a string once
    // nothing refers to it. The pop of two removes the field and the table.
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
    return value;
  }

  // Runs frames until `done` holds; false when 10 s pass first.
  bool FramesUntil(const std::function<bool()>& done) {
    // The limit uses real time, not the fake clock: the server answers in real time, while the
    // fake clock only moves with the frames.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Runtime::HttpClient::Main().Wait(20);
      engine->RunFrame();
    }
    return true;
  }
  // Runs frames until every named callback ran.
  bool FramesUntilGot(std::initializer_list<const char*> names) {
    return FramesUntil([&] {
      for (const char* n : names)
        if (Got(n).empty()) return false;
      return true;
    });
  }

  fs::path Data() const { return dir / "data"; }

  TestSupport::HttpTestServer server;
  // Declared before the engine, which is built from it, so the clock exists first and is destroyed
  // last.
  Runtime::FakeClock clock{0.1};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  std::unique_ptr<Runtime::Lua::LuaState> state;
  Runtime::GameObject* hostObject = nullptr;
  fs::path dir;
  fs::path savedPersistent;
  int baseRefs = 0;
};

TEST_F(GameUtilTest, GetAndPostReportTheBodyOrTheErrorStatus) {
  server.SetContent("/hello", "hello");
  server.SetContent("/post", "posted");
  server.SetContent("/ping", "pong");
  ASSERT_EQ(Lua("GameUtil.RequestGet(base .. '/hello', cb('get'))\n"
                "GameUtil.RequestGet(base .. '/missing', cb('404'))\n"
                "GameUtil.RequestPost(base .. '/post', 'a b&c=\xE4\xB8\xAD', cb('post'))\n"
                "GameUtil.RequestGet(base .. '/ping')\n"
                "GameUtil.RequestPost(base .. '/ping', 'x')\n"
                "GameUtil.RequestGet('file:///etc/hostname', cb('file'))"),
            "");
  // Callbacks never run inside the script's call.
  EXPECT_EQ(Got("get"), "");
  EXPECT_EQ(Got("file"), "");
  ASSERT_TRUE(FramesUntilGot({"get", "404", "post", "file"}));

  EXPECT_EQ(Got("get"), "true|hello");
  EXPECT_EQ(Got("404"), "false|HTTP/1.1 404 Not Found");
  EXPECT_EQ(Got("post"), "true|posted");
  // A file URL is refused through the callback like any other failure, and with the same delay.
  EXPECT_EQ(Got("file"), std::string("false|") + GameUtil::kRefusedUrl);
  auto received = server.LastReceived("/post");
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->method, "POST");
  EXPECT_EQ(received->contentType, "application/x-www-form-urlencoded");
  // The whole body is form-encoded as one value: the space becomes +, & becomes %26, = becomes %3D
  // and each UTF-8 byte gets its own escape. A key=value string therefore does not arrive as a
  // pair.
  EXPECT_EQ(received->body, "a+b%26c%3D%E4%B8%AD");

  // The calls without a callback were sent too; their outcome is dropped.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The two pings have no callback to wait for, so the loop watches the number of requests in
  // flight instead, again with a limit in real time.
  while (Runtime::HttpClient::Main().InFlightCount() > 0 && std::chrono::steady_clock::now() < deadline) {
    Runtime::HttpClient::Main().Wait(20);
    engine->RunFrame();
  }
  EXPECT_EQ(server.Hits("/ping"), 2);
  // The extra third argument matches no accepted form of the call. Only the end of the message is
  // compared, since Lua errors start with the position in the chunk.
  EXPECT_TRUE(Lua("GameUtil.RequestGet(base, cb('x'), 3)")
                  .ends_with("invalid arguments to method: GameUtil.RequestGet"));
}

// Only GET and POST have the time-out: a download and an upload that take
// longer still succeed.
TEST_F(GameUtilTest, TimeOutAppliesToGetAndPostOnly) {
  EXPECT_EQ(GameUtil::http_time_out, 8);
  GameUtil::SetTimeOut(1);
  server.SetContent("/slow", "late");
  // The same delayed path serves all four calls, so the different outcomes can only come from the
  // kind of request and not from the server.
  server.SetBehaviour("/slow", HttpBehaviour::Delay(1500ms));
  WriteFile(Data() / "up.bin", "payload");
  LogCapture log;
  ASSERT_EQ(Lua("GameUtil.RequestGet(base .. '/slow', cb('get'))\n"
                "GameUtil.RequestPost(base .. '/slow', 'x', cb('post'))\n"
                "GameUtil.Download(base .. '/slow', 'slow.txt', cb('download'))\n"
                "assert(GameUtil.Upload(base .. '/slow', 'up.bin', cb('upload')))"),
            "");
  ASSERT_TRUE(FramesUntilGot({"get", "post", "download", "upload"}));
  EXPECT_EQ(Got("get"), "false|Request timeout");
  EXPECT_EQ(Got("post"), "false|Request timeout");
  EXPECT_EQ(Got("download"), "true|");
  EXPECT_EQ(Got("upload"), "true|");
  EXPECT_EQ(ReadFile(Data() / "slow.txt"), "late");
}

TEST_F(GameUtilTest, DownloadStoresTheBodyOnlyWhenItArrivedWhole) {
  server.SetContent("/file.bin", "0123456789");
  server.SetContent("/short", "0123456789");
  // The reply breaks off after 4 of its 10 bytes, which has to count as a failure although a part
  // of the body arrived.
  server.SetBehaviour("/short", HttpBehaviour::Truncated(4));
  // A plain file under this name makes it impossible to create the folder that blocker/x.bin
  // needs.
  WriteFile(Data() / "blocker", "a file where a folder should be");
  WriteFile(Data() / "kept.bin", "old");
  LogCapture log;
  // An absolute path is accepted as long as it lies inside the data folder. The folder abs does
  // not exist yet, so the download has to create it.
  const std::string absolute = (Data() / "abs" / "x.bin").string();
  ASSERT_EQ(Lua("GameUtil.Download(base .. '/file.bin', 'a\\\\b\\\\c.bin', cb('backslash'))\n"
                "GameUtil.Download(base .. '/file.bin', '" +
                absolute +
                "', cb('absolute'))\n"
                "GameUtil.Download(base .. '/missing', 'missing.bin', cb('404'))\n"
                "GameUtil.Download(base .. '/short', 'kept.bin', cb('short'))\n"
                "GameUtil.Download(base .. '/file.bin', 'blocker/x.bin', cb('unwritable'))\n"
                "GameUtil.Download(base .. '/file.bin', '../escape.bin', cb('outside'))"),
            "");
  ASSERT_TRUE(FramesUntilGot({"backslash", "absolute", "404", "short", "unwritable", "outside"}));

  EXPECT_EQ(Got("backslash"), "true|");
  // After C++ and Lua unescaping the path is a\b\c.bin. Its backslashes act as folder separators,
  // and both folders are created on the way.
  EXPECT_EQ(ReadFile(Data() / "a" / "b" / "c.bin"), "0123456789");
  EXPECT_EQ(Got("absolute"), "true|");
  EXPECT_EQ(ReadFile(Data() / "abs" / "x.bin"), "0123456789");
  EXPECT_EQ(Got("404"), "false|HTTP/1.1 404 Not Found");
  EXPECT_FALSE(fs::exists(Data() / "missing.bin"));
  EXPECT_TRUE(Got("short").starts_with("false|"));
  // The old content survives the broken transfer, so the target is not touched before the body is
  // complete.
  EXPECT_EQ(ReadFile(Data() / "kept.bin"), "old");

  EXPECT_EQ(Got("unwritable"), "false|Exception");
  EXPECT_EQ(Got("outside"), "false|Exception");
  EXPECT_FALSE(fs::exists(dir / "escape.bin"));
  EXPECT_EQ(log.CountContaining(LogType::Error, "DownloadHelper Exception:"), 2);
  // Four downloads name this URL, but only the backslash and absolute ones reach the server. The
  // unwritable and outside targets fail before anything is sent.
  EXPECT_EQ(server.Hits("/file.bin"), 2);
}

// The posting twin of Download, for the engine's own callers.
TEST_F(GameUtilTest, DownloadPostWritesTheAnswerOnlyWhenItArrivedWhole) {
  server.SetContent("/answer", "0123456789");
  server.SetContent("/short", "0123456789");
  server.SetBehaviour("/short", HttpBehaviour::Truncated(4));
  WriteFile(Data() / "kept.bin", "old");
  std::map<std::string, std::string> got;
  // Makes a callback that records its result in the format of the Lua cb helper. The name is
  // captured by value because the callback runs long after into() has returned.
  auto into = [&got](std::string name) {
    return [&got, name](bool ok, std::string text) { got[name] = (ok ? "true|" : "false|") + text; };
  };
  GameUtil::DownloadPost(server.Url() + "/answer", "q=a b", "posted\\out.bin", into("whole"));
  GameUtil::DownloadPost(server.Url() + "/short", "q", "kept.bin", into("short"));
  GameUtil::DownloadPost(server.Url() + "/missing", "q", "missing.bin", into("404"));
  // Nothing may be reported inside the call itself, even to a C++ caller.
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(FramesUntil([&] { return got.size() == 3; }));

  EXPECT_EQ(got["whole"], "true|");
  EXPECT_EQ(ReadFile(Data() / "posted" / "out.bin"), "0123456789");
  auto received = server.LastReceived("/answer");
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->method, "POST");
  EXPECT_EQ(received->contentType, "application/x-www-form-urlencoded");
  // As with RequestPost, the = is escaped too: "q=a b" is sent as one encoded value, not as a
  // field q.
  EXPECT_EQ(received->body, "q%3Da+b");
  EXPECT_TRUE(got["short"].starts_with("false|")) << got["short"];
  EXPECT_EQ(ReadFile(Data() / "kept.bin"), "old");
  EXPECT_EQ(got["404"], "false|HTTP/1.1 404 Not Found");
  EXPECT_FALSE(fs::exists(Data() / "missing.bin"));
  std::error_code ec;
  // Walks the whole data folder to show that the failed transfers leave no partial or temporary
  // file behind. Only the new file, the kept one and folders may be there.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(Data(), ec))
    EXPECT_TRUE(e.is_directory() || e.path().filename() == "out.bin" || e.path().filename() == "kept.bin")
        << "left behind: " << e.path();
}

TEST_F(GameUtilTest, UploadPutsTheFileAndRefusesWhatItCannotRead) {
  server.SetContent("/up", "ok");
  // The length is given because of the embedded zero byte. Without it the string would end after
  // "bin" and the test would not show that binary content is sent whole.
  const std::string bytes("bin\0ary", 7);
  WriteFile(Data() / "save.dat", bytes);
  // This file exists and is readable, so the two refusals below are due to its place outside the
  // data folder and not to a missing file.
  WriteFile(dir / "secret.txt", "secret");
  LogCapture log;
  ASSERT_EQ(Lua("assert(GameUtil.Upload(base .. '/up', 'save.dat', cb('put')))\n"
                "assert(GameUtil.Upload(base .. '/missing', 'save.dat', cb('404')))\n"
                "assert(not GameUtil.Upload(base .. '/up', 'nothing.dat', cb('nofile')))\n"
                "assert(not GameUtil.Upload(base .. '/up', '../secret.txt', cb('outside')))\n"
                "assert(not GameUtil.Upload(base .. '/up', '" +
                (dir / "secret.txt").string() + "', cb('absolute')))"),
            "");
  ASSERT_TRUE(FramesUntilGot({"put", "404"}));
  // Refused uploads should stay silent, so a few more frames give a wrong late callback the chance
  // to show up before the checks.
  engine->RunFrames(3);

  EXPECT_EQ(Got("put"), "true|");
  auto received = server.LastReceived("/up");
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->method, "PUT");
  EXPECT_EQ(received->body, bytes);
  // An error status is a failed upload.
  EXPECT_EQ(Got("404"), "false|HTTP/1.1 404 Not Found");
  // Refused uploads return false at once and never call back.
  EXPECT_EQ(Got("nofile"), "");
  EXPECT_EQ(Got("outside"), "");
  EXPECT_EQ(Got("absolute"), "");
  EXPECT_EQ(log.CountContaining(LogType::Error, "Upload Exception:"), 3);
  // Four uploads name this URL and one arrives: the three refused ones are stopped before a
  // request is made, each with its own error in the log.
  EXPECT_EQ(server.Hits("/up"), 1);
}

TEST_F(GameUtilTest, RequestsNeedALiveRoutineHost) {
  server.SetContent("/slow", "late");
  server.SetBehaviour("/slow", HttpBehaviour::Delay(300ms));
  WriteFile(Data() / "up.bin", "x");
  LogCapture log;
  // A request whose host goes away is dropped without a callback.
  ASSERT_EQ(Lua("GameUtil.RequestGet(base .. '/slow', cb('dropped'))"), "");
  EXPECT_EQ(Runtime::HttpClient::Main().InFlightCount(), 1u);
  Runtime::Object::DestroyImmediate(hostObject);
  // Destroying the host cancels the request at once, without a frame in between. The frames that
  // follow only show that no callback comes later.
  EXPECT_EQ(Runtime::HttpClient::Main().InFlightCount(), 0u);
  engine->RunFrames(2);
  EXPECT_EQ(Got("dropped"), "");

  // Without a host the refusal still comes at the next frame, never inside
  // the script's call: a failing callback is the frame's error, not the call's.
  ASSERT_EQ(Lua("GameUtil.RequestGet(base .. '/slow', cb('nohost'))\n"
                "GameUtil.RequestPost(base .. '/slow', 'a=1', cb('post'))\n"
                "GameUtil.Download(base .. '/slow', 'in/file.bin', cb('download'))\n"
                "GameUtil.RequestGet(base .. '/slow', function() error('callback broke') end)\n"
                "uploaded = GameUtil.Upload(base .. '/slow', 'up.bin', cb('upload'))"),
            "");
  EXPECT_EQ(Runtime::HttpClient::Main().InFlightCount(), 0u);  // nothing was sent
  for (const char* name : {"nohost", "post", "download"}) EXPECT_EQ(Got(name), "") << name;
  engine->RunFrame();
  // The two requests and the download report the missing host through their callbacks. Upload
  // differs: it answers with its return value false and leaves the callback alone.
  for (const char* name : {"nohost", "post", "download"})
    EXPECT_EQ(Got(name), std::string("false|") + GameUtil::kNoRoutineHost) << name;
  EXPECT_EQ(log.CountContaining(LogType::Exception, "callback broke"), 1);
  EXPECT_EQ(Lua("assert(uploaded == false)"), "");
  EXPECT_EQ(Got("upload"), "");
}

// Cached values stay alive by reference until replaced or removed, and each
// removal releases its reference at once.
TEST_F(GameUtilTest, CacheKeepsLuaValuesAliveUntilRemoved) {
  // The weak table does not keep its values alive, and each local ends with its do block. After
  // the collection weak.t and weak.f can only still be there because the cache refers to them.
  ASSERT_EQ(Lua("weak = setmetatable({}, {__mode = 'v'})\n"
                "do local t = {n = 1}; weak.t = t; GameUtil.CacheData('t', t) end\n"
                "do local f = function() return 7 end; weak.f = f; GameUtil.CacheData('f', f) end\n"
                "GameUtil.CacheData('s', 'text')\n"
                "collectgarbage('collect')\n"
                "assert(weak.t and GameUtil.GetCacheData('t') == weak.t and weak.t.n == 1)\n"
                "assert(GameUtil.GetCacheData('f')() == 7)\n"
                "assert(GameUtil.GetCacheData('s') == 'text')\n"
                "assert(GameUtil.GetCacheData('never') == nil)"),
            "");
  // One reference for each of the three entries; the plain string takes one as well.
  EXPECT_EQ(state->LiveRefCount(), baseRefs + 3);

  ASSERT_EQ(Lua("GameUtil.CacheData('t', {n = 2})\n"
                "collectgarbage('collect')\n"
                "assert(weak.t == nil and GameUtil.GetCacheData('t').n == 2)"),
            "");
  // Replacing t takes a reference for the new table and gives back the old one, so the count stays
  // at three above the base.
  EXPECT_EQ(state->LiveRefCount(), baseRefs + 3);

  // A key must be a string: nil is refused rather than stored under "".
  EXPECT_EQ(Lua("GameUtil.CacheData(nil, 'v')"),
            "chunk:1: bad argument #1 to 'GameUtil.CacheData' (string expected, got nil)");
  EXPECT_EQ(GameUtil::GetCacheData(""), nullptr);
  EXPECT_EQ(state->LiveRefCount(), baseRefs + 3);

  for (const char* key : {"t", "f", "s"}) GameUtil::DelCacheData(key);
  EXPECT_EQ(state->LiveRefCount(), baseRefs);
  EXPECT_EQ(Lua("collectgarbage('collect')\n"
                "assert(weak.f == nil and GameUtil.GetCacheData('t') == nil)"),
            "");

  // A value cached by a state that has closed reads as nil in the next one.
  ASSERT_EQ(Lua("GameUtil.CacheData('old', {})"), "");
  // Closed explicitly first: the assignment below builds the new state before it destroys the old
  // object, so otherwise both would be open for a moment.
  state->Dispose();
  state = std::make_unique<Runtime::Lua::LuaState>();
  state->BeginModule(nullptr);
  RegisterGameUtil(*state);
  state->EndModule();
  // The new state has its own count after registration. TearDown compares against this value, so
  // the number from the old state must not stay.
  baseRefs = state->LiveRefCount();
  EXPECT_EQ(GameUtil::GetCacheData("old"), nullptr);
  EXPECT_EQ(Lua("assert(GameUtil.GetCacheData('old') == nil)"), "");
}

TEST_F(GameUtilTest, FileSizeAndDeleteStayInsideTheDataFolder) {
  // Sizes are reported in whole units of 1024 bytes, rounded down: 1023 gives 0 and 2048 gives 2.
  // A missing file, a folder and a path outside the data folder all give -1.
  WriteFile(Data() / "k1023", std::string(1023, 'x'));
  WriteFile(Data() / "k2048", std::string(2048, 'x'));
  fs::create_directories(Data() / "sub");
  WriteFile(Data() / "sub" / "gone.txt", "x");
  WriteFile(dir / "outside.txt", std::string(4096, 'x'));
  const std::string outside = (dir / "outside.txt").string();
  LogCapture log;
  ASSERT_EQ(Lua("assert(GameUtil.GetFileInfoLength('k1023') == 0)\n"
                "assert(GameUtil.GetFileInfoLength('k2048') == 2)\n"
                "assert(GameUtil.GetFileInfoLength('nothing') == -1)\n"
                "assert(GameUtil.GetFileInfoLength('sub') == -1)\n"
                "assert(GameUtil.GetFileInfoLength('../outside.txt') == -1)\n"
                "assert(GameUtil.GetFileInfoLength('" +
                outside +
                "') == -1)\n"
                "GameUtil.DeleteFile('sub\\\\gone.txt')\n"
                "GameUtil.DeleteFile('nothing')\n"
                "GameUtil.DeleteFile('../outside.txt')\n"
                "GameUtil.DeleteFile('" +
                outside + "')"),
            "");
  EXPECT_FALSE(fs::exists(Data() / "sub" / "gone.txt"));
  EXPECT_TRUE(fs::exists(dir / "outside.txt"));
  // The outside file is named four times, relative and absolute, for size and for deletion. The
  // names that are merely missing are not logged as refused.
  EXPECT_EQ(log.CountContaining(LogType::Error, "Refused path"), 4);

  // The limit is in bytes and inclusive: 1023 bytes pass a limit of 1023 with 0 and exceed 1022
  // with 2. A missing file gives 1, so a nonzero answer does not always mean too large.
  EXPECT_EQ(GameUtil::IsFileInfoLimit(Data() / "k1023", 1023), 0);
  EXPECT_EQ(GameUtil::IsFileInfoLimit(Data() / "k1023", 1022), 2);
  EXPECT_EQ(GameUtil::IsFileInfoLimit(Data() / "nothing", 10), 1);
}

TEST_F(GameUtilTest, DirectoryNamesUseForwardSlashes) {
  // The name after the last separator is cut off together with a run of slashes before it, so
  // a//b.txt gives a. A trailing slash counts as an empty name, and a file in the root keeps "/".
  const std::pair<const char*, const char*> cases[] = {
      {"a\\b\\c.txt", "a/b"}, {"/root/x/y.bin", "/root/x"},
      {"file.txt", ""},       {"/top.txt", "/"},
      {"a//b.txt", "a"},      {"a/b/", "a/b"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(GameUtil::GetDirectoryName(path), expected) << path;
}

// root(active) -> a(active) -> a1(inactive) -> a11(active, below an inactive one)
//              -> b(active)
TEST_F(GameUtilTest, SetLayerSkipsWhatIsInactiveInTheHierarchy) {
  auto make = [](const char* name, Runtime::GameObject* parent) {
    auto* go = Runtime::GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  };
  auto* root = make("root", nullptr);
  auto* a = make("a", root);
  auto* a1 = make("a1", a);
  auto* a11 = make("a11", a1);
  auto* b = make("b", root);
  // Only a1 is switched off. a11 keeps its own active flag, so skipping it needs the state of the
  // whole parent chain.
  a1->SetActive(false);
  lua_State* L = state->L();
  Runtime::Lua::Push(L, root);
  lua_setglobal(L, "root");

  // A nil object is accepted and does nothing.
  ASSERT_EQ(Lua("GameUtil.SetLayer(root, 5)\nGameUtil.SetLayer(nil, 5)"), "");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(a->layer(), 5);
  EXPECT_EQ(b->layer(), 5);
  EXPECT_EQ(a1->layer(), 0);
  EXPECT_EQ(a11->layer(), 0);
  // The path runs from the root down to the object, whether or not the objects on it are active.
  EXPECT_EQ(GameUtil::GetGameObjectFullPath(a11), "root/a/a1/a11");
  EXPECT_EQ(GameUtil::GetGameObjectFullPath(nullptr), "");

  // Only objects with a renderer; an inactive root changes nothing.
  GameUtil::hooks().hasRenderer = [b](const Runtime::GameObject& go) { return &go == b; };
  GameUtil::SetRendererLayer(root, 7);
  EXPECT_EQ(b->layer(), 7);
  EXPECT_EQ(a->layer(), 5);
  GameUtil::SetLayer(a1, 9);
  EXPECT_EQ(a1->layer(), 0);
}

TEST_F(GameUtilTest, ServiceHooksGiveNeutralAnswersUntilSet) {
  auto* player = Runtime::GameObject::Create("player");
  lua_State* L = state->L();
  Runtime::Lua::Push(L, player);
  lua_setglobal(L, "player");
  // Without hooks the question is answered with false and the web view call does nothing, and
  // neither raises a Lua error.
  ASSERT_EQ(Lua("assert(GameUtil.AudioPlayerIsPlaying(player) == false)\n"
                "GameUtil.OpenWebView('https://example.invalid/', 1, 'title')"),
            "");

  std::string opened;
  GameUtil::hooks().audioPlayerIsPlaying = [player](Runtime::Object* p) { return p == player; };
  GameUtil::hooks().openWebView = [&](const std::string& url, int type, const std::string& title) {
    opened = url + "|" + std::to_string(type) + "|" + title;
  };
  ASSERT_EQ(Lua("assert(GameUtil.AudioPlayerIsPlaying(player) == true)\n"
                "assert(GameUtil.AudioPlayerIsPlaying(nil) == false)\n"
                "GameUtil.OpenWebView('https://example.invalid/', 1, 'title')"),
            "");
  EXPECT_EQ(opened, "https://example.invalid/|1|title");

  LogCapture log;
  // The return value is the elapsed time and the second argument the limit for logging. Even an
  // empty function meets a limit of 0 and is logged, while 60000 is not reached and logs nothing.
  EXPECT_GE(GameUtil::WatchFunRunTime([] {}, 0, "step"), 0);
  EXPECT_EQ(log.CountContaining(LogType::Log, "step WatchFunRunTime :  "), 1);
  GameUtil::WatchFunRunTime([] {}, 60000, "quick");
  EXPECT_EQ(log.CountContaining(LogType::Log, "quick"), 0);
}

}  // namespace
