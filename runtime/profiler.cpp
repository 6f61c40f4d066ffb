/*
 * Takes the second number of Linux's /proc/self/statm afresh on each call, keeping no state.
 */
#include "runtime/profiler.h"

#include <unistd.h>

#include <cstdio>

namespace Runtime {

std::int64_t Profiler::GetTotalReservedMemoryLong() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file) return 0;
  long long size = 0, resident = 0;
  const int read = std::fscanf(file, "%lld %lld", &size, &resident);
  std::fclose(file);
  if (read != 2 || resident < 0) return 0;
  // statm counts pages, not bytes: 256 pages of 4096 bytes give 1048576.
  return static_cast<std::int64_t>(resident) * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace Runtime
