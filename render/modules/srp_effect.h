// The effect quality component: on the root of every effect template, it
// decides per renderer whether it draws, by five independent reasons
// (device quality, quality LOD, screen size, a forced switch-off and the
// particle-size rule), and drives the loading of the effect's stripped
// textures. The camera-dependent work runs in steps the effect pass calls
// within its budget; each step returns its cost. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/srp_pipeline_context.h"
#include "render/modules/bounds_cullings.h"
#include "render/modules/modules_setting.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"

namespace SrpEngine::WebGL {
class MaterialAttach;
}

namespace SrpEngine::Modules {

class SRPEffect final : public Runtime::MonoBehaviour, public IBoundsCullingObserver {
  RUNTIME_OBJECT(SRPEffect, Runtime::MonoBehaviour)
 public:
  // Which mechanisms the effect allows.
  struct CullingFlag {
    enum : std::int32_t { ScreenSize = 1, QualityLod = 2, ParticleAvageSize = 4, All = 7 };
  };
  // The reasons; a renderer's permit bits use the same values.
  struct CalcRenderingFlag {
    enum : std::int32_t { Quality = 1, ScreenSize = 2, QualityLod = 4, ForceRenderingOff = 8, ParticleSize = 16 };
  };
  enum class ActiveState : std::int32_t { None = 0, Enable = 1, Disable = 2 };
  enum class MaterialActiveState : std::int32_t { None = 0, EnableAndLoading = 1, EnableAndLoaded = 2, Disable = 3 };

  static constexpr int kSlotCost = 100;
  static constexpr int kRendererCost = 10;

  struct RenderCullingItem {
    Runtime::Ref<Runtime::Renderer> renderer;
    float size = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  SRPEffect() = default;
  SRPEffect(const SRPEffect& other);
  ~SRPEffect() override;

  // Serialized.
  std::int32_t assetMask = AssetMaskFlag::Default;
  std::int32_t cullingFlag = CullingFlag::All;
  float cullingNear = 0;
  float screenSizeCulling = 0;
  std::vector<RenderCullingItem> cullingRendererList;

  // Engine callbacks (the scripts may run the first three directly).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  bool IsActive() override { return activeState_ == ActiveState::Enable; }
  void UseHighQuality();
  void SetOverrideQualityLevel(int level);
  void SetOverrideCalcRenderingFlag(int flags);
  void SetForceRendereringOff(bool off);
  void SetDirtyScreenSizeCulling() { isDirtyScreenSizeCulling_ = true; }
  int UpdateRendererOrder(int startOrder);

  // The effect pass's steps; each returns its cost.
  int SetQualityLevel(SRPQualityLevel level);
  int TryCalcBounds(const ModulesSetting& setting);
  int TryEnableScreenSizeCulling(const ModulesSetting& setting);
  int TryDisableScreenSizeCulling(bool isResetRender);
  int UpdateQualityLod(const ModulesSetting& setting, const Runtime::Vector3& cameraPosition, SRPQualityLevel level);
  void TryDisableQualityLod();

  int OnCullingInvoke(bool active, int param) override;

  // Read-outs.
  ActiveState activeState() const { return activeState_; }
  bool isDirtyScreenSizeCulling() const { return isDirtyScreenSizeCulling_; }
  bool isHighQuality() const { return isHighQuality_; }
  SRPQualityLevel qualityLevel() const { return qualityLevel_; }
  SRPQualityLevel qualityLodLevel() const { return qualityLodLevel_; }
  int overrideQualityLevel() const { return overrideQualityLevel_; }
  int overrideCalcRenderingFlag() const { return overrideCalcRenderingFlag_; }
  std::int32_t usingCalcRenderingFlag() const { return usingCalcRenderingFlag_; }
  int EffectiveCalcRenderingFlag() const {
    return overrideCalcRenderingFlag_ >= 0 ? overrideCalcRenderingFlag_ : usingCalcRenderingFlag_;
  }
  const std::vector<int>* cullingIds() const { return cullingIds_.get(); }
  // The on/off state last applied to renderer i (true before any).
  bool RendererActive(int i) const;
  MaterialActiveState MaterialState(int i) const;
  bool isNeedUpdateMatActState() const { return isNeedUpdateMatActState_; }
  bool CanQualityLod() const;
  bool CanCull() const;

  // Lets object attachments hand their effect overrides to the loaded
  // object's component.
  static void InstallAttachHook();

  // The settings in use: the engine-layer asset's, else the defaults.
  static ModulesSetting& CurrentSetting();
  static SRPQualityLevel CurrentQualityLevel();

 private:
  void EnsureLists();
  void ReleaseLists();
  int Reevaluate(int i);
  int ReevaluateAll();
  int ApplyLayerRule(int level, std::int32_t bit);
  void RunParticleSizeRule();
  void MaterialPass();
  void PickCullingItem(const ModulesSetting& setting);
  void SlotBounds(int i, Runtime::Vector3& center, Runtime::Vector3& extents, float& nearDistance,
                  float& sizeThreshold) const;

  float defaultCullingNear_ = 0, defaultCullingSize_ = 0, defaultHighCullingSize_ = 0;
  std::unique_ptr<std::vector<int>> cullingIds_;
  ActiveState activeState_ = ActiveState::None;
  bool isDirtyScreenSizeCulling_ = false;
  Runtime::Vector3 oldPositionWS_{0, 0, 0}, oldScaleWS_{0, 0, 0};
  bool isRenderOrdered_ = false;
  SRPQualityLevel qualityLevel_ = SRPQualityLevel::Perfect;
  int overrideQualityLevel_ = -1;
  SRPQualityLevel qualityLodLevel_ = SRPQualityLevel::Perfect;
  std::unique_ptr<std::vector<int>> renderingFlags_;
  std::unique_ptr<std::vector<bool>> rendereringActives_;
  std::int32_t usingCalcRenderingFlag_ = 0;
  int overrideCalcRenderingFlag_ = -1;
  std::unique_ptr<std::vector<MaterialActiveState>> materialActiveStates_;
  bool isNeedUpdateMatActState_ = true;
  Runtime::Ref<WebGL::MaterialAttach> materialAttach_;
  bool isHighQuality_ = false;
  bool destroyed_ = false;
  // The root's world position as TryCalcBounds read it in this visit of the
  // pass, for UpdateQualityLod right after; SetQualityLevel starts a visit.
  Runtime::Vector3 visitPositionWS_{0, 0, 0};
  bool hasVisitPosition_ = false;
};

// Helpers over a renderer's rendering-layer bits.
class SRPQualityUtility {
 public:
  static bool RendererIsShowInQualityLevel(const Runtime::Renderer* renderer, SRPQualityLevel level);
  static void HideRenderer(Runtime::Renderer* renderer, SRPQualityLevel level);
  static void GetShowRenderersInQualityLevel(const Runtime::GameObject* effect, SRPQualityLevel level,
                                             std::vector<Runtime::Renderer*>& list, bool includeInactive);
  static void GetHideRenderersInQualityLevel(const Runtime::GameObject* effect, SRPQualityLevel level,
                                             std::vector<Runtime::Renderer*>& list, bool includeInactive);
};

}  // namespace SrpEngine::Modules
