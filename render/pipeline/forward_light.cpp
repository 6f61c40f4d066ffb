#include "render/pipeline/forward_light.h"

#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/shader_property_ids.h"

namespace Qel::Rendering::SRP {

namespace {

constexpr const char* kAdditionalLightsPixel = "_ADDITIONAL_LIGHTS";
constexpr const char* kMixedLightingSubtractive = "_MIXED_LIGHTING_SUBTRACTIVE";

// Queues the buffer on the frame's context and gives it back to the pool.
void ExecuteAndRelease(PipelineContext& pipelineContext, Runtime::CommandBuffer* cmd) {
  if (pipelineContext.context) pipelineContext.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

}  // namespace

ForwardLight::ForwardLight() {
  using Ids = LightConstantBuffer;
  if (Ids::MainLightDirection == 0) {
    Ids::MainLightDirection = Runtime::ShaderPropertyIds::PropertyToID("_MainLightDirection");
    Ids::MainLightColor = Runtime::ShaderPropertyIds::PropertyToID("_MainLightColor");
    Ids::AdditionalLightsCount = Runtime::ShaderPropertyIds::PropertyToID("_AdditionalLightsCount");
    Ids::AdditionalLightsColor = Runtime::ShaderPropertyIds::PropertyToID("_AdditionalLightsColor");
    Ids::AdditionalLightsPosition = Runtime::ShaderPropertyIds::PropertyToID("_AdditionalLightsPosition");
    Ids::AdditionalLightsAttenuation = Runtime::ShaderPropertyIds::PropertyToID("_AdditionalLightsAttenuation");
  }
  impl_ = this;
}

ForwardLight::~ForwardLight() {
  if (impl_ == this) impl_ = nullptr;
}

void ForwardLight::Execute(ProcessStep processStep, PipelineContext& pipelineContext) {
  switch (processStep) {
    case ProcessStep::MonitorRenderBegin: ClearLightState(pipelineContext); return;
    default: return;
  }
}

void ForwardLight::ClearLightState(PipelineContext& pipelineContext) {
  using Ids = LightConstantBuffer;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ClearLightState");
  cmd->SetGlobalVector(Ids::AdditionalLightsCount, Runtime::Vector4(0.0f));
  cmd->DisableShaderKeyword(kAdditionalLightsPixel);
  cmd->DisableShaderKeyword(kMixedLightingSubtractive);
  cmd->SetGlobalVector(Ids::MainLightDirection, Runtime::Vector4(0.0f));
  cmd->SetGlobalVector(Ids::MainLightColor, Runtime::Vector4(0.0f));
  ExecuteAndRelease(pipelineContext, cmd);
}

void ForwardLight::RemapLightIndices(std::span<int> lightIndexMap, std::int32_t mainLightIndex) {
  const std::size_t count = lightIndexMap.size();
  std::size_t taken = 0;
  int removed = 0;
  std::size_t v = 0;
  for (; v < count && taken < static_cast<std::size_t>(maxAdditionalLightCount); ++v) {
    if (static_cast<std::int64_t>(v) == mainLightIndex) {
      lightIndexMap[v] = -1;
      ++removed;
    } else {
      lightIndexMap[v] -= removed;
      ++taken;
    }
  }
  // The walk stopped at the 32nd additional light: those past it get no
  // per-object index.
  for (; v < count; ++v) lightIndexMap[v] = -1;
}

}  // namespace Qel::Rendering::SRP
