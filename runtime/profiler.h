// Memory figures of the engine. Headless, the engine's reserved memory is the
// process's resident set, read from the kernel.
#pragma once

#include <cstdint>

namespace Runtime {

class Profiler {
 public:
  // Bytes; 0 when the figure cannot be read.
  static std::int64_t GetTotalReservedMemoryLong();
};

}  // namespace Runtime
