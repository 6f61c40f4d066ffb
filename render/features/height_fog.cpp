/*
 * Draws height fog as a full-screen pass and manages the features and materials behind it.
 * HightFogStartup makes two features on waking, registers them around the transparents while
 * enabled, and retires them on destruction. HightFogCom adjusts the fog rate on a clone, leaving
 * the source material's own rate untouched.
 */
#include "render/features/height_fog.h"

#include "render/features/full_screen_pass.h"
#include "runtime/render/shader_property_ids.h"

using namespace Qel::Rendering::SRP;

void HightFog::Execute(PassEvent, PipelineContext& context) {
  if (!m_material) return;
  const RenderBufferAction color(RenderBufferType::Color, RenderBufferActionType::NoLoad_Store);
  FullScreenPass(context, m_material.Get(), 0, "Hight Fog", color, true);
}

namespace {

// Removal needs the raw pointer, so it comes before the move that hands ownership to Features and
// empties the holder.
void LetGo(std::unique_ptr<HightFog>& feature) {
  if (!feature) return;
  Features::Instance().RemoveFeature(feature.get());
  Features::Instance().Retire(std::move(feature));
}

}  // namespace

HightFogStartup::~HightFogStartup() {
  LetGo(hightFog1);
  LetGo(hightFog2);
}

void HightFogStartup::Awake() {
  hightFog1 = std::make_unique<HightFog>(material1.Get());
  hightFog2 = std::make_unique<HightFog>(material2.Get());
}

void HightFogStartup::OnEnable() {
  Features& features = Features::Instance();
  if (hightFog1) features.AddFeatureForMainCamera(hightFog1.get(), PassEvent::BeforeRenderingTransparents, true);
  if (hightFog2) features.AddFeatureForMainCamera(hightFog2.get(), PassEvent::AfterRenderingTransparents, true);
}

// Only the registration ends here; the features made in Awake stay and are registered again at the
// next enabling.
void HightFogStartup::OnDisable() {
  Features& features = Features::Instance();
  if (hightFog1) features.RemoveFeature(hightFog1.get());
  if (hightFog2) features.RemoveFeature(hightFog2.get());
}

int HightFogCom::fogRateID() {
  static const int id = Runtime::ShaderPropertyIds::PropertyToID("_FogRate");
  return id;
}

HightFogCom::~HightFogCom() {
  if (cloneMaterial) Runtime::Object::DestroyImmediate(cloneMaterial.Get());
}

void HightFogCom::MakeClone() {
  cloneMaterial = material ? static_cast<Runtime::Material*>(Runtime::CloneAsset(material.Get())) : nullptr;
}

void HightFogCom::SetMaterial(Runtime::Material* newMaterial) {
  if (!hightFog) return;
  material = newMaterial;
  if (cloneMaterial) {
    Runtime::Object::DestroyImmediate(cloneMaterial.Get());
    MakeClone();
    // The new clone starts with its source's rate, so the rate set earlier is written over it.
    if (cloneMaterial) cloneMaterial->SetFloat("_FogRate", currentFogRate);
    hightFog->SetMaterial(cloneMaterial.Get());
  } else {
    hightFog->SetMaterial(material.Get());
  }
}

void HightFogCom::SetFogRate(float fogRate) {
  // An unchanged rate returns before any clone is made.
  if (!hightFog || fogRate == currentFogRate) return;
  currentFogRate = fogRate;
  if (!cloneMaterial) {
    MakeClone();
    hightFog->SetMaterial(cloneMaterial.Get());
  }
  if (cloneMaterial) cloneMaterial->SetFloat("_FogRate", fogRate);
}

void HightFogCom::ResetFogRate() {
  if (!hightFog) return;
  // The rate is read from the source material, not the clone: if the source holds 0.2 and the
  // clone 0.5, the clone goes back to 0.2 and stays in use.
  SetFogRate(material ? material->GetFloat("_FogRate") : 0.0f);
}
