// The entry point the benchmarks share: `--check` runs the benchmark's
// allocation check and exits with its answer, anything else runs the
// benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

namespace Bench {

template <class Check>
int Main(int argc, char** argv, Check check) {
  if (argc > 1 && std::string_view(argv[1]) == "--check") return check();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace Bench
