/*
 * Hands each settings field to a field visitor under its stored key and keeps the three per-frame
 * budgets from going negative. The record's own VisitFields passes the sub-records to Visit as
 * nested values, and each sub-record lists its own fields. OnEnable then runs the clamp, which
 * writes the corrected budgets back into the record.
 */
#include "render/modules/modules_setting.h"

#include "runtime/log.h"

namespace SrpEngine::Modules {

using Runtime::Visit;

const char* const ModulesSetting::kDefaultDesc =
    "放置各项目组的通用功能模块设置，这些模块一般不处理业务逻辑, 只对性能优化或资源检测负责";

void ModulesSetting::BoundsCullingSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "useBoundsCpuCulling", useBoundsCpuCulling);
  Visit(v, "budgetPerFrame", budgetPerFrame);
}

void ModulesSetting::CullingItem::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "assetMask", assetMask);
  Visit(v, "cullingNear", cullingNear);
  Visit(v, "screenSizeCulling", screenSizeCulling);
  Visit(v, "highQualityScreenSizeCulling", highQualityScreenSizeCulling);
}

void ModulesSetting::QualityLodItem::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "assetMask", assetMask);
  Visit(v, "distance", distance);
  Visit(v, "QualityLevel", QualityLevel);
}

void ModulesSetting::EffectSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "isDirty", isDirty);
  Visit(v, "budgetPerFrame", budgetPerFrame);
  Visit(v, "useOrder", useOrder);
  Visit(v, "useCulling", useCulling);
  Visit(v, "useQualityLod", useQualityLod);
  Visit(v, "cullings", cullings);
  Visit(v, "qualityLods", qualityLods);
}

void ModulesSetting::WebGLEffectSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "qualityLodBias", qualityLodBias);
  Visit(v, "maxLoopParticleCount", maxLoopParticleCount);
  Visit(v, "maxParticleCount", maxParticleCount);
  // The spelling of these keys is part of the stored format: a respelled key would no longer match
  // existing records, and the member's default would apply instead.
  Visit(v, "useParticleAvageSizeCulling", useParticleAvageSizeCulling);
  Visit(v, "avageSizeCountLimit", avageSizeCountLimit);
  Visit(v, "avageSizeCalceSizeLimit", avageSizeCalceSizeLimit);
  Visit(v, "avageSizePercent", avageSizePercent);
  Visit(v, "highQualityAvageSizePercent", highQualityAvageSizePercent);
  Visit(v, "cullingFar", cullingFar);
}

void ModulesSetting::SceneObjBoundsCullingSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "useBoundsCulling", useBoundsCulling);
  Visit(v, "budgetPerFrame", budgetPerFrame);
}

void ModulesSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "desc", desc);
  Visit(v, "assetMaskNames", assetMaskNames);
  Visit(v, "boundsCPUCulling", boundsCPUCulling);
  Visit(v, "effect", effect);
  Visit(v, "webGLEffect", webGLEffect);
  Visit(v, "sceneObjBoundsCullingSetting", sceneObjBoundsCullingSetting);
}

void ModulesSetting::OnEnable() { ClampBudgets(); }

void ModulesSetting::ClampBudgets() {
  bool clamped = false;
  // Pointers, so the clamp changes the record itself rather than copies of the numbers.
  for (std::int32_t* budget : {&boundsCPUCulling.budgetPerFrame, &effect.budgetPerFrame,
                               &sceneObjBoundsCullingSetting.budgetPerFrame}) {
    if (*budget < 0) {
      *budget = 0;
      clamped = true;
    }
  }
  // The flag is tested after the loop, so budgets of -5, 200 and -1 become 0, 200 and 0 with a
  // single warning. Later calls still clamp but stay silent, and a copy of the record inherits the
  // flag.
  if (clamped && !clampWarned_) {
    clampWarned_ = true;
    Runtime::Debug::LogWarning(
        Runtime::Format("[ModulesSetting] {0}: a negative budget per frame reads as 0", name()));
  }
}

}  // namespace SrpEngine::Modules
