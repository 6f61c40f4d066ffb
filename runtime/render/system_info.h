// What the device reports about its GPU. Headless, the answers come from a
// settable record (tests and the host choose the device); every query is
// counted so that callers' caching can be checked. Main thread only.
#pragma once

#include <cstdint>

namespace Runtime {

enum class GraphicsDeviceType : int { OpenGLES2 = 8, OpenGLES3 = 11, Metal = 16, Vulkan = 21, Other = 0 };
enum class RuntimePlatform : int { Android = 11, IPhonePlayer = 8, Other = 0 };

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
  bool supportsGeometryShaders = false;
  int supportedRenderTargetCount = 4;
  // Bit n set: the device renders to render-texture format n (engine
  // numbers). The default: ARGB32, Depth, ARGBHalf, Shadowmap, RGB565,
  // Default, DefaultHDR, RGHalf, RFloat, RHalf, R8, RGB111110Float.
  std::uint64_t renderTextureFormats = 0x41E29Full;
  // Bit n set: format n can be used for random load and store (RHalf, RFloat, ARGBHalf, ARGB32).
  std::uint64_t randomWriteFormats = 0xC005ull;
  GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::OpenGLES3;
  bool usesReversedZBuffer = false;
  bool graphicsUVStartsAtTop = false;
  bool mainDisplayNeedsSrgbConversion = false;
  RuntimePlatform platform = RuntimePlatform::Android;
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
  static bool supportsGeometryShaders();
  static int supportedRenderTargetCount();
  // By the engine's render-texture format number; numbers outside 0..63 are unsupported.
  static bool SupportsRenderTextureFormat(int format);
  static bool SupportsRandomWriteOnRenderTextureFormat(int format);
  static GraphicsDeviceType graphicsDeviceType();
  static bool usesReversedZBuffer();
  static bool graphicsUVStartsAtTop();
  // Whether drawing into the main display's back buffer needs an sRGB conversion.
  static bool mainDisplayNeedsSrgbConversion();
  static RuntimePlatform platform();

  // Replaces the device's answers; the defaults describe a mid-range phone.
  static void SetCapabilities(const GpuCapabilities& capabilities);
  static const GpuCapabilities& capabilities();
  // Queries above since start-up or the last reset.
  static int queryCount();
  static void ResetQueryCount();
};

}  // namespace Runtime
