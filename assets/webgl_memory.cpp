/*
 * Estimates asset sizes and, on Low devices, turns memory samples into decisions the pools can
 * query. Update adds reserved memory to graphicMem, picks a state from memThresholds, and derives
 * the kill percent, the unload window and the crash sweep from it. IsNeedUnloadAsset and
 * IsNeedDestroy only read those results, so they are as fresh as the last sample. The capacity
 * must be set before Initialize, which loads the matching thresholds and lets Update run.
 */
#include "assets/webgl_memory.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "assets/download/webgl_load_utility.h"
#include "assets/webgl_time.h"
#include "runtime/assets/resources.h"
#include "runtime/assets/sprite.h"
#include "runtime/log.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"

namespace SrpEngine::WebGL {

namespace {

// Thresholds in MB, indexed by MemoryState: entry 1 is where Warm starts, entry 2 Dangerous, entry
// 3 Crash. They must ascend, since Update takes the highest one reached.
constexpr std::array<std::int32_t, 4> kBig{0, 600, 800, 1200};
constexpr std::array<std::int32_t, 4> kNormal{0, 300, 360, 400};
constexpr std::array<std::int32_t, 4> kLow{0, 220, 260, 300};
constexpr std::array<std::int32_t, 4> kNone{};

// Bits truncated to an integer, then bytes rounded half to even.
std::int32_t BitsToBytes(double bits) {
  // With the default rounding mode ties go to the even number: 12 bits are 1.5 bytes and give 2,
  // while 20 bits are 2.5 bytes and also give 2.
  const double whole = std::trunc(bits);
  const double bytes = std::nearbyint(whole / 8.0);
  // Converting a double beyond the int32 range is undefined, so huge estimates saturate here. A
  // 32768 x 32768 texture at 32 bits per pixel would be 4 GiB and comes back as 2147483647.
  if (bytes >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(bytes);
}

// Relies on the enum values rising with memory pressure.
bool AtLeast(WebGLMemory::MemoryState state, WebGLMemory::MemoryState floor) {
  return static_cast<int>(state) >= static_cast<int>(floor);
}

}  // namespace

const std::array<std::int32_t, 4>& WebGLMemory::ThresholdsOf(MemoryCapacity capacity) {
  switch (capacity) {
    case MemoryCapacity::Big: return kBig;
    case MemoryCapacity::Normal: return kNormal;
    case MemoryCapacity::Low: return kLow;
  }
  return kNone;
}

// Overwrites thresholds given earlier through SetMemoryThreshold, so custom values have to be set
// after this call.
void WebGLMemory::Initialize() {
  isInitialized = true;
  switch (memoryCapacity) {
    case MemoryCapacity::Big:
    case MemoryCapacity::Normal:
    case MemoryCapacity::Low: memThresholds = ThresholdsOf(memoryCapacity); break;
  }
}

// The state drops to Safe without a call to the host. The capacity also falls back to Low, so
// another class has to be set again before the next Initialize.
void WebGLMemory::OnGameStop() {
  isInitialized = false;
  memoryCapacity = MemoryCapacity::Low;
  nextCheckMemTime = 0.0f;
  memoryState = MemoryState::Safe;
  curKillLessHpPercent = 0.0f;
  isNeedUnloadAsset = false;
  unloadEndTime = 0.0f;
  nextUnloadAllUnUseTime = 0.0f;
  unloadAllUnUseTimes = 0.0f;
  graphicMem = 0;
}

void WebGLMemory::SetMemoryThreshold(std::int32_t mem0, std::int32_t mem1, std::int32_t mem2,
                                     std::int32_t mem3) {
  memThresholds = {mem0, mem1, mem2, mem3};
}

void WebGLMemory::Update() {
  if (!isInitialized || memoryCapacity != MemoryCapacity::Low) return;
  const float now = WebGLFrameTime();
  if (now < nextCheckMemTime) return;
  // Counts from the current time, not from the missed deadline, so a long frame leads to one
  // sample and not to a burst of catch-up samples.
  nextCheckMemTime = now + 1.0f;

  reserveMem = reservedMemorySource ? reservedMemorySource() : 0;
  // The sum is 64-bit because reserveMem is, and dividing by 1048576 drops any part of a megabyte.
  const std::int64_t totalMb = (reserveMem + graphicMem) / 1048576;
  curMemMb = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      totalMb, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  const MemoryState oldState = memoryState;

  // State: the highest threshold reached.
  memoryState = MemoryState::Safe;
  // Goes from the top down so that the first match is the highest. With the Low thresholds 0, 220,
  // 260 and 300, a sample of 270 MB stops at index 2, Dangerous.
  for (int i = 3; i >= 0; --i) {
    if (curMemMb >= memThresholds[static_cast<std::size_t>(i)]) {
      memoryState = static_cast<MemoryState>(i);
      break;
    }
  }

  // Kill percent: from the state's base towards the next state's, over 30 MB.
  const auto s = static_cast<std::size_t>(memoryState);
  const float base = killLessHpPercents[s];
  // Crash has no following entry, so the fixed 0.95 keeps s + 1 inside the array.
  const float next = memoryState == MemoryState::Crash ? 0.95f : killLessHpPercents[s + 1];
  float t = static_cast<float>(curMemMb - memThresholds[s]) / 30.0f;
  if (t > killLessHpPercents[3]) t = killLessHpPercents[3];
  // Example on Low at 275 MB: the state is Dangerous, base 0.3, next 0.8, and t is (275 - 260) /
  // 30 = 0.5, which gives 0.55.
  curKillLessHpPercent = base + (next - base) * t;

  // Unload window: open until 5 s after the last sample above Safe.
  if (memoryState != MemoryState::Safe) unloadEndTime = now + 5.0f;
  // If the last sample above Safe came at 100 s, a Safe sample at 103 s still leaves the window
  // open and one at 105 s closes it.
  if (unloadEndTime > 0.0f && now < unloadEndTime) {
    isNeedUnloadAsset = true;
  } else {
    unloadEndTime = 0.0f;
    isNeedUnloadAsset = false;
  }

  // Crash sweep: 5 s after reaching Crash, then every 15 s while it lasts.
  if (memoryState != MemoryState::Crash) {
    nextUnloadAllUnUseTime = 0.0f;
  } else if (nextUnloadAllUnUseTime == 0.0f) {
    // Zero means that no sweep is scheduled. Reaching Crash at 100 s schedules 105 s; the first
    // sample from then on sweeps and sets the next one 15 s later. Dropping out of Crash clears
    // the schedule, so a new Crash waits 5 s again.
    nextUnloadAllUnUseTime = now + 5.0f;
  } else if (now >= nextUnloadAllUnUseTime) {
    nextUnloadAllUnUseTime = now + 15.0f;
    if (unloadUnusedAssets) {
      unloadUnusedAssets();
    } else {
      Runtime::Resources::UnloadUnusedAssets();
    }
    unloadAllUnUseTimes += 1.0f;
    Runtime::Debug::LogError(
        Runtime::Format("[WebGLMemory] UpdateCrash，达到崩溃值 {0}/{1}，", curMemMb, memThresholds[3]) +
        unloadUnusedAssetsName + Runtime::Format("：{0}次", unloadAllUnUseTimes));
  }

  if (memoryState != oldState) {
    // Runs last, so a host that reads the other fields from its callback sees values of this
    // sample. Its exceptions are logged and do not leave Update.
    if (IWebGLLoad* host = WebGLLoadUtility::GetWebGlLoadInterface()) {
      try {
        host->OnMemoryStateChange(static_cast<std::int32_t>(memoryState));
      } catch (const std::exception& e) {
        Runtime::Debug::LogError(e.what());
      } catch (...) {
        Runtime::Debug::LogError("[WebGLMemory] OnMemoryStateChange failed");
      }
    }
  }
}

// Off Low devices the window plays no part: Normal and UnloadInMemWarm agree at once, and
// UnloadInMemDangerous refuses. On Low devices the window can outlast the pressure, so after a
// return to Safe, Normal assets may still go while the other policies refuse.
bool WebGLMemory::IsNeedUnloadAsset(AssetUnloadPolicy unloadPolicy) {
  const bool low = memoryCapacity == MemoryCapacity::Low;
  switch (unloadPolicy) {
    case AssetUnloadPolicy::Normal: return !low || isNeedUnloadAsset;
    case AssetUnloadPolicy::UnloadInMemWarm:
      return !low || (isNeedUnloadAsset && AtLeast(memoryState, MemoryState::Warm));
    case AssetUnloadPolicy::UnloadInMemDangerous:
      return low && isNeedUnloadAsset && AtLeast(memoryState, MemoryState::Dangerous);
    case AssetUnloadPolicy::NotUnload: return false;
  }
  return false;
}

// Unlike unloading, this ignores the unload window and looks only at the capacity and the current
// state.
bool WebGLMemory::IsNeedDestroy(GoDestroyPolicy destroyPolicy) {
  const bool low = memoryCapacity == MemoryCapacity::Low;
  switch (destroyPolicy) {
    case GoDestroyPolicy::Normal: return true;
    case GoDestroyPolicy::DestroyInMemWarm: return !low || AtLeast(memoryState, MemoryState::Warm);
    case GoDestroyPolicy::DestroyInMemDangerous: return low && AtLeast(memoryState, MemoryState::Dangerous);
    case GoDestroyPolicy::NotDestroy: return false;
  }
  return false;
}

std::int32_t WebGLMemory::CalcAssetMemSize(const Runtime::Object* asset, bool isSceneMesh) {
  if (!asset) return 0;
  if (asset->IsA<Runtime::Texture2D>())
    return CalcTextureSize(static_cast<const Runtime::Texture2D&>(*asset));
  if (asset->IsA<Runtime::Sprite>()) {
    const Runtime::Texture2D* texture = static_cast<const Runtime::Sprite&>(*asset).texture();
    // A sprite is charged its whole texture, so two sprites on one texture each report the full
    // size.
    return texture ? CalcTextureSize(*texture) : 0;
  }
  if (asset->IsA<Runtime::Mesh>())
    return CalcMeshSize(static_cast<const Runtime::Mesh&>(*asset), isSceneMesh);
  return 0;
}

std::int32_t WebGLMemory::CalcTextureSize(const Runtime::Texture2D& texture) {
  return CalcTextureSize(texture.width(), texture.height(), static_cast<std::int32_t>(texture.format()),
                         texture.mipmapCount(), texture.name());
}

std::int32_t WebGLMemory::CalcTextureSize(std::int32_t width, std::int32_t height, std::int32_t formatId,
                                          std::int32_t mipCount, const std::string& name) {
  // Widening before the multiplication keeps large dimensions from overflowing 32 bits.
  const std::int64_t p = std::int64_t{width} * height;
  // An ASTC block takes 128 bits whatever its footprint. The integer division drops a partial
  // block: 100 x 100 pixels at 6 x 6 give 10000 / 36 = 277 blocks, 35456 bits or 4432 bytes.
  auto astc = [p](std::int64_t k) { return static_cast<double>((p / (k * k)) * 128); };
  double bits = 0;
  switch (formatId) {
    case 2:
    case 7: bits = static_cast<double>(16 * p); break;
    case 4:
    case 5: bits = static_cast<double>(32 * p); break;
    case 10:
    case 28: bits = static_cast<double>(4 * p); break;
    case 12:
    case 29: bits = static_cast<double>(8 * p); break;
    case 48: bits = astc(4); break;
    case 49: bits = astc(5); break;
    case 50: bits = astc(6); break;
    case 51: bits = astc(8); break;
    case 52: bits = astc(10); break;
    case 53: bits = astc(12); break;
    default:
      // Unlisted formats are estimated as ASTC 6 x 6, so they still count towards the budget; the
      // error is logged on Low devices only.
      bits = astc(6);
      if (memoryCapacity == MemoryCapacity::Low) {
        const char* formatName = Runtime::TextureFormatName(static_cast<Runtime::TextureFormat>(formatId));
        const std::string format = *formatName ? std::string(formatName) : std::to_string(formatId);
        Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLMemory] 未找到可计算的纹理格式 :{0}, {1}",
                                  name, format);
      }
      break;
  }
  // A full mip chain adds about one third, and 1.35 lies slightly above that.
  if (mipCount > 1) bits *= 1.35;
  return BitsToBytes(bits);
}

std::int32_t WebGLMemory::CalcMeshSize(const Runtime::Mesh& mesh, bool isSceneMesh) {
  // Counts the indices of the first submesh only, and avoids asking for it when the mesh has none.
  const std::int64_t indexCount = mesh.subMeshCount() > 0 ? std::int64_t{mesh.GetIndexCount(0)} : 0;
  return CalcMeshSize(mesh.vertexCount(), mesh.vertexAttributeCount(), indexCount, isSceneMesh);
}

std::int32_t WebGLMemory::CalcMeshSize(std::int64_t vertexCount, std::int64_t attributeCount,
                                       std::int64_t indexCount, bool isSceneMesh) {
  double bits = 0;
  if (isSceneMesh) {
    bits = static_cast<double>(indexCount * 32);
    // With 100 vertices, 4 attributes and 300 indices, a scene mesh takes 9600 + 100 * 3 * 128 =
    // 48000 bits, or 6000 bytes. With two attributes or fewer only the indices count.
    if (attributeCount > 2) bits += static_cast<double>(vertexCount * (attributeCount - 1) * 128);
  } else {
    // The same mesh outside a scene takes 4800 + 51200 = 56000 bits, or 7000 bytes.
    bits = static_cast<double>(indexCount * 16 + attributeCount * vertexCount * 128);
  }
  return BitsToBytes(bits);
}

std::int32_t WebGLMemory::CalcProfilerSize(const Runtime::Object*) {
  return 0;
}

}  // namespace SrpEngine::WebGL
