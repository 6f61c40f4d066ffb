/*
 * Drives the beat events and routines from the host side and compares what the Lua handlers
 * recorded with the expected text. The scripts keep their records in globals, because Eval reads
 * them back in separate chunks. Failures are checked both in the returned CallResult and, for
 * later errors of the same pass, in the captured log.
 */
#include "runtime/lua/tests/lua_test.h"

namespace LuaTest {
namespace {

using BeatsTest = LuaFixture;

// The first handler is added with an object, so it gets owner before the two deltas. The deltas
// are exact in binary, so their text is exact as well.
TEST_F(BeatsTest, BeatsFireWithTheirArguments) {
  state->DoString(
      "log = {}\n"
      "local owner = { tag = 'o' }\n"
      "UpdateBeat:Add(function(self, d, u) log[#log + 1] = self.tag .. ' update ' .. d .. ' ' .. u end, "
      "owner)\n"
      "LateUpdateBeat:Add(function(...) log[#log + 1] = 'late ' .. select('#', ...) end)\n"
      "FixedUpdateBeat:Add(function(d) log[#log + 1] = 'fixed ' .. d end)");
  EXPECT_TRUE(state->UpdateBeat(0.5f, 0.25f));
  EXPECT_TRUE(state->FixedUpdateBeat(0.125f));
  EXPECT_TRUE(state->LateUpdateBeat());
  EXPECT_EQ(Eval("table.concat(log, ';')"), "o update 0.5 0.25;fixed 0.125;late 0");
}

// The first error comes back with its traceback, the third handler's goes to the log, and the
// second handler still runs. The chunk numbers match the lines of the script that raise.
TEST_F(BeatsTest, FailingHandlerReportsItsTextAndTheRestStillRuns) {
  state->DoString(
      "ran = {}\n"
      "UpdateBeat:Add(function() error('first boom') end)\n"
      "UpdateBeat:Add(function() ran[#ran + 1] = 'second' end)\n"
      "UpdateBeat:Add(function() error('third boom') end)\n"
      "LateUpdateBeat:Add(function() ran[#ran + 1] = 'late' end)");
  CallResult update = state->UpdateBeat(0.1f, 0.1f);
  EXPECT_FALSE(update);
  EXPECT_EQ(LuaException(update.error).message(), "chunk:2: first boom");
  EXPECT_NE(update.error.find("stack traceback:"), std::string::npos);
  EXPECT_EQ(log.CountContaining(Runtime::LogType::Error, "chunk:4: third boom"), 1);
  EXPECT_EQ(lua_gettop(L()), 0);
  EXPECT_TRUE(state->LateUpdateBeat());
  EXPECT_EQ(Eval("table.concat(ran, ',')"), "second,late");
}

// The pass covers two entries: the first handler appends `later` as the third and marks `victim`,
// which is then skipped. Compacting afterwards leaves two.
TEST_F(BeatsTest, HandlersAddedOrRemovedDuringAFire) {
  state->DoString(
      "seen = {}\n"
      "local function later() seen[#seen + 1] = 'later' end\n"
      "local function victim() seen[#seen + 1] = 'victim' end\n"
      "UpdateBeat:Add(function() seen[#seen + 1] = 'a' UpdateBeat:Add(later) UpdateBeat:Remove(victim) end)\n"
      "UpdateBeat:Add(victim)");
  EXPECT_TRUE(state->UpdateBeat(0, 0));
  EXPECT_EQ(Eval("table.concat(seen, ',')"), "a");
  EXPECT_EQ(Eval("UpdateBeat:Count()"), "2");  // `victim` is gone, `later` waits for the next fire
  EXPECT_EQ(Eval("UpdateBeat:Remove(function() end)"), "false");
  EXPECT_EQ(Eval("pcall(UpdateBeat.Add, UpdateBeat, 1)"), "false");
}

// Start is not called here, so the script that creates UpdateBeat has not run; after Dispose the
// error is a different one.
TEST(BeatsBeforeStart, MissingBeatTableIsReported) {
  Runtime::LogCapture log;
  LuaState state;
  CallResult r = state.UpdateBeat(0.1f, 0.1f);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "Lua table UpdateBeat not exists");
  EXPECT_EQ(lua_gettop(state.L()), 0);
  state.Dispose();
  EXPECT_EQ(state.LateUpdateBeat().error, "Lua state is closed");
}

TEST_F(BeatsTest, RoutinesWaitOnStepsAndSeconds) {
  state->DoString(
      "trace = {}\n"
      "local function mark(s) trace[#trace + 1] = s end\n"
      "coroutine.start(function(a) mark('start ' .. a) coroutine.step() mark('step1') coroutine.step(2) "
      "mark('step3') end, 'x')\n"
      "coroutine.start(function() coroutine.wait(1.0) mark('waited') coroutine.yield() mark('yielded') end)\n"
      "stopped = coroutine.start(function() coroutine.step() mark('never') end)\n"
      "coroutine.stop(stopped)");
  // The stopped routine is still in the list until the next step, but dead ones are not counted.
  EXPECT_EQ(state->RoutineCount(), 2);
  const char* expected[] = {"start x", "start x,step1", "start x,step1", "start x,step1,step3,waited",
                            "start x,step1,step3,waited,yielded"};
  // Each text is checked before the next step of 0.4. The third step brings the wait to -0.2 and
  // ends step(2), and "step3" comes first because its routine was started first.
  for (const char* after : expected) {
    EXPECT_EQ(Eval("table.concat(trace, ',')"), after);
    EXPECT_TRUE(state->ResumeRoutines(0.4f));
  }
  EXPECT_EQ(state->RoutineCount(), 0);
  EXPECT_EQ(Eval("select(2, pcall(coroutine.wait, 1))"), "coroutine.wait must be called inside a routine");
}

TEST_F(BeatsTest, FailingRoutineEndsAndOthersGoOn) {
  state->DoString(
      "n = 0\n"
      "coroutine.start(function() coroutine.step() error('routine boom') end)\n"
      "coroutine.start(function() while true do n = n + 1 coroutine.step() end end)");
  CallResult r = state->ResumeRoutines(0.1f);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("routine boom"), std::string::npos) << r.error;
  EXPECT_EQ(state->RoutineCount(), 1);
  EXPECT_TRUE(state->ResumeRoutines(0.1f));
  EXPECT_EQ(Eval("n"), "3");
  EXPECT_EQ(Run("coroutine.start(function() error('at once') end)"), "chunk:1: at once");
}

}  // namespace
}  // namespace LuaTest
