// Tasks posted from other threads. These tests also run under
// ThreadSanitizer (`make tsan`).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/srp_scheduler.h"
#include "core/vantor_scheduler.h"
#include "frame_fixture.h"

namespace {

using SrpEngine::Modules::SRPScheduler;

class SchedulerThreads : public CoreTest::ModuleEngineTest {};

TEST_F(SchedulerThreads, TasksPostedDuringTheRunStepRunInTheNextPassInPostingOrder) {
  SRPScheduler& scheduler = SRPScheduler::Instance();
  std::vector<std::string> ran;  // main thread only: posted tasks run there
  bool postedDuringRun = false;
  scheduler.Delay([&] {
    // A task of step 5 lets two socket-like threads post, and waits for them.
    std::thread first([&] {
      for (const char* name : {"a1", "a2", "a3"}) scheduler.PostTask([&ran, name] { ran.push_back(name); });
    });
    std::thread second([&] {
      for (const char* name : {"b1", "b2"}) scheduler.PostTask([&ran, name] { ran.push_back(name); });
    });
    first.join();
    second.join();
    postedDuringRun = true;
  });
  scheduler.Update();
  ASSERT_TRUE(postedDuringRun);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(scheduler.queue().postTaskCount(), 5u);

  scheduler.Update();
  ASSERT_EQ(ran.size(), 5u);
  std::vector<std::string> a, b;
  for (const std::string& name : ran) (name[0] == 'a' ? a : b).push_back(name);
  EXPECT_EQ(a, (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(b, (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(SchedulerThreads, ProducersRacingThePassesLoseNothingAndKeepTheirOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  Core::FrameScheduler& queue = Vantor::SdkScheduler::queue();
  queue.Clear();
  std::vector<std::vector<int>> seen(kThreads);  // written by tasks on this thread only
  std::atomic<bool> go{false};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) queue.PostTask([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  // Tasks also post from the main thread while running: no lock is held then.
  int reposts = 0;
  queue.AddFrameListener([&] {
    if (reposts < 100) queue.PostTask([&] { ++reposts; });
  });
  go.store(true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto total = [&] {
    std::size_t n = 0;
    for (const auto& s : seen) n += s.size();
    return n;
  };
  while (total() < std::size_t(kThreads) * kPerThread && std::chrono::steady_clock::now() < deadline)
    queue.Update();
  for (auto& p : producers) p.join();
  queue.Update();
  queue.Clear();
  ASSERT_EQ(total(), std::size_t(kThreads) * kPerThread);
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
  EXPECT_GT(reposts, 0);
}

}  // namespace
