// Projected shadows. ShadowProject draws the casters seen from the
// projector (which points along the sun) into a single-channel texture
// "_ProjectionShadowTexture", then redraws the receivers inside its volume
// with the receiver material, which reads that texture through
// "_ProjectionMatrix". The texture lives for one camera: it is given back
// at that camera's end, only by a camera that took it, and at once (the
// camera's submit has run by then). ShadowProjector is the component on the
// projector's object: it configures and registers the feature for every
// main-tagged camera (or UI-tagged, for a UI model's shadow), points along
// the light and follows a target after the frame's ordinary updates.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/features/projection.h"
#include "render/pipeline/pipeline_settings.h"
#include "render/pipeline/render_target.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

class ShadowProject final : public Projection {
 public:
  ShadowProject();

  RenderTargetHandle rtHandle;  // "_ProjectionShadowTexture"
  int castShadowLayerMask = 0;
  // Draws the casters when set; none draws them with their own materials.
  Runtime::Ref<Runtime::Material> overrideMaterial;
  RtDimensionSize rtDimensionSize = RtDimensionSize::Full;

  using Projection::SetProjector;
  // Projection::SetProjector, then the caster layers without the layer of
  // the projector's own object, the caster material and the texture size.
  void SetProjector(Runtime::Projector* projector, int castShadowLayerMask, Runtime::Material* overrideMaterial,
                    RtDimensionSize rtDimensionSize);
  void SetRtDimensionSize(RtDimensionSize size) { rtDimensionSize = size; }

  // Culls the projector's volume over the camera's parameters with the
  // projector's layers plus the caster layers, draws the casters into the
  // shadow texture, then the receivers.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  // At CamerRenderEnd gives the shadow texture back, when this camera took it.
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  std::string_view featureClassName() const override { return "ShadowProject"; }
  void RenderCasterShadow(PipelineContext& pipelineContext, Runtime::CullingResults& cullingResults);

  // The camera holding the texture now; none between cameras.
  Runtime::Camera* textureHolder() const { return holder_.Get(); }

 private:
  Runtime::Ref<Runtime::Camera> holder_;
};

}  // namespace Qel::Rendering::SRP

// Needs a projector on its object: adding it adds one when there is none.
class ShadowProjector final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ShadowProjector, Runtime::MonoBehaviour)
 public:
  ShadowProjector() = default;
  // A copy holds no feature of its own until it is enabled.
  ShadowProjector(const ShadowProjector& other);
  ~ShadowProjector() override;

  Runtime::Ref<Runtime::Transform> target;
  float offset = 0.0f;
  Runtime::Ref<Runtime::Material> shadowCaster;
  Runtime::Ref<Runtime::Material> shadowReceive;
  bool isUIProjector = false;
  // Zero means: take it from the sun object.
  Runtime::Vector3 lightForward{0.0f};
  // None means the single layer "CastShadow".
  std::optional<std::vector<std::string>> cullingMasks;
  bool isReplaceShadow = true;
  std::unique_ptr<Qel::Rendering::SRP::ShadowProject> projection;

  void SetTarget(Runtime::Transform* transform) { target = transform; }
  // Takes effect at the next UpdateCullingMask.
  void SetIsReplaceShadow(bool replace) { isReplaceShadow = replace; }
  void SetLightForward(const Runtime::Vector3& forward);
  void SetCullingMasks(std::vector<std::string> masks);
  // A zero lightForward takes the sun object's forward ("not found Hero
  // light" without one, and the direction stays); a non-zero one turns the
  // projector along it.
  void UpdateForward();
  // Nothing before the first enabling; then the receiver material on the
  // projector and the feature configured for the named caster layers.
  void UpdateCullingMask();
  Runtime::GameObject* FindLightGameObj() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Follows the target, after every ordinary update of the frame.
  void LateUpdate() override;
  // cullingMasks are read only when the data names at least one layer.
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Projector* EnsureProjector();
};
