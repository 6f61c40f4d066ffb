// The frame scheduler: one pass over 1,000 and 10,000 listeners and tasks
// against a plain loop over std::vector<std::function<void()>>; PostTask from
// 2 to 8 producer threads against a mutex-and-vector queue; and the heap
// allocations of a steady pass, which must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

#include "bench/counting_allocator.h"
#include "core/frame_scheduler.h"
#include "core/srp_resource_engine.h"
#include "core/srp_scheduler.h"
#include "core/timer.h"
#include "core/vantor_scheduler.h"
#include "runtime/clock.h"
#include "runtime/engine.h"


namespace {

constexpr Core::FailurePolicy kPolicy{Core::ListenerFailure::LogAndKeep, Core::TaskFailure::Log};

// N listeners plus N next-pass tasks queued before each pass.
void BM_SchedulerPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Runtime::FakeClock clock(1.0 / 60.0);
  Runtime::Engine engine(clock);
  Core::FrameScheduler queue(kPolicy);
  long counter = 0;
  for (int i = 0; i < n; ++i) queue.AddFrameListener([&counter] { ++counter; });
  auto queueTasks = [&] {
    for (int i = 0; i < n; ++i) queue.Delay([&counter] { ++counter; });
  };
  for (int i = 0; i < 3; ++i) {  // settle list capacities
    queueTasks();
    queue.Update();
  }
  const long before = Bench::Allocations();
  long passes = 0;
  for (auto _ : state) {
    queueTasks();
    queue.Update();
    ++passes;
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(passes * 2 * n);
  state.counters["allocs_per_pass"] = passes ? double(Bench::Allocations() - before) / double(passes) : 0.0;
}
BENCHMARK(BM_SchedulerPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same work on plain vectors of callbacks: N kept callbacks, and N
// queued, run and dropped each time.
void BM_PlainFunctionLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  long counter = 0;
  std::vector<std::function<void()>> kept;
  std::vector<std::function<void()>> queued;
  for (int i = 0; i < n; ++i) kept.push_back([&counter] { ++counter; });
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) queued.push_back([&counter] { ++counter; });
    for (auto& f : kept) f();
    for (auto& f : queued) f();
    queued.clear();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_PlainFunctionLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Producers post; thread 0 also plays the main thread and runs a pass every
// 256 posts, so the queue stays short.
Core::FrameScheduler postQueue(kPolicy);
std::atomic<long> postRuns{0};

void BM_PostTask(benchmark::State& state) {
  long posted = 0;
  for (auto _ : state) {
    postQueue.PostTask([] { postRuns.fetch_add(1, std::memory_order_relaxed); });
    if (state.thread_index() == 0 && (++posted & 255) == 0) postQueue.Update();
  }
  if (state.thread_index() == 0) postQueue.Update();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostTask)->ThreadRange(2, 8)->UseRealTime();

// The baseline: a mutex and a vector, drained by swapping it out.
std::mutex baselineLock;
std::vector<std::function<void()>> baselineTasks;
std::vector<std::function<void()>> baselineRun;

void BM_MutexVectorPost(benchmark::State& state) {
  long posted = 0;
  auto drain = [] {
    {
      std::lock_guard lock(baselineLock);
      baselineRun.swap(baselineTasks);
    }
    for (auto& f : baselineRun) f();
    baselineRun.clear();
  };
  for (auto _ : state) {
    {
      std::lock_guard lock(baselineLock);
      baselineTasks.push_back([] { postRuns.fetch_add(1, std::memory_order_relaxed); });
    }
    if (state.thread_index() == 0 && (++posted & 255) == 0) drain();
  }
  if (state.thread_index() == 0) drain();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexVectorPost)->ThreadRange(2, 8)->UseRealTime();

// Steady frames of the module engine's and the framework's schedulers: frame
// listeners, repeating timers, and tasks of every kind queued every pass.
int CheckSteadyPassesAllocateNothing() {
  Runtime::FakeClock clock(1.0 / 60.0);
  Runtime::Engine engine(clock);
  SrpEngine::SrpResourceEngine::isAutoUpdate = false;
  SrpEngine::SrpResourceEngine::StartUpEngine();
  SrpEngine::SrpResourceEngine::CheckRuntimeInstance();
  Vantor::CreateFrameworkSchedulers();
  engine.AddBeforeFrameHook([] { SrpEngine::SrpResourceEngine::ExecuteUpdate(); });

  auto& module = SrpEngine::Modules::SRPScheduler::Instance();
  long counter = 0;
  for (int i = 0; i < 1000; ++i) {
    module.AddFrameListener([&counter] { ++counter; });
    Vantor::Scheduler::AddFrameListener([&counter] { ++counter; });
  }
  std::vector<std::shared_ptr<Vantor::RepeatedTimer>> timers;
  for (int i = 0; i < 10; ++i)
    timers.push_back(Vantor::RepeatedTimer::Repeat(0.05f, [&counter] { ++counter; }));
  // Far-off timed tasks stay in the list and are scanned every pass.
  for (int i = 0; i < 100; ++i) module.Delay([&counter] { ++counter; }, 1e6f);
  // A listener that queues work of every kind for this and the next pass.
  module.AddFrameListener([&] {
    for (int i = 0; i < 200; ++i) {
      module.Delay([&counter] { ++counter; });
      module.Delay([&counter] { ++counter; }, 0.0f);
      module.PostTask([&counter] { ++counter; });
      Vantor::Scheduler::Delay([&counter] { ++counter; });
      Vantor::SdkScheduler::PostTask([&counter] { ++counter; });
    }
  });

  engine.RunFrames(5);  // settle list capacities
  const long before = Bench::Allocations();
  engine.RunFrames(50);
  const long used = Bench::Allocations() - before;
  std::printf("allocations in 50 steady scheduler passes: %ld (callbacks run: %ld)\n", used, counter);
  for (auto& t : timers) t->Dispose();
  SrpEngine::SrpResourceEngine::DisposeEngine();
  return used == 0 && counter > 0 ? 0 : 1;
}

}  // namespace

// `--check` fails when a steady pass allocates.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") return CheckSteadyPassesAllocateNothing();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
