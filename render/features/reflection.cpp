/*
 * Draws the scene mirrored at a plane into a reflection texture or a given target.
 * Reflection::Execute derives a mirrored view and a clipped projection, culls with them, draws,
 * and then puts back the camera's own culling results, target and matrices for the passes that
 * follow. ReflectionCom owns the feature and registers it, either for the camera on its own object
 * with the plane shared by ReflectionHelper, or for a tagged camera with its own transform as the
 * plane.
 */
#include "render/features/reflection.h"

#include "render/features/feature_holder.h"
#include "render/features/sky_draw.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/render_textures.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

using Runtime::Matrix4x4;
using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;
using Runtime::Vector3;
using Runtime::Vector4;

void RenderObjects::Execute(PassEvent, PipelineContext& context) { Render(context); }
void RenderObjects::Execute(ProcessStep, PipelineContext&) {}
std::int32_t RenderObjects::GetAttributeFlag(PipelineContext&) { return AttributeFlag::None; }

// Opaques come first to lay down depth, the sky then fills what they left open, and transparents
// come last so that they blend over both.
void RenderObjects::Render(PipelineContext& context) {
  DrawOpaque(context);
  DrawSkybox(context);
  DrawTransparent(context);
}

void RenderObjects::DrawSkybox(PipelineContext& context) { DrawObjectsSkybox(context); }

void RenderObjects::DrawOpaque(PipelineContext& context) {
  DrawQueue(context, RenderQueueRange::opaque(), SortingCriteria::CommonOpaque);
}

void RenderObjects::DrawTransparent(PipelineContext& context) {
  DrawQueue(context, RenderQueueRange::transparent(), SortingCriteria::CommonTransparent);
}

// Uses the culling results held by the context at the moment of the call, so whoever wants another
// view must replace them first.
void RenderObjects::DrawQueue(PipelineContext& context, RenderQueueRange range, SortingCriteria sorting) {
  if (!context.context) return;
  const Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList, sorting, true);
  const Runtime::FilteringSettings filtering =
      RenderPipelineUtil::CreateFilteringSettings(context, range, cullingMask, RenderingLayerMask::Default);
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, featureClassName());
}

namespace {
constexpr std::uint32_t kReflectionLayers = RenderingLayerMask::Reflection | RenderingLayerMask::RoleReflection;
constexpr int kReflectionDepthBits = 16;
}  // namespace

Reflection::Reflection() { rtHandle.Init("_ReflectTexture"); }

void Reflection::SetPlane(Runtime::Transform* planeTransform, float planeClipOffset) {
  transform = planeTransform;
  clipPlaneOffset = planeClipOffset;
}

// Replaces the whole tag list with this one pass. The flag also leaves out transparents and
// per-object data and is handed on to the culling.
void Reflection::ImprovePerformance(const Runtime::ShaderTagId& passName) {
  isPerformance = true;
  shaderTagIdList.assign(1, passName);
}

// Mirrors a point x as x - 2(n.x)n + 2dn, which holds only for a unit normal n. With n = (0, 1, 0)
// and p = (0, 2, 0), d is 2, m[1][1] is -1 and m[3][1] is 4: a point at height 5, 3 above the
// plane, lands at -1, 3 below it.
Matrix4x4 Reflection::CaculateReflectMatrix(const Vector3& n, const Vector3& p) {
  const float d = glm::dot(n, p);
  Matrix4x4 m(1.0f);
  // glm is column-major: m[column][row].
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      m[column][row] = (row == column ? 1.0f : 0.0f) - 2.0f * n[row] * n[column];
  m[3][0] = 2.0f * d * n.x;
  m[3][1] = 2.0f * d * n.y;
  m[3][2] = 2.0f * d * n.z;
  return m;
}

// Needs a plane transform and a camera; both are dereferenced unchecked, and Execute tests them
// before calling.
void Reflection::GetMatrixs(const Runtime::Camera* camera, Matrix4x4& worldToCameraMatrix,
                            Matrix4x4& projectionMatrix) const {
  const Runtime::Transform* plane = transform.Get();
  const Vector3 n = plane->up();
  const Vector3 p = plane->position();
  worldToCameraMatrix = camera->worldToCameraMatrix() * CaculateReflectMatrix(n, p);
  // The clip plane lies clipPlaneOffset along the normal from the mirror plane: for a floor at
  // height 0 with offset 0.1 it is (0, 1, 0, -0.1), which is zero at height 0.1.
  const Vector4 worldClip(n.x, n.y, n.z, -glm::dot(n, p) - clipPlaneOffset);
  // Planes transform by the inverse transpose of the matrix that moves points. The mirrored view
  // is used here because the scene is drawn with it.
  const Vector4 cameraClip = glm::transpose(glm::inverse(worldToCameraMatrix)) * worldClip;
  projectionMatrix = camera->CalculateObliqueMatrix(cameraClip);
}

void Reflection::Execute(PassEvent, PipelineContext& context) {
  if (!transform.Get()) return;
  Runtime::Camera* camera = context.camera.Get();
  RenderTarget* target = RenderTarget::Instance();
  if (!camera || !context.context || !target) return;
  Matrix4x4 view, projection;
  GetMatrixs(camera, view, projection);

  // The camera's own results are set aside, because the draws read context.cullingResults; they
  // are moved back after Render.
  saved_ = std::move(context.cullingResults);
  // Has to be set before the culling call below, so that renderers are chosen by the mirrored view
  // rather than by the camera's own.
  camera->SetCullingMatrix(projection * view);
  context.cullingResults = RenderPipelineUtil::GetCullingResults(context, isPerformance);

  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("Reflection");
  cmd->SetViewProjectionMatrices(view, projection);
  // Mirrored geometry winds the other way.
  cmd->SetInvertCulling(true);
  // A target given from outside is used as it is; only without one is a temporary texture
  // requested.
  Runtime::TargetId dest = overrideDestRt;
  if (dest == Runtime::TargetId::None()) {
    Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, rtDimensionSize, false);
    desc.depthBufferBits = kReflectionDepthBits;
    cmd->GetTemporaryRT(rtHandle.id, desc);
    dest = rtHandle.Identifier();
  }
  // Executed before the push, so the temporary texture has been requested by the time it is bound
  // as the target.
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);

  target->PushColorRt(context, dest, RenderBufferAction::ColorOnlyStoreClearAll(),
                      RenderBufferAction::DepthMemoryless());
  Render(context);

  // From here on the camera's state is restored; a return between the setup and this point would
  // leave later passes with the mirrored view.
  camera->ResetCullingMatrix();
  context.cullingResults = std::move(saved_);
  target->Pop(context, false);

  Runtime::CommandBuffer* back = Runtime::CommandBufferPool::Get();
  // Without these two resets, later draws would keep the mirrored matrices and the inverted face
  // culling.
  back->SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
  back->SetInvertCulling(false);
  context.context->ExecuteCommandBuffer(*back);
  Runtime::CommandBufferPool::Release(back);
}

void Reflection::Execute(ProcessStep, PipelineContext&) {}

void Reflection::DrawOpaque(PipelineContext& context) {
  Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList, SortingCriteria::CommonOpaque, true);
  if (isPerformance) drawing.perObjectData = Runtime::PerObjectData::None;
  // A layer mask of -1 has every bit set, so the selection is left to the rendering-layer bits in
  // kReflectionLayers.
  const Runtime::FilteringSettings filtering =
      RenderPipelineUtil::CreateFilteringSettings(context, RenderQueueRange::opaque(), -1, kReflectionLayers);
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, "Reflection");
}

void Reflection::DrawTransparent(PipelineContext& context) {
  if (isPerformance) return;
  const Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList, SortingCriteria::CommonTransparent, true);
  const Runtime::FilteringSettings filtering =
      RenderPipelineUtil::CreateFilteringSettings(context, RenderQueueRange::transparent(), -1, kReflectionLayers);
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, "Reflection");
}

}  // namespace Qel::Rendering::SRP

using namespace Qel::Rendering::SRP;

ReflectionCom::~ReflectionCom() { Drop(); }

void ReflectionCom::OnEnable() {
  if (!reflection_) reflection_ = std::make_unique<Reflection>();
  Features& features = Features::Instance();
  // A camera on the same object means that this camera shows the reflection, so the mirror plane
  // has to come from elsewhere: the shared one, read once here. If it is null, Execute draws
  // nothing.
  if (Runtime::Camera* camera = gameObject()->GetComponent<Runtime::Camera>()) {
    reflection_->SetPlane(ReflectionHelper::reflectionPlane(), clipPlaneOffset);
    features.AddFeature(reflection_.get(), camera, PassEvent::BeforeEarlyDrawPass, FeaturesName::Reflection, false);
    return;
  }
  // Without a camera the component sits on the mirror itself, and its up axis and position define
  // the plane.
  reflection_->SetPlane(transform(), clipPlaneOffset);
  const std::int32_t tags = isUIReflection ? CameraTagFlag::UICamera : CameraTagFlag::MainCamera;
  features.AddFeature(reflection_.get(), tags, PassEvent::BeforeEarlyDrawPass, FeaturesName::Reflection, false);
}

void ReflectionCom::OnDisable() { Drop(); }

// Shared by disabling and destruction, so the feature is given up on both paths.
void ReflectionCom::Drop() {
  RemoveAndRetire(reflection_);
}

void ReflectionCom::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "clipPlaneOffset", clipPlaneOffset);
  Runtime::Visit(v, "isUIReflection", isUIReflection);
}

// There is one shared slot: the helper enabled last sets the plane, and disabling a helper empties
// it.
void ReflectionHelper::OnEnable() { s_reflectionPlane = transform(); }
void ReflectionHelper::OnDisable() { s_reflectionPlane = nullptr; }
