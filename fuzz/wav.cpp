// Arbitrary bytes into the WAV reader, under a small body bound so that the
// oversized refusal is met too. Accepted data must hold whole frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Runtime::WavResult r = Runtime::ReadWav({data, size}, 1 << 20);
  if (r.ok) {
    if (r.data.channels < 1 || r.data.channels > 8 || r.data.frequency <= 0) std::abort();
    if (r.data.samples.size() % static_cast<std::size_t>(r.data.channels) != 0) std::abort();
    if (r.data.samples.size() > size) std::abort();
  } else if (r.error.empty()) {
    std::abort();
  }
  return 0;
}
