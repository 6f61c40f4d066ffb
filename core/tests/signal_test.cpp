// Multicast signals and their handles.
#include "core/signal.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vantor::Signal;
using Vantor::SignalArgs;
using Vantor::SignalHandle;

TEST(SignalTest, CallbackDisposingItsOwnHandle) {
  Signal signal;
  std::string calls;
  SignalHandle b;
  signal.Add([&](SignalArgs) { calls += "a"; });
  // The handle is declared before the callback so that the lambda can capture it by reference; it
  // gets its value when Add returns, well before the first Invoke.
  b = signal.Add([&](SignalArgs) {
    calls += "b";
    b.Dispose();
  });
  signal.Add([&](SignalArgs) { calls += "c"; });
  signal.Invoke();
  calls += "|";
  signal.Invoke();
  EXPECT_EQ(calls, "abc|ac");
  EXPECT_FALSE(b.valid());
}

TEST(SignalTest, ArgumentsReachEveryCallback) {
  Signal signal;
  std::vector<std::string> seen;
  for (int i = 0; i < 2; ++i)
    signal.Add([&](SignalArgs args) {
      seen.push_back(std::any_cast<std::string>(args[0]) + std::to_string(args.size()));
    });
  // any_cast needs the exact type, so the text is wrapped in std::string; a bare literal would be
  // stored as a const char* and the cast would throw. Two arguments make each callback record
  // "hit2".
  const std::vector<std::any> args = {std::string("hit"), 3};
  signal.Invoke(args);
  EXPECT_EQ(seen, (std::vector<std::string>{"hit2", "hit2"}));
}

TEST(SignalTest, EmptyClearedAndStaleHandles) {
  Signal never;
  never.Invoke();
  // A handle that never came from Add may be disposed; it does nothing.
  SignalHandle unused;
  unused.Dispose();

  Signal signal;
  int calls = 0;
  SignalHandle old = signal.Add([&](SignalArgs) { ++calls; });
  signal.Clear();
  signal.Invoke();
  EXPECT_EQ(calls, 0);
  // Adds 10 where the old callback added 1, so the total shows which of them ran. The stale handle
  // must not remove this one.
  SignalHandle fresh = signal.Add([&](SignalArgs) { calls += 10; });
  old.Dispose();  // issued before the clear: nothing
  old.Dispose();
  signal.Invoke();
  EXPECT_EQ(calls, 10);
  fresh.Dispose();
  fresh.Dispose();
  signal.Invoke();
  EXPECT_EQ(calls, 10);
}

TEST(SignalTest, RemovingOtherCallbacksDuringInvoke) {
  Signal signal;
  std::string calls;
  SignalHandle b, c;
  signal.Add([&](SignalArgs) {
    calls += "a";
    b.Dispose();  // the next one: skipped, never called again
  });
  b = signal.Add([&](SignalArgs) { calls += "b"; });
  c = signal.Add([&](SignalArgs) { calls += "c"; });
  signal.Add([&](SignalArgs) {
    calls += "d";
    c.Dispose();  // already ran in this walk
  });
  signal.Invoke();
  calls += "|";
  signal.Invoke();
  // In the first walk c runs before d removes it, while b is removed before its turn. The second
  // walk finds only a and d.
  EXPECT_EQ(calls, "acd|ad");
}

TEST(SignalTest, AddedDuringInvokeIsReachedUnlessAddedByTheLast) {
  Signal signal;
  std::string calls;
  bool added = false;
  signal.Add([&](SignalArgs) {
    calls += "a";
    if (!added) signal.Add([&](SignalArgs) { calls += "x"; });
    added = true;
  });
  signal.Add([&](SignalArgs) { calls += "b"; });
  signal.Invoke();
  // The walk still had b ahead when x was added, so it goes on to x.
  EXPECT_EQ(calls, "abx");

  Signal tail;
  std::string tailCalls;
  bool tailAdded = false;
  tail.Add([&](SignalArgs) {
    tailCalls += "a";
    if (!tailAdded) tail.Add([&](SignalArgs) { tailCalls += "x"; });
    tailAdded = true;
  });
  // Here the adding callback is the last one, so the first walk ends with "a" and only the second
  // gives "ax".
  tail.Invoke();
  tail.Invoke();
  EXPECT_EQ(tailCalls, "aax");
}

TEST(SignalTest, FailureReachesTheCallerAndTheSignalStaysUsable) {
  Signal signal;
  std::string calls;
  bool fail = true;
  signal.Add([&](SignalArgs) { calls += "a"; });
  signal.Add([&](SignalArgs) {
    if (fail) throw std::runtime_error("callback failed");
  });
  signal.Add([&](SignalArgs) { calls += "c"; });
  // The exception leaves Invoke at once, so c is skipped, but no callback is removed: the next
  // call runs a and c.
  EXPECT_THROW(signal.Invoke(), std::runtime_error);
  EXPECT_EQ(calls, "a");
  fail = false;
  signal.Invoke();
  EXPECT_EQ(calls, "aac");
}

TEST(SignalTest, NestedInvokeAndASignalDestroyedByItsCallback) {
  Signal signal;
  std::string calls;
  int depth = 0;
  SignalHandle self;
  self = signal.Add([&](SignalArgs) {
    calls += "a";
    if (depth++ == 0) {
      signal.Invoke();  // the inner walk sees the same callbacks
      self.Dispose();
    }
  });
  signal.Add([&](SignalArgs) { calls += "b"; });
  signal.Invoke();
  // The outer a starts an inner walk that adds "ab", then disposes itself; the outer walk goes on
  // with b. The depth counter stops the inner a from nesting again.
  EXPECT_EQ(calls, "aabb");

  auto owned = std::make_unique<Signal>();
  int after = 0;
  // Destroys the signal while its own Invoke is running.
  owned->Add([&](SignalArgs) { owned.reset(); });
  owned->Add([&](SignalArgs) { ++after; });
  owned->Invoke();
  EXPECT_FALSE(owned);
  EXPECT_EQ(after, 1);  // the walk finishes on the list it started with
}

}  // namespace
