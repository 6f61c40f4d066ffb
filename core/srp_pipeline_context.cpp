/*
 * Turns a camera's object tag into the enum that render steps test, and hands the settings asset's
 * fields to a visitor.
 */
#include "core/srp_pipeline_context.h"

#include "runtime/scene/game_object.h"

namespace SrpEngine {

CameraTag CameraTagOf(const Runtime::Camera* camera) {
  if (!camera || !camera->gameObject()) return CameraTag::Untagged;
  const Runtime::GameObject* go = camera->gameObject();
  if (go->CompareTag("MainCamera")) return CameraTag::MainCamera;
  if (go->CompareTag("UICamera")) return CameraTag::UICamera;
  if (go->CompareTag("Loading")) return CameraTag::Loading;
  if (go->CompareTag("CGCamera")) return CameraTag::CGCamera;
  return CameraTag::Untagged;
}

void SrpResourceEnginePipelineAsset::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "qualityLevel", qualityLevel);
  // Until the type is set, this field is skipped and the visitor still gets the other two.
  if (modulesSettingType) v.Field("modulesSetting", modulesSetting, *modulesSettingType);
  Runtime::Visit(v, "isDirty", isDirty);
}

}  // namespace SrpEngine
