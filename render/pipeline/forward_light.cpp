/*
 * Turns a camera's culled visible lights into global shader constants and a matching per-object
 * light index map. SetupLightConstants first stores the visible lights and the main light's index
 * in the PipelineContext, because the map rewrite and both constant helpers depend on them.
 * RemapLightIndices and SetupAdditionalLightConstants walk the lights in the same order, skip the
 * same main index and stop at the same limit. Change them together, or objects will index the
 * wrong array slots.
 */
#include "render/pipeline/forward_light.h"

#include <glm/geometric.hpp>

#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/shader_constants.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"

namespace Qel::Rendering::SRP {

namespace {

using Keywords = ShaderKeywordStrings;

constexpr float kMinDirectionLength = 0.00001f;

Runtime::Vector4 ToVector(const Runtime::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// The light's forward axis (third column of its local-to-world matrix), negated.
Runtime::Vector4 TowardsLight(const Runtime::Matrix4x4& localToWorld) {
  const Runtime::Vector4& forward = localToWorld[2];
  return {-forward.x, -forward.y, -forward.z, 0.0f};
}

// Queues the buffer on the frame's context and gives it back to the pool.
void ExecuteAndRelease(PipelineContext& pipelineContext, Runtime::CommandBuffer* cmd) {
  // Without a context the recorded commands are dropped, but the buffer still goes back to the
  // pool.
  if (pipelineContext.context) pipelineContext.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

}  // namespace

ForwardLight::ForwardLight() {
  using Ids = LightConstantBuffer;
  // A zero MainLightDirection stands for "not looked up yet" for all six ids, so later instances
  // skip the lookups.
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
  // An instance that has been replaced must not clear its successor: after A and then B are
  // constructed, destroying A leaves impl() at B.
  if (impl_ == this) impl_ = nullptr;
}

void ForwardLight::Execute(ProcessStep processStep, PipelineContext& pipelineContext) {
  switch (processStep) {
    case ProcessStep::MonitorRenderBegin: ClearLightState(pipelineContext); return;
    case ProcessStep::CamerRender: SetupLightConstants(pipelineContext); return;
    default: return;
  }
}

void ForwardLight::ClearLightState(PipelineContext& pipelineContext) {
  using Ids = LightConstantBuffer;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ClearLightState");
  // Only the count is zeroed here; the additional-light arrays keep their earlier contents.
  cmd->SetGlobalVector(Ids::AdditionalLightsCount, Runtime::Vector4(0.0f));
  cmd->DisableShaderKeyword(Keywords::AdditionalLightsPixel);
  cmd->DisableShaderKeyword(Keywords::MixedLightingSubtractive);
  cmd->SetGlobalVector(Ids::MainLightDirection, Runtime::Vector4(0.0f));
  cmd->SetGlobalVector(Ids::MainLightColor, Runtime::Vector4(0.0f));
  ExecuteAndRelease(pipelineContext, cmd);
}

void ForwardLight::SetupLightConstants(PipelineContext& pipelineContext) {
  pipelineContext.visibleLights = pipelineContext.cullingResults.visibleLights();
  pipelineContext.mainLightIndex = RenderPipelineUtil::GetMainLightIndex(pipelineContext);

  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("Setup Light Constants");
  // A camera that could not cull has no lights and no map to give back.
  const Runtime::CullingResults& results = pipelineContext.cullingResults;
  if (results.valid()) {
    const std::span<const int> engineMap = results.GetLightIndexMap();
    // The engine's map is a read-only span, so it is rewritten in a member copy, whose storage is
    // reused from camera to camera.
    lightIndexMap_.assign(engineMap.begin(), engineMap.end());
    RemapLightIndices(lightIndexMap_, pipelineContext.mainLightIndex);
    results.SetLightIndexMap(lightIndexMap_);
  }
  SetupMainLightConstants(*cmd, pipelineContext);
  SetupAdditionalLightConstants(*cmd, pipelineContext);
  ExecuteAndRelease(pipelineContext, cmd);
}

void ForwardLight::SetupMainLightConstants(Runtime::CommandBuffer& cmd, const PipelineContext& pipelineContext) {
  using Ids = LightConstantBuffer;
  const std::span<const Runtime::VisibleLight> lights = pipelineContext.visibleLights;
  const std::int32_t index = pipelineContext.mainLightIndex;
  // Without a main light the constants stay as they are: zero from the frame
  // start, or the previous camera's light.
  if (index < 0 || static_cast<std::size_t>(index) >= lights.size()) return;
  const Runtime::VisibleLight& main = lights[static_cast<std::size_t>(index)];
  if (main.lightType != Runtime::LightType::Directional) return;

  Runtime::Vector4 direction = TowardsLight(main.localToWorldMatrix);
  const float length = glm::length(Runtime::Vector3(direction));
  // The guard avoids dividing by a zero or tiny length, which a degenerate matrix can give; the
  // direction is then zero. A forward axis of (0, 0, 2) arrives as (0, 0, -2) and is stored as (0,
  // 0, -1). w is 0, so it affects neither the length nor the result.
  direction = length > kMinDirectionLength ? direction / length : Runtime::Vector4(0.0f);
  cmd.SetGlobalVector(Ids::MainLightDirection, direction);
  cmd.SetGlobalVector(Ids::MainLightColor, ToVector(main.finalColor));

  // Switched on only; the frame start switches it off.
  const Runtime::Light* light = main.light.Get();
  // Direction and colour come from the culling data and are already recorded; only the keyword
  // below needs the Light object itself.
  if (!light) return;
  const Runtime::LightBakingOutput& baking = light->bakingOutput();
  if (baking.lightmapBakeType == Runtime::LightmapBakeType::Mixed &&
      baking.mixedLightingMode == Runtime::MixedLightingMode::Subtractive &&
      light->shadows() != Runtime::LightShadows::None)
    cmd.EnableShaderKeyword(Keywords::MixedLightingSubtractive);
}

// Packs the lights other than the main one into consecutive slots, in visible order. With three
// lights and main index 1, light 0 takes slot 0, light 2 takes slot 1 and the count is 2.
void ForwardLight::SetupAdditionalLightConstants(Runtime::CommandBuffer& cmd, PipelineContext& pipelineContext) {
  using Ids = LightConstantBuffer;
  const std::span<const Runtime::VisibleLight> lights = pipelineContext.visibleLights;
  additionalLightCount_ = 0;
  // The count is also the next free slot, so stopping at the maximum keeps k inside the fixed-size
  // arrays.
  for (std::size_t i = 0; i < lights.size() && additionalLightCount_ < maxAdditionalLightCount; ++i) {
    // A main index of -1 matches no light, so every light is then a candidate. The signed cast
    // keeps that comparison from turning -1 into a huge unsigned value.
    if (static_cast<std::int64_t>(i) == pipelineContext.mainLightIndex) continue;
    const Runtime::VisibleLight& light = lights[i];
    const auto k = static_cast<std::size_t>(additionalLightCount_);
    colors_[k] = ToVector(light.finalColor);
    if (light.lightType == Runtime::LightType::Directional) {
      // Not normalised; the attenuation slot is left as it was.
      positions_[k] = TowardsLight(light.localToWorldMatrix);
    } else {
      const Runtime::Vector4& position = light.localToWorldMatrix[3];
      // w = 1 marks a position, where the directional branch leaves w = 0 for a direction.
      positions_[k] = {position.x, position.y, position.z, 1.0f};
      attenuations_[k].x = light.range;
    }
    ++additionalLightCount_;
  }

  // Set either way for each camera, so a camera without additional lights does not inherit the
  // keyword from the one before.
  if (additionalLightCount_ > 0) cmd.EnableShaderKeyword(Keywords::AdditionalLightsPixel);
  else cmd.DisableShaderKeyword(Keywords::AdditionalLightsPixel);
  cmd.SetGlobalVector(Ids::AdditionalLightsCount,
                      Runtime::Vector4(static_cast<float>(additionalLightCount_), 0.0f, 0.0f, 0.0f));
  // The arrays are uploaded whole, stale tail included; the count sent above tells how many
  // entries belong to this camera.
  if (additionalLightCount_ > 0) {
    cmd.SetGlobalVectorArray(Ids::AdditionalLightsColor, colors_);
    cmd.SetGlobalVectorArray(Ids::AdditionalLightsPosition, positions_);
    cmd.SetGlobalVectorArray(Ids::AdditionalLightsAttenuation, attenuations_);
  }
  pipelineContext.additionalLightCount = additionalLightCount_;
}

// Lowers the existing entries instead of numbering them afresh, so it relies on the map starting
// out as each light's own visible index. For {0, 1, 2, 3} and main index 1 the result is {0, -1,
// 1, 2}, the slots SetupAdditionalLightConstants fills. With main index -1 nothing is lowered.
void ForwardLight::RemapLightIndices(std::span<int> lightIndexMap, std::int32_t mainLightIndex) {
  const std::size_t count = lightIndexMap.size();
  std::size_t taken = 0;
  int removed = 0;
  std::size_t v = 0;
  // The main light does not use up the limit: with 34 lights and main index 0, entries 1 to 32
  // become 0 to 31 and entry 33 becomes -1.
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
