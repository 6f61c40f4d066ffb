// Linked into fuzz targets whose parsers log every refusal: the lines would
// drown the fuzzer's own output and slow every run.
#include "runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Runtime::Debug::SetFilter(Runtime::LogFilter::Off);
  return 0;
}
