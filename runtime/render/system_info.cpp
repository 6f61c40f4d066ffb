/*
 * Answers GPU capability queries from one record shared by the whole process. Each query goes
 * through a single helper that adds one to a counter and then reads one field of the record.
 * Replacing the record or reading it whole bypasses the counter, so only real queries show in the
 * count.
 */
#include "runtime/render/system_info.h"

namespace Runtime {
namespace {

// Built on first use with the struct's defaults, so queries work before SetCapabilities is ever
// called.
GpuCapabilities& Caps() {
  static GpuCapabilities caps;
  return caps;
}
int queries = 0;

// The member pointer selects the field and fixes the return type, so a new query needs only one
// line.
template <class T>
T Ask(T GpuCapabilities::*member) {
  ++queries;
  return Caps().*member;
}

}  // namespace

bool SystemInfo::supportsComputeShaders() {
  return Ask(&GpuCapabilities::supportsComputeShaders);
}
int SystemInfo::maxComputeBufferInputsVertex() {
  return Ask(&GpuCapabilities::maxComputeBufferInputsVertex);
}
bool SystemInfo::supportsAsyncCompute() {
  return Ask(&GpuCapabilities::supportsAsyncCompute);
}
bool SystemInfo::usesLoadStoreActions() {
  return Ask(&GpuCapabilities::usesLoadStoreActions);
}
bool SystemInfo::supportsAsyncGPUReadback() {
  return Ask(&GpuCapabilities::supportsAsyncGPUReadback);
}
bool SystemInfo::supportsInstancing() {
  return Ask(&GpuCapabilities::supportsInstancing);
}
int SystemInfo::maxComputeWorkGroupSizeX() {
  return Ask(&GpuCapabilities::maxComputeWorkGroupSizeX);
}
int SystemInfo::maxComputeWorkGroupSizeY() {
  return Ask(&GpuCapabilities::maxComputeWorkGroupSizeY);
}
int SystemInfo::maxComputeWorkGroupSizeZ() {
  return Ask(&GpuCapabilities::maxComputeWorkGroupSizeZ);
}
int SystemInfo::maxComputeWorkGroupSize() {
  return Ask(&GpuCapabilities::maxComputeWorkGroupSize);
}

bool SystemInfo::supportsGeometryShaders() {
  return Ask(&GpuCapabilities::supportsGeometryShaders);
}
int SystemInfo::supportedRenderTargetCount() {
  return Ask(&GpuCapabilities::supportedRenderTargetCount);
}
bool SystemInfo::SupportsRenderTextureFormat(int format) {
  std::uint64_t bits = Ask(&GpuCapabilities::renderTextureFormats);
  // The range test comes before the shift, as shifting 64 bits by a negative amount or by 64 and
  // more is undefined. With the default mask, format 7 gives true and format 5 false. An
  // out-of-range format still counts as a query.
  return format >= 0 && format < 64 && ((bits >> format) & 1u) != 0;
}
bool SystemInfo::SupportsRandomWriteOnRenderTextureFormat(int format) {
  std::uint64_t bits = Ask(&GpuCapabilities::randomWriteFormats);
  return format >= 0 && format < 64 && ((bits >> format) & 1u) != 0;
}
GraphicsDeviceType SystemInfo::graphicsDeviceType() {
  return Ask(&GpuCapabilities::graphicsDeviceType);
}
bool SystemInfo::usesReversedZBuffer() {
  return Ask(&GpuCapabilities::usesReversedZBuffer);
}
bool SystemInfo::graphicsUVStartsAtTop() {
  return Ask(&GpuCapabilities::graphicsUVStartsAtTop);
}
bool SystemInfo::mainDisplayNeedsSrgbConversion() {
  return Ask(&GpuCapabilities::mainDisplayNeedsSrgbConversion);
}
RuntimePlatform SystemInfo::platform() {
  return Ask(&GpuCapabilities::platform);
}

void SystemInfo::SetCapabilities(const GpuCapabilities& capabilities) {
  Caps() = capabilities;
}
// A reference to the live record, so a later SetCapabilities shows through it.
const GpuCapabilities& SystemInfo::capabilities() {
  return Caps();
}
int SystemInfo::queryCount() {
  return queries;
}
void SystemInfo::ResetQueryCount() {
  queries = 0;
}

}  // namespace Runtime
