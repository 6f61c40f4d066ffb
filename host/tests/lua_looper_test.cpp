/*
 * Drives the looper through engine frames and checks which Lua callbacks run, in what order and
 * with which time values. A small main-loop component on the same object calls the looper's update
 * inside a guard, so a Lua error is logged and the frame carries on. Other tests cover released
 * references, absent Lua globals and the handles given back on destruction. The looper needs its
 * state set before the first frame, where it takes those handles.
 */
#include "host/lua_looper.h"

#include "host/tests/host_lua_test.h"
#include "runtime/clock.h"
#include "runtime/scene/game_object.h"

namespace HostTest {
namespace {

// The host's main loop as far as Lua goes: LuaUpdate inside a guard that
// logs the Lua error, then the rest of the frame.
class MainLoop final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(MainLoop, Runtime::MonoBehaviour)
 public:
  // A raw pointer that does not notice destruction: a test that destroys the looper must clear it
  // first. Null skips the Lua update.
  LuaLooper* looper = nullptr;
  // Counts frames that got past the guard; it would lag behind if an error escaped.
  int restOfFrame = 0;
  void Update() override {
    try {
      if (looper) looper->LuaUpdate();
    } catch (const LuaException& e) {
      Runtime::Debug::LogError(e.message());
    }
    ++restOfFrame;
  }
};

class LuaLooperTest : public HostLuaTest {
 protected:
  void SetUp() override {
    HostLuaTest::SetUp();
    // A power of two, so the halved and divided times in the tests are exact and print without
    // rounding.
    clock.SetFrameDelta(0.125);
    engine->Start();
    Runtime::GameObject* go = Runtime::GameObject::Create("GameRoot");
    loop = go->AddComponent<MainLoop>();
    looper = go->AddComponent<LuaLooper>();
    looper->luaState = state.get();
    loop->looper = looper;
  }
  void TearDown() override {
    // The host destroys the looper before it closes the state.
    if (Runtime::Object* go = loop ? loop->gameObject() : nullptr) Runtime::Object::DestroyImmediate(go);
    HostLuaTest::TearDown();
  }

  MainLoop* loop = nullptr;
  LuaLooper* looper = nullptr;
};

TEST_F(LuaLooperTest, BeatsFireWithTheClocksDeltas) {
  // The frame delta of 0.125 halves to 0.0625 of scaled time, which holds two fixed steps of
  // 0.03125. Hence two "fixed" entries per frame; the update beat gets the scaled and the unscaled
  // delta.
  Runtime::Time::SetTimeScale(0.5f);
  Runtime::Time::SetFixedDeltaTime(0.03125f);
  Run("seen = {}\n"
      "local function add(s) seen[#seen + 1] = s end\n"
      "UpdateBeat:Add(function(d, u) add(string.format('update %g %g', d, u)) end)\n"
      "FixedUpdateBeat:Add(function(d) add(string.format('fixed %g', d)) end)\n"
      "LateUpdateBeat:Add(function() add('late') end)\n"
      "function GameUpdate() add('game') end");
  engine->RunFrames(2);
  EXPECT_EQ(Eval("table.concat(seen, ', ')"),
            "fixed 0.03125, fixed 0.03125, update 0.0625 0.125, game, late, "
            "fixed 0.03125, fixed 0.03125, update 0.0625 0.125, game, late");
  EXPECT_TRUE(looper->UpdateEvent());
  EXPECT_TRUE(looper->LateUpdateEvent());
  EXPECT_TRUE(looper->FixedUpdateEvent());
  EXPECT_TRUE(looper->luaUpdate);
}

TEST_F(LuaLooperTest, LuaErrorReachesTheHostWithItsTextAndTheFrameGoesOn) {
  Run("late = 0\n"
      "LateUpdateBeat:Add(function() late = late + 1 end)\n"
      "function GameUpdate() error('game update broke') end");
  engine->RunFrames(2);
  // The error is raised on the third line of the chunk, and once in each of the two frames.
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "chunk:3: game update broke"), 2);
  EXPECT_EQ(loop->restOfFrame, 2);
  EXPECT_EQ(Eval("late"), "2");

  // A failing update beat stops the frame's "GameUpdate" but not the frame.
  Run("function GameUpdate() game_ran = true end\n"
      "UpdateBeat:Add(function() error('beat broke') end)");
  // The looper took its handle in the first frame and it still refers to the old function, so
  // redefining the global is not enough.
  looper->luaUpdate = state->GetFunction("GameUpdate");
  engine->RunFrame();
  EXPECT_EQ(log.Count(Runtime::LogType::Error, "chunk:2: beat broke"), 1);
  // The beat runs before GameUpdate within one call, so its error skips the function. The late
  // beat is called separately and still counts up to 3.
  EXPECT_EQ(Eval("game_ran"), "nil");
  EXPECT_EQ(loop->restOfFrame, 3);
  EXPECT_EQ(Eval("late"), "3");
}

TEST_F(LuaLooperTest, DroppedReferencesAreReleasedAfterTheUpdates) {
  engine->RunFrame();  // the looper takes its handles
  int live = state->LiveRefCount();
  { LuaFunction dropped = state->GetFunction("print"); }
  // Destroying the handle just queues the release; the reference is freed during the next frame.
  EXPECT_EQ(state->PendingReleaseCount(), 1);
  engine->RunFrame();
  EXPECT_EQ(state->PendingReleaseCount(), 0);
  EXPECT_EQ(state->LiveRefCount(), live);
}

TEST_F(LuaLooperTest, MissingBeatTableDestroysTheLooper) {
  Run("UpdateBeat = nil");
  // Turns false once the looper is destroyed, which is the expected result of the failed start.
  Runtime::Ref<LuaLooper> held(looper);
  loop->looper = nullptr;
  engine->RunFrame();
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Exception, "Lua table UpdateBeat not exists"), 1);
  EXPECT_FALSE(held);
}

TEST_F(LuaLooperTest, MissingGameUpdateIsLoggedAndSkipped) {
  engine->RunFrames(2);
  // One warning over two frames: the lookup is not repeated each frame.
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Warning, "Lua function GameUpdate not exists"), 1);
  EXPECT_EQ(loop->restOfFrame, 2);
  EXPECT_EQ(log.Texts(Runtime::LogType::Error).size(), 0u);
}

TEST_F(LuaLooperTest, DestroyingTheLooperReleasesItsHandles) {
  Run("function GameUpdate() end");
  engine->RunFrame();
  int live = state->LiveRefCount();
  loop->looper = nullptr;
  Runtime::Object::DestroyImmediate(looper);
  // The four handles are the three beat events and GameUpdate, which is why the script defines
  // that function first.
  EXPECT_EQ(state->LiveRefCount(), live - 4);
}

}  // namespace
}  // namespace HostTest
