// The animator and the effect player from real Lua: ListenEvent until the
// handle is disposed, two completions of WaitEvent, a routine resuming on
// WaitEvent(name), the guarded cross-fade's overloads, and the effect's
// finish callback; every Lua reference is released at the end.
#include "actors/animation/animator_lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/animation/animator_events.h"
#include "actors/motion/effect_control.h"
#include "actors/motion/effect_control_lua.h"
#include "core/signal_lua.h"
#include "runtime/engine.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/scene/game_object.h"
#include "testsupport/lua_script.h"

namespace ActorsTest {
namespace {

// Gives each test a fresh Lua state with the animator and the effect player as globals. The
// reference count taken at the end of SetUp is the level to which every test has to return.
class AnimatorLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_unique<Runtime::AnimatorController>();
    Runtime::AnimatorLayerData layer;
    layer.states.resize(2);
    layer.states[0].name = "idle";
    layer.states[0].length = 1;
    layer.states[1].name = "attack";
    layer.states[1].length = 1;
    controller->SetLayers({layer});
    go = Runtime::GameObject::Create("hero");
    animator = go->AddComponent<Runtime::Animator>();
    animator->SetRuntimeAnimatorController(controller.get());
    fx = go->AddComponent<Vantor::EffectControl>();
    state = std::make_unique<Runtime::Lua::LuaState>();
    state->Start();
    // Every BeginModule needs its EndModule. The signal handle and the effect player are
    // registered in the outer module and the animator inside "Engine".
    state->BeginModule(nullptr);
    Vantor::RegisterSignalHandle(*state);
    RegisterEffectControl(*state);
    state->BeginModule("Engine");
    RegisterAnimator(*state);
    state->EndModule();
    state->EndModule();
    Runtime::Lua::Push(state->L(), animator);
    lua_setglobal(state->L(), "animator");
    Runtime::Lua::Push(state->L(), fx);
    lua_setglobal(state->L(), "fx");
    // Taken after the registrations and globals are in place, so that later differences come from
    // the test's own scripts.
    baseRefs = state->LiveRefCount();
  }
  void TearDown() override {
    // Dropping the globals and collecting garbage first lets go of whatever the scripts still
    // held. ReleasePendingRefs must follow before the count is read, and the count needs the state
    // alive, so the resets come last.
    Lua("animator = nil fx = nil collectgarbage()");
    state->ReleasePendingRefs();
    EXPECT_EQ(state->LiveRefCount(), baseRefs) << "Lua references left";
    state.reset();
    engine.reset();
  }
  // Returns an empty string on success and the error text otherwise, which is why the tests
  // compare the result with "".
  std::string Lua(const std::string& code) { return TestSupport::RunLua(*state, code); }
  // Returns the global's value as text; an unset global reads as "nil".
  std::string Global(const char* name) { return TestSupport::LuaGlobal(*state, name); }
  // Usable only after a script has listened or waited, because that is what adds the component,
  // and only while go exists.
  Vantor::AnimatorEventDispatcher* Dispatcher() { return go->GetComponent<Vantor::AnimatorEventDispatcher>(); }

  Runtime::FakeClock clock{0.25};
  std::unique_ptr<Runtime::Engine> engine = std::make_unique<Runtime::Engine>(clock);
  std::unique_ptr<Runtime::AnimatorController> controller;
  Runtime::GameObject* go = nullptr;
  Runtime::Animator* animator = nullptr;
  Vantor::EffectControl* fx = nullptr;
  std::unique_ptr<Runtime::Lua::LuaState> state;
  int baseRefs = 0;
};

TEST_F(AnimatorLuaTest, ListenEventUntilDisposed) {
  ASSERT_EQ(Lua(R"(
    got = ""
    h = animator:ListenEvent("hit", function(param, info) got = got .. param .. ":" .. info.normalizedTime .. ";" end)
  )"), "");
  Runtime::AnimatorStateInfo info;
  info.normalizedTime = 0.5f;
  Dispatcher()->DispatchEvent("hit", "p1", info);
  Dispatcher()->DispatchEvent("hit", "p2", info);
  // Clearing h as well as disposing of it leaves no global holding the handle. The dispatcher
  // itself stays on the object, so "p3" can still be sent and must reach no one.
  ASSERT_EQ(Lua("h:Dispose() h = nil"), "");
  Dispatcher()->DispatchEvent("hit", "p3", info);
  EXPECT_EQ(Global("got"), "p1:0.5;p2:0.5;");
}

TEST_F(AnimatorLuaTest, TwoCompletionsFireOnceEach) {
  ASSERT_EQ(Lua(R"(
    a, b = 0, 0
    animator:WaitEvent("hit", function(param) a = a + 1 end)
    animator:WaitEvent("hit", function(param) b = b + 1 end)
  )"), "");
  Dispatcher()->DispatchEvent("hit", "", {});
  Dispatcher()->DispatchEvent("hit", "", {});
  EXPECT_EQ(Global("a"), "1");
  EXPECT_EQ(Global("b"), "1");
  state->ReleasePendingRefs();
  // Checked while the animator global is still alive, so the callbacks' references must have been
  // given up by firing and not by the cleanup in TearDown.
  EXPECT_EQ(state->LiveRefCount(), baseRefs);  // released when fired
}

TEST_F(AnimatorLuaTest, ARoutineResumesAfterTheDispatch) {
  ASSERT_EQ(Lua(R"(
    step = "waiting"
    coroutine.start(function()
      coroutine.yield(animator:WaitEvent("hit"))
      step = "resumed"
    end)
  )"), "");
  // Two passes without the event show that the routine really waits for it and does not merely
  // skip one frame.
  EXPECT_TRUE(state->ResumeRoutines(0.1f));
  EXPECT_TRUE(state->ResumeRoutines(0.1f));
  EXPECT_EQ(Global("step"), "waiting");
  Dispatcher()->DispatchEvent("hit", "", {});
  // The routine polls its wait, so after the dispatch it takes another pass to move on to the next
  // statement.
  EXPECT_TRUE(state->ResumeRoutines(0.1f));
  EXPECT_EQ(Global("step"), "resumed");
  // A finished routine is removed from the state's list.
  EXPECT_EQ(state->RoutineCount(), 0);
}

// The handle from ListenEvent is deliberately not kept and the wait never fires, so destroying the
// object is the only thing that can release the two Lua functions.
TEST_F(AnimatorLuaTest, ListenersDieWithTheAnimatorObject) {
  ASSERT_EQ(Lua(R"(animator:ListenEvent("hit", function() end))"), "");
  ASSERT_EQ(Lua(R"(animator:WaitEvent("hit", function() end))"), "");
  // From here on go and animator must not be used. TearDown keeps to this: it touches just the Lua
  // globals, the state and the engine.
  Runtime::Object::DestroyImmediate(go);
  // TearDown checks the counter.
}

TEST_F(AnimatorLuaTest, CrossFadeOverloadsAndHasController) {
  // Confirms how the helper shows an unset global, so that the "true" read below must have been
  // set by the script.
  EXPECT_EQ(Global("nothing"), "nil");
  ASSERT_EQ(Lua(R"(has = tostring(animator:HasController()))"), "");
  EXPECT_EQ(Global("has"), "true");
  // The first call names an existing state and passes. The second asks for a missing state on
  // layer 0 and is dropped. The third passes an arbitrary hash with layer -1, for which no check
  // is made. Two requests remain, and index 1 is the third call.
  ASSERT_EQ(Lua(R"(
    animator:CrossFadeInFixedTimeEx("attack", 0.2)
    animator:CrossFadeInFixedTimeEx("missing", 0.2, 0)
    animator:CrossFadeInFixedTimeEx(12345, 0.2, -1, 0.1, 0.5)
  )"), "");
  ASSERT_EQ(animator->crossFades().size(), 2u);
  EXPECT_EQ(animator->crossFades()[0].stateNameHash, Runtime::Animator::StringToHash("attack"));
  EXPECT_EQ(animator->crossFades()[1].layer, -1);
  EXPECT_EQ(animator->crossFades()[1].normalizedTransitionTime, 0.5f);
  // A table is neither a name nor a hash, so no overload matches and the script reports an error.
  EXPECT_NE(Lua(R"(animator:CrossFadeInFixedTimeEx({}, 0.2))"), "");
}

TEST_F(AnimatorLuaTest, EffectFinishCallbackFromLua) {
  fx->SetDuration(0.5f);
  fx->SetFadeout(0.25f);
  ASSERT_EQ(Lua(R"(
    done = 0
    fx:WaitFinsh(function() done = done + 1 end)
    fx:Play()
  )"), "");
  // Eight frames of 0.25 s make 2 s, well past the 0.75 s of duration and fade-out together, so a
  // count of 1 also shows that the callback does not fire again.
  engine->RunFrames(8);
  EXPECT_EQ(Global("done"), "1");
  state->ReleasePendingRefs();
  EXPECT_EQ(state->LiveRefCount(), baseRefs);  // released once fired
}

}  // namespace
}  // namespace ActorsTest
