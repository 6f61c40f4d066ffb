// What the device reports about its GPU. Headless, the answers come from a
// settable record (tests and the host choose the device); every query is
// counted so that callers' caching can be checked. Main thread only.
#pragma once

namespace Runtime {

struct GpuCapabilities {
  bool supportsComputeShaders = true;
  int maxComputeBufferInputsVertex = 8;
  bool supportsAsyncCompute = false;
  bool usesLoadStoreActions = true;
  bool supportsAsyncGPUReadback = true;
  bool supportsInstancing = true;
  int maxComputeWorkGroupSizeX = 1024;
  int maxComputeWorkGroupSizeY = 1024;
  int maxComputeWorkGroupSizeZ = 64;
  int maxComputeWorkGroupSize = 1024;  // threads in one group in total
};

class SystemInfo {
 public:
  static bool supportsComputeShaders();
  static int maxComputeBufferInputsVertex();
  static bool supportsAsyncCompute();
  static bool usesLoadStoreActions();
  static bool supportsAsyncGPUReadback();
  static bool supportsInstancing();
  static int maxComputeWorkGroupSizeX();
  static int maxComputeWorkGroupSizeY();
  static int maxComputeWorkGroupSizeZ();
  static int maxComputeWorkGroupSize();

  // Replaces the device's answers; the defaults describe a mid-range phone.
  static void SetCapabilities(const GpuCapabilities& capabilities);
  static const GpuCapabilities& capabilities();
  // Queries above since start-up or the last reset.
  static int queryCount();
  static void ResetQueryCount();
};

}  // namespace Runtime
