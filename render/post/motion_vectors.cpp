/*
 * Draws the scene's opaque renderers into a two-channel motion texture, using a jitter that steps
 * through eight Halton samples. Execute filters out unsuitable cameras, then records the texture
 * and the globals for the current and previous frame, submits them, and draws into the pushed
 * target. At the end it stores this frame's view-projection and jitter, which the next drawn frame
 * publishes as the previous ones. An early return changes none of that state.
 */
#include "render/post/motion_vectors.h"

#include <glm/gtc/matrix_transform.hpp>

#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_textures.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBufferPool;

// Both tags go into one draw, so a shader that has just an SRPDefaultUnlit pass is drawn too.
MotionVectors::MotionVectors()
    : shaderTagIdList_{Runtime::ShaderTagId("MotionVectors"), Runtime::ShaderTagId("SRPDefaultUnlit")} {
  rtHandle_.Init("_CameraMotionVectorsTexture");
}

MotionVectorsMapDrawMode MotionVectors::CalcMotionVectorsDrawMode(std::int32_t flag) {
  return (flag & AttributeFlag::MotionVectors) ? MotionVectorsMapDrawMode::On : MotionVectorsMapDrawMode::Off;
}

// Mirrors the digits of index behind the point: 6 is 110 in base 2, giving 0/2 + 1/4 + 1/8 =
// 0.375. Index 0 gives 0. The base must be at least 2, since dividing by 1 would never bring index
// down to 0.
float MotionVectors::Halton(int index, int base) {
  float result = 0.0f;
  float fraction = 1.0f / static_cast<float>(base);
  while (index > 0) {
    result += static_cast<float>(index % base) * fraction;
    index /= base;
    fraction /= static_cast<float>(base);
  }
  return result;
}

Runtime::Vector2 MotionVectors::Jitter(int sampleIndex) {
  // Adding 1 skips index 0, whose value is 0 in both bases and would put the sample at the pixel's
  // corner, (-0.5, -0.5).
  const int index = (sampleIndex % 1024) + 1;
  return {Halton(index, 2) - 0.5f, Halton(index, 3) - 0.5f};
}

Runtime::Matrix4x4 MotionVectors::JitteredProjection(const Runtime::Camera& camera, Runtime::Vector2 jitter) {
  const float pixelWidth = static_cast<float>(camera.pixelWidth());
  const float pixelHeight = static_cast<float>(camera.pixelHeight());
  if (camera.orthographic()) {
    const float vertical = camera.orthographicSize();
    const float horizontal = vertical * camera.aspect();
    // Half the width spans pixelWidth / 2 pixels, so this converts pixels to world units. Sliding
    // the window by dx shifts the picture by -2 * jitter.x / pixelWidth in clip space, the same as
    // the perspective branch below.
    const float dx = jitter.x * horizontal / (pixelWidth * 0.5f);
    const float dy = jitter.y * vertical / (pixelHeight * 0.5f);
    return glm::orthoRH_NO(-horizontal + dx, horizontal + dx, -vertical + dy, vertical + dy, camera.nearClipPlane(),
                           camera.farClipPlane());
  }
  // A term in column 2 is multiplied by view depth and then cancelled by the perspective divide,
  // so the shift is the same number of pixels at every depth.
  Runtime::Matrix4x4 projection = camera.projectionMatrix();
  // Row 0 and row 1 of column 2 (glm indexes column first).
  projection[2][0] += 2.0f * jitter.x / pixelWidth;
  projection[2][1] += 2.0f * jitter.y / pixelHeight;
  return projection;
}

Runtime::DrawingSettings MotionVectors::CreateDrawingSettings(const PipelineContext& context) {
  Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(
      context, shaderTagIdList_, Runtime::SortingCriteria::CommonOpaque, false);
  drawing.perObjectData = Runtime::PerObjectData::MotionVectors;
  return drawing;
}

void MotionVectors::Execute(ProcessStep step, PipelineContext& context) {
  if (step != ProcessStep::CamerRender) return;
  if (!context.isMainCamera && !context.isEditModeCamera) return;
  if (drawMode_ != MotionVectorsMapDrawMode::On || !context.context || !context.camera) return;
  if (!RenderTextures::SupportsRenderTextureFormat(Runtime::RenderTextureFormat::RGHalf)) return;
  RenderTarget* target = RenderTarget::Instance();
  if (!target) return;
  Runtime::Camera& camera = *context.camera.Get();

  static const int previousViewProjectionId = Runtime::ShaderPropertyIds::PropertyToID("_PreviousViewProjectionMatrix");
  static const int previousJitterId = Runtime::ShaderPropertyIds::PropertyToID("_PreviousJitter");
  static const int jitterId = Runtime::ShaderPropertyIds::PropertyToID("_Jitter");

  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("DrawMotionVectorsMap");
  Runtime::RenderTextureDesc desc =
      RenderTextures::GetColorRtDescriptor(context, camera.pixelWidth(), camera.pixelHeight(), false);
  desc.colorFormat = Runtime::RenderTextureFormat::RGHalf;
  desc.depthBufferBits = 0;
  cmd->GetTemporaryRT(rtHandle_.id, desc, Runtime::FilterMode::Point);

  // The index is read before it advances: a fresh pass starts at Halton index 1.
  jitter_ = Jitter(sampleIndex_);
  sampleIndex_ = (sampleIndex_ + 1) % k_SampleCount;
  const Runtime::Matrix4x4 viewProjection = JitteredProjection(camera, jitter_) * camera.worldToCameraMatrix();
  // With no earlier frame, the current values stand in, so the first frame shows no camera motion
  // instead of a jump from the identity matrix.
  if (!hasPrevious_) {
    previousViewProjectionMatrix_ = viewProjection;
    previousJitter_ = jitter_;
  }
  cmd->SetGlobalMatrix(previousViewProjectionId, previousViewProjectionMatrix_);
  cmd->SetGlobalVector(previousJitterId, {previousJitter_.x, previousJitter_.y, 0.0f, 0.0f});
  cmd->SetGlobalVector(jitterId, {jitter_.x, jitter_.y, 0.0f, 0.0f});
  // Submitted before the target is pushed and the renderers are drawn, because both depend on the
  // texture and globals recorded in this list.
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);

  target->PushColorRt(context, rtHandle_.Identifier(), RenderBufferAction::ColorOnlyStoreClearAll());
  const Runtime::DrawingSettings drawing = CreateDrawingSettings(context);
  Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
      context, Runtime::RenderQueueRange::opaque(), -1, RenderingLayerMask::Default);
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, "DrawMotionVectorsMap");
  target->Pop(context, false);

  // Must follow the recording of the previous globals above; stored any earlier, the shader would
  // get the same matrix twice.
  previousViewProjectionMatrix_ = viewProjection;
  previousJitter_ = jitter_;
  hasPrevious_ = true;
}

}  // namespace Qel::Rendering::SRP
