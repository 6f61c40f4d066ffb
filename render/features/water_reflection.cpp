/*
 * Gives a water surface its reflection by lending its material a pooled texture for the length of
 * each camera render. Awake checks the material and builds the reflection and grab features;
 * enabling, disabling and visibility changes all go through SetIsRefelect, which registers or
 * removes them together with this component. The component takes the texture when a camera begins,
 * points the reflection and the water material at it, and returns it when the camera ends.
 * Teardown goes through Drop, which can run more than once.
 */
#include "render/features/water_reflection.h"

#include "render/features/feature_holder.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/render_textures.h"
#include "runtime/log.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"
#include "runtime/scene/game_object.h"

using namespace Qel::Rendering::SRP;

namespace {
// Must match the shader's property name letter for letter, spelling included, or the check in
// Awake refuses the material.
constexpr const char* kTextureProperty = "_WaterRefelctionTexture";
constexpr float kClipPlaneOffset = 0.07f;
constexpr int kDepthBits = 16;
}  // namespace

WaterReflection::~WaterReflection() { Drop(); }

void WaterReflection::Awake() {
  // Keeps set-up to one run, so that this water is counted once and OnDestroy takes off exactly
  // one.
  if (setUp_) return;
  setUp_ = true;
  reflection_ = std::make_unique<Reflection>();
  reflection_->SetPlane(transform(), kClipPlaneOffset);
  reflection_->ImprovePerformance(ShaderTagIds::BaseOnly);
  grab_ = std::make_unique<Grab>();
  reflectTextureId_ = Runtime::ShaderPropertyIds::PropertyToID(kTextureProperty);

  renderer_ = gameObject()->GetComponent<Runtime::Renderer>();
  if (Runtime::Renderer* renderer = renderer_.Get()) {
    waterMaterial_ = renderer->material();
    // The callback captures this, so Drop has to remove it before the component goes away.
    visibilityListener_ =
        renderer->AddVisibilityListener([this](Runtime::Renderer*, bool visible) { OnVisibility(visible); });
  }
  // An object without a renderer ends up here too, as its material was never set. A refused water
  // stays in the scene, but SetIsRefelect ignores every call for it.
  if (!waterMaterial_.Get()) {
    Runtime::Debug::LogWarning("[WaterReflection] 请提供材质球");
    isVailed_ = false;
  } else if (!waterMaterial_->HasProperty(kTextureProperty)) {
    Runtime::Debug::LogWarning("[WaterReflection] 请在水的shader提供_WaterRefelctionTexture贴图属性");
    isVailed_ = false;
  }
  // The counter holds the waters set up before this one, so the first kMaxWaters pass and the next
  // is refused.
  if (waterReflectionNum > kMaxWaters - 1) {
    Runtime::Debug::LogWarning("[WaterReflection] 请不要在一个场景里使用多个反射水");
    isVailed_ = false;
  }
  // The first water gets "_WaterRefelctionTexture0". The counter goes up for refused waters as
  // well, because OnDestroy lowers it for them too.
  renderTextureName_ = kTextureProperty + std::to_string(waterReflectionNum);
  ++waterReflectionNum;
}

void WaterReflection::OnEnable() { SetIsRefelect(true); }
void WaterReflection::OnDisable() { SetIsRefelect(false); }

void WaterReflection::OnVisibility(bool visible) {
  // A disabled water stays off whatever cameras see.
  if (visible && !isActiveAndEnabled()) return;
  SetIsRefelect(visible);
}

void WaterReflection::SetIsRefelect(bool isReflect) {
  // Enabling and becoming visible can both ask for the same state; the second request stops here,
  // so nothing is registered twice.
  if (isReflect == isReflectioned_ || !isVailed_ || !reflection_) return;
  isReflectioned_ = isReflect;
  Features& features = Features::Instance();
  if (isReflect) {
    // Only this component is registered under the feature switch; the reflection and the grab are
    // added without a name.
    features.AddFeatureForMainCamera(this, PassEvent::BeforeEarlyDrawPass, FeaturesName::WaterReflection, true);
    features.AddFeatureForMainCamera(reflection_.get(), PassEvent::BeforeEarlyDrawPass, true);
    features.AddFeatureForMainCamera(grab_.get(), PassEvent::AfterRenderingOpaques, true);
  } else {
    features.RemoveFeature(this);
    features.RemoveFeature(reflection_.get());
    features.RemoveFeature(grab_.get());
  }
}

void WaterReflection::Execute(ProcessStep processStep, PipelineContext& context) {
  if (processStep == ProcessStep::CameraRenderBegin) {
    if (isVailed_) TakeTexture(context);
  } else if (processStep == ProcessStep::CamerRenderEnd) {
    // Runs without checking whether a texture was taken, since giving back nothing has no effect.
    GiveTextureBack();
  }
}

void WaterReflection::TakeTexture(PipelineContext& context) {
  // A settings object of another type gives null here and is handled like a missing record, with
  // the error logged just once.
  auto* settings = dynamic_cast<TqFeaturesSettings*>(context.featuresSetting.Get());
  WaterReflectionSetting* record = settings ? settings->waterReflection.get() : nullptr;
  if (!record) {
    // Counts as the switch being off.
    if (!settingsReported_)
      Runtime::Debug::LogError("[WaterReflection] the features setting has no water-reflection record");
    settingsReported_ = true;
    return;
  }
  // A texture still held is kept, so a second begin without an end does not borrow another one.
  if (!reflectTexture_.Get()) {
    const auto format = RenderTextures::SupportsRenderTextureFormat(Runtime::RenderTextureFormat::RGB565)
                            ? Runtime::RenderTextureFormat::RGB565
                            : Runtime::RenderTextureFormat::Default;
    Runtime::RenderTexture* texture = RenderTextures::GetTemporary(record->reflectionSize, kDepthBits, format);
    if (texture) {
      // The pool lends the same texture frame after frame: name it once.
      if (texture->name() != renderTextureName_) texture->SetName(renderTextureName_);
      // From here the reflection draws into the same texture that the water material samples; if
      // the pool gave none, both keep their cleared state.
      reflectTexture_ = texture;
      reflection_->SetOverrideDestRt(Runtime::TargetId::Texture(texture));
      if (Runtime::Material* material = waterMaterial_.Get()) material->SetTexture(reflectTextureId_, texture);
    }
  }
  // Read from the settings at each camera begin, so a changed grab size applies from the next one.
  grab_->SetRtDimensionSize(record->grabSize);
}

void WaterReflection::GiveTextureBack() {
  Runtime::RenderTexture* texture = reflectTexture_.Get();
  if (!texture) return;
  RenderTextures::ReleaseTemporary(texture);
  reflectTexture_ = nullptr;
  // Nothing may go on naming a texture the pool can lend to someone else.
  if (reflection_) reflection_->SetOverrideDestRt(Runtime::TargetId::None());
  if (Runtime::Material* material = waterMaterial_.Get()) material->SetTexture(reflectTextureId_, nullptr);
}

void WaterReflection::OnDestroy() {
  // Must come before the material is destroyed, because giving the texture back also clears it
  // from that material.
  Drop();
  if (Runtime::Material* material = waterMaterial_.Get()) Runtime::Object::DestroyImmediate(material);
  waterMaterial_ = nullptr;
  if (setUp_) --waterReflectionNum;
  setUp_ = false;
}

void WaterReflection::Drop() {
  if (Runtime::Renderer* renderer = renderer_.Get(); renderer && visibilityListener_)
    renderer->RemoveVisibilityListener(visibilityListener_);
  visibilityListener_ = 0;
  GiveTextureBack();
  Features& features = Features::Instance();
  // Removes itself directly, because SetIsRefelect would return early for a refused water or one
  // already off.
  features.RemoveFeature(this);
  isReflectioned_ = false;
  // Retired after the texture is returned, while the reflection still exists to have its target
  // cleared.
  RemoveAndRetire(reflection_);
  RemoveAndRetire(grab_);
}
