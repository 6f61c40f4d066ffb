/*
 * Holds compute kernels as names whose list position is their index, and GPU buffers as plain
 * bytes bounded by count times stride. A shader's texture binding or dispatch becomes a temporary
 * RenderCommand passed straight to the device, not queued in a command buffer.
 */
#include "runtime/render/compute.h"

#include <fmt/format.h>

#include <cstring>

#include "runtime/log.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/frame_trace.h"

namespace Runtime {

// A repeated name returns its existing index: adding A, B, A gives 0, 1, 0.
int ComputeShader::AddKernel(std::string_view name) {
  for (std::size_t i = 0; i < kernels_.size(); ++i)
    if (kernels_[i] == name) return static_cast<int>(i);
  kernels_.emplace_back(name);
  return static_cast<int>(kernels_.size()) - 1;
}

bool ComputeShader::HasKernel(std::string_view name) const {
  for (const std::string& k : kernels_)
    if (k == name) return true;
  return false;
}

int ComputeShader::FindKernel(std::string_view name) const {
  for (std::size_t i = 0; i < kernels_.size(); ++i)
    if (kernels_[i] == name) return static_cast<int>(i);
  Debug::LogError(fmt::format("[ComputeShader] {} has no kernel {}", this->name(), name));
  return -1;
}

// The -1 of a failed FindKernel is accepted here and gives "?".
const std::string& ComputeShader::KernelName(int kernel) const {
  static const std::string none = "?";
  return kernel >= 0 && kernel < kernelCount() ? kernels_[static_cast<std::size_t>(kernel)] : none;
}

void ComputeShader::SetTexture(int kernel, int nameId, const TargetId& texture) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::SetComputeTexture;
  c.compute = this;
  c.pass = kernel;
  c.propertyId = nameId;
  c.color = texture;
  RenderDevice::Execute(c, name());
}

void ComputeShader::Dispatch(int kernel, int threadGroupsX, int threadGroupsY, int threadGroupsZ) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::DispatchCompute;
  c.compute = this;
  c.pass = kernel;
  c.groups[0] = threadGroupsX;
  c.groups[1] = threadGroupsY;
  c.groups[2] = threadGroupsZ;
  RenderDevice::Execute(c, name());
}

// Negative sizes become zero, which makes the capacity zero, so SetBytes then refuses a non-empty
// write.
GraphicsBuffer::GraphicsBuffer(GraphicsBufferTarget target, int count, int stride)
    : target_(target), count_(count > 0 ? count : 0), stride_(stride > 0 ? stride : 0) {}

bool GraphicsBuffer::SetBytes(const void* data, std::size_t bytes) {
  if (released_) {
    Debug::LogError(fmt::format("[GraphicsBuffer] SetData refused: {} was released", name()));
    return false;
  }
  if (bytes > capacityBytes()) {
    Debug::LogError(fmt::format("[GraphicsBuffer] SetData refused: {} bytes do not fit in {} ({} x {} bytes)", bytes,
                                name(), count_, stride_));
    return false;
  }
  // The stored size follows this write, not the capacity: 16 bytes put in a 64-byte buffer leave
  // bytes() 16 long.
  data_.resize(bytes);
  // An empty span may carry a null pointer, which memcpy must not be given.
  if (bytes) std::memcpy(data_.data(), data, bytes);
  return true;
}

void GraphicsBuffer::Release() {
  released_ = true;
  data_.clear();
  // clear() alone would keep the allocation.
  data_.shrink_to_fit();
}

}  // namespace Runtime
