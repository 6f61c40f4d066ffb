// The settings record of the engine layer's optimisation modules: the
// effect component and its pass, the bounds-culling module and the
// scene-object culling switch. Serialized field names are the keys; fields
// and sub-records a stored record lacks keep the defaults below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/srp_pipeline_context.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::Modules {

// What kind of effect an asset is.
namespace AssetMaskFlag {
enum : std::int32_t {
  Default = 1, UI = 2, Scene = 4, SoftParticle = 8, AttachEffect = 16, Role = 32, RolePart = 64,
  RoleFollower = 128, Mount = 256
};
}

class ModulesSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(ModulesSetting, Runtime::ScriptableObject)
 public:
  struct BoundsCullingSetting {
    bool useBoundsCpuCulling = true;
    std::int32_t budgetPerFrame = 10000;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct CullingItem {
    std::int32_t assetMask = AssetMaskFlag::Default;
    float cullingNear = 30;
    float screenSizeCulling = 0.1f;
    float highQualityScreenSizeCulling = 0.05f;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct QualityLodItem {
    std::int32_t assetMask = AssetMaskFlag::Default;
    float distance = 0;
    SRPQualityLevel QualityLevel = SRPQualityLevel::Perfect;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct EffectSetting {
    bool isDirty = false;
    std::int32_t budgetPerFrame = 10000;
    bool useOrder = false;
    bool useCulling = false;
    bool useQualityLod = false;
    std::vector<CullingItem> cullings;
    std::vector<QualityLodItem> qualityLods;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct WebGLEffectSetting {
    std::int32_t qualityLodBias = 0;
    std::int32_t maxLoopParticleCount = 100;
    std::int32_t maxParticleCount = 1000;
    bool useParticleAvageSizeCulling = false;
    std::int32_t avageSizeCountLimit = 3;
    std::int32_t avageSizeCalceSizeLimit = 20;
    float avageSizePercent = 1;
    float highQualityAvageSizePercent = 0.2f;
    float cullingFar = 100;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct SceneObjBoundsCullingSetting {
    bool useBoundsCulling = true;
    std::int32_t budgetPerFrame = 10000;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  ModulesSetting() = default;
  ModulesSetting(const ModulesSetting&) = default;

  static const char* const kDefaultDesc;

  std::string desc = kDefaultDesc;
  std::vector<std::string> assetMaskNames;
  BoundsCullingSetting boundsCPUCulling;
  EffectSetting effect;
  WebGLEffectSetting webGLEffect;
  SceneObjBoundsCullingSetting sceneObjBoundsCullingSetting;

  void MarkDirty() {}
  void OnValidate() override {}
  void VisitFields(Runtime::FieldVisitor& v) override;
  // A loaded record clamps its budgets.
  void OnEnable() override;

  // The budgets a downloaded record may hold: negative ones read as 0
  // (one warning per record).
  void ClampBudgets();

 private:
  bool clampWarned_ = false;
};

}  // namespace SrpEngine::Modules
