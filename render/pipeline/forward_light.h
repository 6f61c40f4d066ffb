// Forward lights: one main directional light and up to 32 additional lights
// handed to the shaders as global arrays. The light state is cleared at the
// frame start; every camera then picks its main light, rewrites the engine's
// per-object light-index map so objects index the additional-light arrays,
// and uploads the constants on one pooled command buffer.
//
// Constants are not reset between cameras: a camera without a directional
// light keeps the previous camera's main light (UI models share the scene's
// sun that way), and the subtractive-lighting keyword, once on, stays on
// until the next frame. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/pipeline/features.h"
#include "runtime/math.h"
#include "runtime/render/culling.h"

namespace Runtime {
class CommandBuffer;
}  // namespace Runtime

namespace Qel::Rendering::SRP {

class ForwardLight final : public IExecute {
 public:
  static constexpr std::int32_t maxAdditionalLightCount = 32;

  // Ids of the global light properties, looked up once by the first ForwardLight.
  struct LightConstantBuffer {
    static inline int MainLightDirection = 0;           // "_MainLightDirection"
    static inline int MainLightColor = 0;               // "_MainLightColor"
    static inline int AdditionalLightsCount = 0;        // "_AdditionalLightsCount"
    static inline int AdditionalLightsColor = 0;        // "_AdditionalLightsColor"
    static inline int AdditionalLightsPosition = 0;     // "_AdditionalLightsPosition"
    static inline int AdditionalLightsAttenuation = 0;  // "_AdditionalLightsAttenuation"
  };

  // Becomes `impl` until it is destroyed.
  ForwardLight();
  ~ForwardLight() override;
  ForwardLight(const ForwardLight&) = delete;
  ForwardLight& operator=(const ForwardLight&) = delete;
  // The live instance; null when there is none.
  static ForwardLight* impl() { return impl_; }

  // MonitorRenderBegin clears the light state; CamerRender sets the camera's
  // lights up (after culling). Other steps do nothing.
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;

  // Rewrites the engine's visible-light -> per-object index map in place: the
  // main light's entry becomes -1, the entries after it are lowered past it,
  // and every light beyond the first 32 additional ones gets -1.
  static void RemapLightIndices(std::span<int> lightIndexMap, std::int32_t mainLightIndex);

  // The current camera's additional lights (the arrays' entries past it are stale).
  std::int32_t additionalLightCount() const { return additionalLightCount_; }

 private:
  void ClearLightState(PipelineContext& pipelineContext);
  void SetupLightConstants(PipelineContext& pipelineContext);
  void SetupMainLightConstants(Runtime::CommandBuffer& cmd, const PipelineContext& pipelineContext);
  void SetupAdditionalLightConstants(Runtime::CommandBuffer& cmd, PipelineContext& pipelineContext);

  static inline ForwardLight* impl_ = nullptr;
  std::array<Runtime::Vector4, maxAdditionalLightCount> positions_{};
  std::array<Runtime::Vector4, maxAdditionalLightCount> colors_{};
  std::array<Runtime::Vector4, maxAdditionalLightCount> attenuations_{};
  std::int32_t additionalLightCount_ = 0;
  std::vector<int> lightIndexMap_;  // the engine's map while it is rewritten; grows only
};

}  // namespace Qel::Rendering::SRP
