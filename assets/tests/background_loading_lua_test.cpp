// The scripts' view of the warm-ups, the game events and the editor-mode loader.
#include "assets/background_loading_lua.h"

#include <gtest/gtest.h>

#include <memory>

#include "assets/shader_warmup.h"
#include "assets/text_warmup.h"
#include "assets/webgl_game_engine_event.h"
#include "assets/download/webgl_load_utility.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"

namespace AssetsTest {
namespace {

using namespace SrpEngine::WebGL;

// Fixture that gives each test a fresh Lua state with four bindings registered at global level.
// Snippets run through Lua() and their globals are read back through Global(). The bound warm-up
// and event classes keep static state that outlives the Lua state, so TearDown resets it by hand.
class BackgroundLoadingLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    state->BeginModule(nullptr);
    RegisterShaderWarmup(*state);
    RegisterTextWarmup(*state);
    RegisterWebGLGameEngineEvent(*state);
    RegisterEditorResourceMgr(*state);
    state->EndModule();
    // Taken after registration, so the references the bindings hold themselves are not counted as
    // leaks in TearDown.
    baseRefs = state->LiveRefCount();
  }
  void TearDown() override {
    // Queued releases must be carried out before the comparison, or references already given up
    // would still count as live.
    state->ReleasePendingRefs();
    EXPECT_EQ(state->LiveRefCount(), baseRefs);
    state.reset();
    ShaderWarmup::Clear();
    TextWarmup::Clear();
    WebGLGameEngineEvent::SetIsInFullScreenView(false);
    WebGLGameEngineEvent::ResetRoleFacts();
  }
  // "" on success, else the Lua error text.
  std::string Lua(const std::string& code) {
    // Only Lua errors become text. Any other exception passes through and fails the test.
    try {
      state->DoString(code);
      return "";
    } catch (const Runtime::Lua::LuaException& e) {
      return e.message();
    }
  }
  std::string Global(const char* name) {
    lua_getglobal(state->L(), name);
    std::string value = TopAsText();
    lua_pop(state->L(), 1);
    return value;
  }
  std::string TopAsText() {
    lua_State* L = state->L();
    // Nil and booleans are handled first because lua_tostring returns null for both, which would
    // read as "?". Numbers do convert: a global holding 1 reads as "1".
    if (lua_isnil(L, -1)) return "nil";
    if (lua_isboolean(L, -1)) return lua_toboolean(L, -1) ? "true" : "false";
    const char* text = lua_tostring(L, -1);
    return text ? text : "?";
  }

  // Members are destroyed in reverse order: the Lua state goes first, and the engine goes before
  // the clock it was given.
  Runtime::LogCapture log;
  Runtime::FakeClock clock{0.1};
  Runtime::Engine engine{clock};
  std::unique_ptr<Runtime::Lua::LuaState> state;
  int baseRefs = 0;
};

TEST_F(BackgroundLoadingLuaTest, GameEventsReachTheEngineLayer) {
  // The login passes level 5 and the level-up then passes 6, so the check below sees the later
  // value. Profession 2 and index 3 come from the login alone.
  ASSERT_EQ(Lua("WebGLGameEngineEvent.OnReqRoleLogin(5, 2, 1, 3)\n"
                "WebGLGameEngineEvent.OnRoleLevelUp(6)\n"
                "WebGLGameEngineEvent.SetIsInFullScreenView(true)\n"
                "WebGLGameEngineEvent.OnOpenLoadingSceneView()\n"
                "WebGLGameEngineEvent.OnCloseLoadingSceneView()\n"
                "WebGLGameEngineEvent.OnRequireGameLuaEnd()"),
            "");
  EXPECT_EQ(WebGLGameEngineEvent::roleLevel, 6);
  EXPECT_EQ(WebGLGameEngineEvent::roleProf, 2);
  EXPECT_EQ(WebGLGameEngineEvent::roleIndex, 3);
  EXPECT_TRUE(WebGLLoadUtility::IsUseUIHighPriority());
  // Bad arguments must come back as a Lua error: here a string for the level, then a login with
  // one argument out of four.
  EXPECT_NE(Lua("WebGLGameEngineEvent.OnRoleLevelUp('x')"), "");
  EXPECT_NE(Lua("WebGLGameEngineEvent.OnReqRoleLogin(1)"), "");
}

TEST_F(BackgroundLoadingLuaTest, WarmupAllCallsTheScriptBackOnAnEmptyList) {
  // The script counts its own calls, so a final "1" proves that the callback ran exactly once,
  // even with an Update after it. The shader side is given nil to show that a callback is optional
  // there.
  ASSERT_EQ(Lua("TextWarmup.Initialize(nil)\n"
                "TextWarmup.WamrupAll(function() done = (done or 0) + 1 end)\n"
                "TextWarmup.Update()\n"
                "ShaderWarmup.WamrupAll(nil)\n"
                "ShaderWarmup.Clear()"),
            "");
  EXPECT_EQ(Global("done"), "1");
  EXPECT_TRUE(TextWarmup::IsInitialized());
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "所有Shader烘焙完成"), 1);
}

TEST_F(BackgroundLoadingLuaTest, EditorLoaderAnswersItsFixedValues) {
  // The results go into globals, not locals, because a local would be gone once the chunk ends and
  // Global() could not read it.
  ASSERT_EQ(Lua("exists = EditorResourceMgr.IsExistsAsset('b', 'a')\n"
                "object = EditorResourceMgr.LoadObject('b', 'a', nil)\n"
                "sync = EditorResourceMgr.LoadLevelSync('b', 'a', 0)\n"
                "async = EditorResourceMgr.LoadLevelAsync('b', 'a', 1)\n"
                "path = EditorResourceMgr.GetAssetPath(nil)\n"
                "can = EditorResourceMgr.IsCanLoadAssetInGameObj(nil, 'b', 'a')\n"
                "EditorResourceMgr.CacheOrginalInstanceMapping(nil, nil)\n"
                "EditorResourceMgr.SweepOriginalInstanceIdMap()"),
            "");
  EXPECT_EQ(Global("exists"), "true");
  EXPECT_EQ(Global("object"), "nil");
  EXPECT_EQ(Global("sync"), "false");
  EXPECT_EQ(Global("async"), "nil");
  EXPECT_EQ(Global("path"), "");
  EXPECT_EQ(Global("can"), "true");
  EXPECT_NE(Lua("EditorResourceMgr.LoadObject(1)"), "");
  // A table stands where the earlier calls pass a bundle name, so this one checks the type and not
  // only the number of arguments.
  EXPECT_NE(Lua("EditorResourceMgr.LoadObject({}, 'a')"), "");
}

}  // namespace
}  // namespace AssetsTest
