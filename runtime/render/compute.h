// Compute shaders and GPU buffers. Nothing runs: a dispatch is recorded on
// the device (DISPATCH) with its kernel and group counts, and a buffer keeps
// the bytes it was given. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/object.h"

namespace Runtime {

struct TargetId;

class ComputeShader final : public Object {
  RUNTIME_OBJECT(ComputeShader, Object)
 public:
  explicit ComputeShader(std::string name = {}) : Object(std::move(name)) {}
  ComputeShader(const ComputeShader&) = default;

  // Declares a kernel (bundles and tests); its index is its position.
  int AddKernel(std::string_view name);
  // The kernel's index; -1 and an error line for an unknown one.
  int FindKernel(std::string_view name) const;
  bool HasKernel(std::string_view name) const;
  const std::string& KernelName(int kernel) const;
  int kernelCount() const { return static_cast<int>(kernels_.size()); }

  // Bound when the device runs the next dispatch of that kernel.
  void SetTexture(int kernel, int nameId, const TargetId& texture);
  // Runs at once on the device, outside any render context.
  void Dispatch(int kernel, int threadGroupsX, int threadGroupsY, int threadGroupsZ);

 private:
  std::vector<std::string> kernels_;
};

enum class GraphicsBufferTarget : int { Vertex = 1, Index = 2, Structured = 16, Raw = 32, Constant = 64 };

// A GPU buffer of `count` elements of `stride` bytes.
class GraphicsBuffer final : public Object {
  RUNTIME_OBJECT(GraphicsBuffer, Object)
 public:
  GraphicsBuffer(GraphicsBufferTarget target, int count, int stride);
  GraphicsBuffer(int count, int stride) : GraphicsBuffer(GraphicsBufferTarget::Structured, count, stride) {}
  GraphicsBuffer(const GraphicsBuffer&) = default;

  int count() const { return count_; }
  int stride() const { return stride_; }
  GraphicsBufferTarget target() const { return target_; }
  std::size_t capacityBytes() const { return static_cast<std::size_t>(count_) * static_cast<std::size_t>(stride_); }
  bool IsValid() const { return !released_; }

  // Copies the elements in; more bytes than the capacity, or a released
  // buffer, is refused with an error line and nothing is written.
  template <class T>
  bool SetData(std::span<const T> data) {
    return SetBytes(data.data(), data.size() * sizeof(T));
  }
  template <class T>
  bool SetData(const std::vector<T>& data) {
    return SetData(std::span<const T>(data));
  }
  bool SetBytes(const void* data, std::size_t bytes);
  const std::vector<std::byte>& bytes() const { return data_; }
  // Drops the device side; later writes are refused.
  void Release();

 private:
  GraphicsBufferTarget target_;
  int count_;
  int stride_;
  bool released_ = false;
  std::vector<std::byte> data_;
};

}  // namespace Runtime
