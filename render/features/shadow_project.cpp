/*
 * Projects shadows by drawing casters from a projector's point of view into a single-channel
 * texture, then handing the same culling results on for the receivers. ShadowProjector is the
 * scene component: it owns the ShadowProject feature, keeps the Projector's material, masks and
 * direction up to date, and registers the feature while enabled. The feature does the drawing at
 * its pass event and remembers the camera it drew for. The texture lives until that same camera
 * reaches the end of its rendering, where the feature releases it.
 */
#include "render/features/shadow_project.h"

#include <glm/gtc/matrix_transform.hpp>

#include "render/features/sun_light.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/render_textures.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP {

using Runtime::Matrix4x4;
using Runtime::Vector3;

ShadowProject::ShadowProject() {
  drawName_ = "ShadowProjectReceivers";
  rtHandle.Init("_ProjectionShadowTexture");
}

void ShadowProject::SetProjector(Runtime::Projector* p, int casterMask, Runtime::Material* caster,
                                 RtDimensionSize size) {
  Projection::SetProjector(p);
  const Runtime::GameObject* go = p ? p->gameObject() : nullptr;
  // The projector object's own layer is taken out of the casters: mask 0b1100 on layer 3 leaves
  // 0b0100.
  castShadowLayerMask = go ? casterMask & ~(1 << go->layer()) : casterMask;
  overrideMaterial = caster;
  rtDimensionSize = size;
}

void ShadowProject::Execute(PassEvent, PipelineContext& context) {
  const Runtime::Projector* p = projector.Get();
  if (!p || !p->material() || !context.context || !RenderTarget::Instance()) return;
  Runtime::CullingParameters parameters;
  if (!GetCullingParameters(context, parameters)) return;
  // One cull serves both draws, so it takes the receivers' layers and the casters' together. With
  // ignoreLayers 0b0110 and casters 0b0010, layer 1 is still culled in as a caster while layer 2
  // stays out.
  parameters.cullingMask = static_cast<std::uint32_t>(~p->ignoreLayers() | castShadowLayerMask);
  Runtime::CullingResults results = context.context->Cull(parameters);
  RenderCasterShadow(context, results);
  RenderInCullingResults(context, results);
}

void ShadowProject::RenderCasterShadow(PipelineContext& context, Runtime::CullingResults& results) {
  const Runtime::Projector* p = projector.Get();
  Runtime::Camera* camera = context.camera.Get();
  RenderTarget* target = RenderTarget::Instance();
  if (!p || !camera || !context.context || !target) return;
  const float n = p->nearClipPlane(), f = p->farClipPlane(), aspect = p->aspectRatio();
  Matrix4x4 projection;
  if (p->orthographic()) {
    const float s = p->orthographicSize();
    // orthographicSize is half the height: size 2 at aspect 1.5 spans -3..3 by -2..2.
    projection = glm::ortho(-(s * aspect), s * aspect, -s, s, n, f);
  } else {
    projection = glm::perspective(glm::radians(p->fieldOfView()), aspect, n, f);
  }
  // The projector seen as a camera looking along its forward.
  const Runtime::Transform* t = p->transform();
  // The z flip is needed because the glm projections look down negative z, while the projector
  // looks along its positive forward. The transform's scale is replaced by 1 so that it cannot
  // stretch the shadow.
  const Matrix4x4 view = glm::scale(Matrix4x4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) *
                         glm::inverse(Runtime::TRS(t->position(), t->rotation(), Vector3(1.0f)));
  Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, rtDimensionSize, false);
  desc.colorFormat = Runtime::RenderTextureFormat::R8;

  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ShadowProject");
  cmd->SetViewProjectionMatrices(view, projection);
  cmd->GetTemporaryRT(rtHandle.id, desc);
  // Executed before the push below, so that the texture exists by the time it becomes the colour
  // target.
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
  // Marks the texture as held for this camera; the end-of-render step releases it only while this
  // is set.
  holder_ = camera;

  target->PushColorRt(context, rtHandle.Identifier(), RenderBufferAction::ColorOnlyStoreClearColor(),
                      RenderBufferAction::DepthMemoryless());
  auto draw = [&](Runtime::RenderQueueRange range, std::uint32_t renderingLayer, Runtime::SortingCriteria sorting) {
    // Filtering again by the caster mask matters, since the shared culling results contain
    // receivers too.
    const Runtime::FilteringSettings filtering =
        RenderPipelineUtil::CreateFilteringSettings(context, range, castShadowLayerMask, renderingLayer);
    Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList, sorting, true);
    drawing.perObjectData = Runtime::PerObjectData::None;
    drawing.overrideMaterial = overrideMaterial.Get();
    drawing.overrideMaterialPassIndex = 0;
    context.context->DrawRenderers(results, drawing, filtering, "ShadowProjectCasters");
  };
  // The UI case draws just transparents on the UICastShadow rendering layer; the scene case draws
  // SceneObj opaques first, then its transparents.
  if (isTransparent) {
    draw(Runtime::RenderQueueRange::transparent(), RenderingLayerMask::UICastShadow,
         Runtime::SortingCriteria::CommonTransparent);
  } else {
    draw(Runtime::RenderQueueRange::opaque(), RenderingLayerMask::SceneObj, Runtime::SortingCriteria::CommonOpaque);
    draw(Runtime::RenderQueueRange::transparent(), RenderingLayerMask::SceneObj,
         Runtime::SortingCriteria::CommonTransparent);
  }
  target->Pop(context, false);

  cmd = Runtime::CommandBufferPool::Get("ShadowProject");
  // The projector's matrices would otherwise stay in force for whatever the camera draws next,
  // starting with the receivers.
  cmd->SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

void ShadowProject::Execute(ProcessStep step, PipelineContext& context) {
  // The feature may be called for other cameras, or for one whose caster pass returned early;
  // neither may release a texture it does not hold.
  if (step != ProcessStep::CamerRenderEnd || !holder_ || holder_.Get() != context.camera.Get()) return;
  holder_.Reset();
  // The camera's submit has run: released at once, before the camera closes.
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ShadowProject");
  cmd->ReleaseTemporaryRT(rtHandle.id);
  Runtime::Graphics::ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

}  // namespace Qel::Rendering::SRP

using namespace Qel::Rendering::SRP;

namespace {
// Compared with a squared length, so a vector shorter than about 1e-5 counts as zero.
constexpr float kZeroLength = 9.9999994e-11f;
}

// The projection is left out because each component owns its feature alone; a copy creates one
// when it is enabled.
ShadowProjector::ShadowProjector(const ShadowProjector& other)
    : Runtime::MonoBehaviour(other),
      target(other.target),
      offset(other.offset),
      shadowCaster(other.shadowCaster),
      shadowReceive(other.shadowReceive),
      isUIProjector(other.isUIProjector),
      lightForward(other.lightForward),
      cullingMasks(other.cullingMasks),
      isReplaceShadow(other.isReplaceShadow) {}

ShadowProjector::~ShadowProjector() {
  if (!projection) return;
  // Unregistered first, while the pointer is still owned here; the feature is then handed to
  // Features instead of being deleted on the spot.
  Features::Instance().RemoveFeature(projection.get());
  Features::Instance().Retire(std::move(projection));
}

// Reuses a Projector already on the object, so repeated calls do not add a second one. Null when
// the component has no game object.
Runtime::Projector* ShadowProjector::EnsureProjector() {
  Runtime::GameObject* go = gameObject();
  if (!go) return nullptr;
  if (auto* p = go->GetComponent<Runtime::Projector>()) return p;
  return go->AddComponent<Runtime::Projector>();
}

void ShadowProjector::Awake() { EnsureProjector(); }

Runtime::GameObject* ShadowProjector::FindLightGameObj() const { return FindSunLightObject(); }

void ShadowProjector::SetLightForward(const Runtime::Vector3& forward) {
  lightForward = forward;
  UpdateForward();
}

void ShadowProjector::SetCullingMasks(std::vector<std::string> masks) {
  cullingMasks = std::move(masks);
  // Before the first enable there is no feature and this does nothing, but the stored masks are
  // picked up by OnEnable.
  UpdateCullingMask();
}

// A zero lightForward means no direction was chosen. The sun light's forward is then stored in the
// field, so later calls keep that direction even if the light turns. Without a light the rotation
// is left as it was.
void ShadowProjector::UpdateForward() {
  if (glm::dot(lightForward, lightForward) < kZeroLength) {
    Runtime::GameObject* light = FindLightGameObj();
    if (!light) {
      Runtime::Debug::LogError("not found Hero light");
      return;
    }
    lightForward = light->transform()->forward();
  }
  transform()->SetForward(lightForward);
}

void ShadowProjector::UpdateCullingMask() {
  if (!projection) return;
  // Only an unset value gets the default, which is then kept in the field; an empty list passed to
  // SetCullingMasks counts as set.
  if (!cullingMasks) cullingMasks = std::vector<std::string>{"CastShadow"};
  Runtime::Projector* p = EnsureProjector();
  if (p) p->SetMaterial(shadowReceive.Get());
  // Without isReplaceShadow the caster material is passed as null, so no override is set for the
  // caster draws.
  projection->SetProjector(p, Runtime::LayerMask::GetMask(*cullingMasks), isReplaceShadow ? shadowCaster.Get() : nullptr,
                           RtDimensionSize::Full);
}

void ShadowProjector::OnEnable() {
  // Must come before UpdateCullingMask, which returns early without a feature. One left from an
  // earlier enable is reused.
  if (!projection) projection = std::make_unique<ShadowProject>();
  // A UI shadow fills the texture and the receiver's matrix; the model's
  // own receiver draws it.
  projection->isDraw = !isUIProjector;
  projection->isTransparent = isUIProjector;
  if (Runtime::Projector* p = EnsureProjector()) p->SetMaterial(shadowReceive.Get());
  UpdateCullingMask();
  // Registered before the light is looked up, so a missing light costs only the aiming, not the
  // shadow.
  Features::Instance().AddFeature(projection.get(), isUIProjector ? CameraTagFlag::UICamera : CameraTagFlag::MainCamera,
                                  PassEvent::BeforeRenderingTransparents, FeaturesName::SceneShadowProjector, false,
                                  nullptr);
  Runtime::GameObject* light = FindLightGameObj();
  if (!light) {
    Runtime::Debug::LogError("not found Hero light");
    return;
  }
  transform()->SetForward(light->transform()->forward());
}

void ShadowProjector::OnDisable() {
  // The feature is unregistered but kept, ready for the next OnEnable; the destructor gives it up.
  if (projection) Features::Instance().RemoveFeature(projection.get());
}

void ShadowProjector::LateUpdate() {
  const Runtime::Transform* followed = target.Get();
  if (!followed) return;
  Runtime::Transform* t = transform();
  // The forward stays; the roll follows the target.
  t->LookAt(t->position() + t->forward(), followed->up());
  // Offset runs along the forward, so a negative one puts the projector behind its target: forward
  // (0, -1, 0), offset -5 and a target at (0, 1, 0) give (0, 6, 0).
  t->SetPosition(followed->position() + t->forward() * offset);
}

void ShadowProjector::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "target", target);
  Runtime::Visit(v, "offset", offset);
  Runtime::Visit(v, "shadowCaster", shadowCaster);
  Runtime::Visit(v, "shadowReceive", shadowReceive);
  Runtime::Visit(v, "isUIProjector", isUIProjector);
  Runtime::Visit(v, "lightForward", lightForward);
  std::vector<std::string> masks = cullingMasks.value_or(std::vector<std::string>{});
  Runtime::Visit(v, "cullingMasks", masks);
  // An unset list is shown to the visitor as empty, and an empty one coming back leaves the field
  // alone. Unset masks thus stay unset and still get the default later.
  if (!masks.empty()) cullingMasks = std::move(masks);
  Runtime::Visit(v, "isReplaceShadow", isReplaceShadow);
}
