/*
 * Checks how scripts are found, named, compiled and released when they come through a FileLoader.
 * A loader becomes the current one just by being constructed and stops being it when destroyed, so
 * tests choose a loader by declaring it. LoaderTest reads real files from a temporary folder
 * through a loader that records reads and releases, while other tests serve texts from memory.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "runtime/lua/file_loader.h"
#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

namespace fs = std::filesystem;

// The default folder reader, counting the release calls.
class CountingLoader : public FileLoader {
 public:
  // Records the name as the runtime asks for it, after dots have become slashes, and then reads
  // normally.
  FileBytes ReadFile(std::string_view name) override {
    reads.emplace_back(name);
    return FileLoader::ReadFile(name);
  }
  void UnloadTextAssets() override {
    ++releases;
    FileLoader::UnloadTextAssets();
  }
  std::vector<std::string> reads;
  int releases = 0;
};

// A loader serving fixed texts; an empty text is an existing, empty file.
class MapLoader : public FileLoader {
 public:
  // An empty string still has a non-null data(), which keeps an existing empty file apart from the
  // FileBytes{} of a missing one.
  FileBytes ReadFile(std::string_view name) override {
    auto it = files.find(std::string(name));
    if (it == files.end()) return {};
    return {it->second.data(), it->second.size()};
  }
  std::map<std::string, std::string> files;
};

class LoaderTest : public LuaFixture {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests running at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("lua_loader_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder / "sub");
    Write("a.lua", "return { name = 'a', source = debug.getinfo(1, 'S').source }");
    Write("sub/b.lua", "return { name = 'b', source = debug.getinfo(1, 'S').source }");
    Write("bad.lua", "return {");
    Write("lib/startup.lua", "started = (started or 0) + 1");
    Write("chain.lua", "return require('sub.b').name .. '+chain'");
    // The search path is in place before the fixture's SetUp, so the files can be found from the
    // start.
    loader.AddSearchPath(folder.string());
    LuaFixture::SetUp();
  }
  void TearDown() override {
    // The fixture is shut down before the folder its loader reads from disappears.
    LuaFixture::TearDown();
    fs::remove_all(folder);
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((folder / name).parent_path());
    // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it.
    std::ofstream(folder / name, std::ios::binary) << text;
  }

  fs::path folder;
  CountingLoader loader;
};

TEST_F(LoaderTest, RequireMapsDotsToFoldersAndNamesTheChunk) {
  EXPECT_EQ(Eval("require('a').source"), "@a");
  EXPECT_EQ(Eval("require('sub.b').source"), "@sub/b");
  EXPECT_EQ(Eval("require('chain')"), "b+chain");
  // Chain requires sub.b itself, yet sub/b appears once, because the earlier require had cached
  // it.
  EXPECT_EQ(loader.reads, (std::vector<std::string>{"a", "sub/b", "chain"}));
  // Released after every compile; a cached module is not read again.
  EXPECT_EQ(loader.releases, 3);
}

TEST_F(LoaderTest, ChunksNamedByFullPathForADebugger) {
  FileLoader::fullPathChunkNames = true;
  std::string a = Eval("require('a').source");
  std::string b = Eval("require('sub.b').source");
  // The flag is static, so it is reset right after use; left on, it would rename the chunks of
  // later tests.
  FileLoader::fullPathChunkNames = false;
  EXPECT_EQ(a, "@" + (folder / "a.lua").string());
  EXPECT_EQ(b, "@" + (folder / "sub" / "b.lua").string());
  // A loader that gives no full path keeps the name asked for.
  MapLoader map;
  map.files["m"] = "return debug.getinfo(1, 'S').source";
  FileLoader::fullPathChunkNames = true;
  std::string m = Eval("require('m')");
  FileLoader::fullPathChunkNames = false;
  EXPECT_EQ(m, "@m");
}

TEST_F(LoaderTest, MissingOrBrokenFileIsAnError) {
  std::string missing = Eval("require('nope')");
  EXPECT_NE(missing.find("module 'nope' not found"), std::string::npos) << missing;
  EXPECT_NE(missing.find("no file 'nope' in the file loader"), std::string::npos) << missing;
  // A failed require must leave no entry, or the next one would take the module as loaded.
  EXPECT_EQ(Eval("package.loaded['nope']"), "nil");

  std::string broken = Eval("require('bad')");
  EXPECT_NE(broken.find("error loading module 'bad'"), std::string::npos) << broken;
  EXPECT_NE(broken.find("bad:1: unexpected symbol"), std::string::npos) << broken;
  EXPECT_EQ(loader.releases, 0);  // nothing compiled
}

TEST_F(LoaderTest, HostRequireAndDoFile) {
  state->Require("sub.b");
  EXPECT_EQ(Eval("package.loaded['sub.b'].name"), "b");
  state->DoFile("lib/startup.lua");
  EXPECT_EQ(Eval("started"), "1");
  // One release for the required module and one for the run-file.
  EXPECT_EQ(loader.releases, 2);  // a run-file is released once, after it ran
  // Unlike require, dofile runs the file again each time, so started goes from 1 to 2. The file
  // returns nothing, hence no results.
  EXPECT_EQ(Eval("select('#', dofile('lib/startup.lua'))"), "0");
  EXPECT_EQ(Eval("started"), "2");
  EXPECT_EQ(Eval("select(2, loadfile('gone.lua'))"), "cannot open gone.lua");
  try {
    state->DoFile("gone.lua");
    FAIL() << "missing run-file did not raise";
  } catch (const LuaException& e) {
    EXPECT_EQ(e.message(), "cannot open gone.lua");
  }
}

TEST_F(LoaderTest, NamesAreArgumentsNeverSource) {
  // A quote in the name stays part of the name.
  try {
    // Pasted into source as require("..."), this name would close the string, run the assignment
    // and comment out the rest.
    state->Require("a\") injected = true --");
    FAIL() << "odd name did not raise";
  } catch (const LuaException& e) {
    EXPECT_NE(e.message().find("module 'a\") injected = true --' not found"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Eval("injected"), "nil");
  // Names leaving the root are refused before any file is opened.
  Write("../escape.lua", "return 1");
  // The file really exists one level above the search folder, so only the refusal of the name can
  // make these lookups fail.
  EXPECT_NE(Eval("require('..escape')").find("not found"), std::string::npos);
  EXPECT_NE(Eval("dofile('../escape.lua')").find("cannot open"), std::string::npos);
  EXPECT_GE(log.CountContaining(Runtime::LogType::Error, "[FileLoader] refused script name ../escape"), 1);
  // It lies outside the folder that TearDown removes, so it has to be deleted here.
  fs::remove(folder.parent_path() / "escape.lua");
}

TEST_F(LuaFixture, EmptyFileIsAnEmptyModuleAndNoLoaderMeansNotFound) {
  {
    MapLoader map;
    map.files["empty"] = "";
    // A chunk that returns nothing makes require store and return true.
    EXPECT_EQ(Eval("require('empty')"), "true");
  }
  EXPECT_EQ(FileLoader::Current(), nullptr);
  EXPECT_NE(Eval("require('other')").find("no file loader"), std::string::npos);
}

TEST_F(LuaFixture, BinaryChunksAreRefusedInEveryFilePath) {
  MapLoader map;
  map.files["text"] = "return 'text'";
  map.files["bin"] = Bytes("string.dump(function() ran = true end)");
  // Compiled Lua chunks start with the escape byte, which shows that the file really holds
  // bytecode and not text.
  ASSERT_EQ(map.files["bin"].substr(0, 1), "\x1b");
  EXPECT_EQ(Eval("require('text')"), "text");
  const char* wrongMode = "attempt to load chunk with wrong mode";
  // The first two raise, while loadfile returns nil and a message, so select picks out the
  // message.
  for (const char* call : {"require('bin')", "dofile('bin')", "select(2, loadfile('bin'))"}) {
    std::string result = Eval(call);
    EXPECT_NE(result.find(wrongMode), std::string::npos) << call << ": " << result;
  }
  EXPECT_EQ(Eval("package.loaded.bin"), "nil");
  // The host's own runs too.
  const std::string bin = map.files["bin"];
  std::function<void()> hostRuns[] = {[&] { state->DoFile("bin"); }, [&] { state->Require("bin"); },
                                      [&] { state->DoString(bin); }};
  for (const auto& run : hostRuns) {
    try {
      run();
      // Recorded without leaving the loop, so the remaining host calls are still tried.
      ADD_FAILURE() << "a binary chunk ran";
    } catch (const LuaException& e) {
      EXPECT_NE(e.message().find(wrongMode), std::string::npos) << e.message();
    }
  }
  EXPECT_EQ(Eval("ran"), "nil");
}

int Answer() {
  return 42;
}

TEST(LuaStateHook, PostBaseLibsHookRunsInEveryNewState) {
  int calls = 0;
  // The hook is static and captures a local by reference, so it must be cleared before this test
  // returns.
  LuaState::SetPostBaseLibsHook([&calls](LuaState& s) {
    ++calls;
    s.BeginModule(nullptr);
    s.BeginStaticLibs("Early");
    s.RegFunction("Answer", Function<&Answer>);
    s.EndStaticLibs();
    s.EndModule();
    lua_pushnil(s.L());  // the stack is reset after the hook
  });
  {
    LuaState first;
    LuaState second;
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lua_gettop(second.L()), 0);
    second.DoString("assert(Early.Answer() == 42)");
  }
  LuaState::SetPostBaseLibsHook({});
  LuaState plain;
  // With the hook cleared, the third state left the count alone.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace LuaTest
