// The hub on the root of every actor template: which renderers draw (a mask
// of reasons to force them off), the body/head/hair renderers and bone map
// of an assembled actor, the state of its stripped render data, its flags,
// its material changes (always on per-instance clones from MaterialMgr), its
// effect attachments and its render effects. The actor pool sets it up at
// assembly and reads it when it loads render data. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/attach/game_object_attach.h"
#include "assets/attach/render_attach.h"
#include "core/object_pools.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Texture;
class Material;
}  // namespace Runtime

namespace SrpEngine::WebGL {

enum class ActorPart : std::int32_t { Body = 0, Head = 1, Hair = 2, Count = 3 };

// The numbers of the renderer visibility reasons.
enum class RenderingReason : std::int32_t {
  None = 0,
  Culling = 1,
  Anim = 2,
  Material = 3,
  Mesh = 4,
  DrawPart = 5,
  RenderAttach = 6,
};

}  // namespace SrpEngine::WebGL

class ActorRender;
class ActorAnimController;

enum class ActoRenderEffectType : std::int32_t {
  DissolveEffect = 0,
  FadeEffect = 1,
  BlinkEffect = 2,
  GhostShadowEffect = 3,
};

class IActorRenderEffect {
 public:
  virtual ~IActorRenderEffect() = default;
  virtual ActoRenderEffectType GetEffectType() const = 0;
  virtual void StopEffect(bool resetMaterials) = 0;
  virtual void UpdateEffect() = 0;
};

// Makes the hub and the part data known to the template and settings
// readers; once per process.
void RegisterActorTypes();

class ActorRender final : public Runtime::MonoBehaviour, public WebGL::IActorHub {
  RUNTIME_OBJECT(ActorRender, Runtime::MonoBehaviour)
 public:
  using ActorPart = SrpEngine::WebGL::ActorPart;
  using RenderingReason = SrpEngine::WebGL::RenderingReason;
  using LoadState = SrpEngine::WebGL::RenderAttachLoadState;

  struct PartableRenderInfo final : SrpEngine::IPoolItem {
    std::array<std::vector<Runtime::Renderer*>, 3> rendererList{
        std::vector<Runtime::Renderer*>(1), std::vector<Runtime::Renderer*>(1), std::vector<Runtime::Renderer*>(1)};
    std::unordered_map<std::string, Runtime::Transform*> bones;
    void Clear() override {
      for (auto& list : rendererList) list[0] = nullptr;
      bones.clear();
    }
  };

  // Makes the effect of a type for a hub; the hub owns what it returns.
  // Every type has its own effect; a test may put a double in its place
  // (null puts the real one back).
  using EffectMaker = std::unique_ptr<IActorRenderEffect> (*)(ActorRender& owner);
  static void SetEffectMaker(ActoRenderEffectType type, EffectMaker maker);

  static const Runtime::Vector3 s_BottomLeft;
  static const Runtime::Vector3 s_TopRight;

  ActorRender() = default;
  ActorRender(const ActorRender& other)
      : Runtime::MonoBehaviour(other), renderAttach(other.renderAttach), isPartable(other.isPartable),
        gameObjectAttachs(other.gameObjectAttachs) {}
  ~ActorRender() override;

  // Set-up and queries of the actor pool.
  void SetActorObjectSerialId(std::uint64_t serialId) { actorObjectSerialId = serialId; }
  // Also the animation controller's copy.
  void SetIsMainRole(bool b);
  bool IsMainRole() const { return isMainRole; }
  void SetIsUI(bool b) { isUI = b; }
  bool IsUI() const { return isUI; }
  bool IsPartable() const { return isPartable; }
  SrpEngine::WebGL::RenderAttach* GetRenderAttach() { return &renderAttach; }
  // The render data's renderers, or null without render data.
  const std::vector<Runtime::Renderer*>* GetRenderers();
  const std::vector<Runtime::Renderer*>* GetActorPartableRenderers(ActorPart part) const;
  const std::unordered_map<std::string, Runtime::Transform*>* GetSkeletonBones() const;
  void PreparePartableRenderInfo();
  void SetRenderAttachLoadState(LoadState state);
  LoadState GetRenderAttachLoadState() const { return renderAttachLoadState; }
  bool CheckLoadActorRenderAttach();
  void StartGameObjectAttachs();

  // Visibility.
  void SetForceRenderingOff(RenderingReason reason, bool forceRendererOff);
  void SetDrawPartVisible(bool visible) override;
  void ResetAll() override;

  // Appearance.
  void SetActorGray(bool isGray);
  void SetIsCastShadow(bool isCastShadow);
  void SetScenePlanarShadow(bool on, float height);
  void UpdateScenePlanarShadow();
  void SetRenderingLayerMask(std::uint32_t mask);
  void SetIsDisableAllAttachEffects(bool disable);
  void SetQualityControlOverrideLevel(int level);
  void SetEffectOverrideCalcRenderingFlag(int flag);
  void SetRimLightEffect(bool open, float shininess, float scale, float bias, float ratio,
                         const Runtime::Color& color);
  void SetMainTexture(int actorPart, Runtime::Texture* texture);
  void ResetPartMainTexture(int actorPart);
  void ChangeHSV(int actorPart, float hue, float saturation, float value);
  void TransitionHSV(int actorPart, float hue, float saturation, float value, float hueEnd, float saturationEnd,
                     float valueEnd);
  void TransitionExtraHSV(int actorPart, float hue, float saturation, float value, float hueEnd,
                          float saturationEnd, float valueEnd);
  void DisableTransitionColor(int actorPart);
  void ChangeHairShadowColor(float r, float g, float b);
  Runtime::Renderer* GetSkinnedMeshRenderer(ActorPart part);

  // Effects.
  IActorRenderEffect* GetRenderEffect(ActoRenderEffectType type);
  void UpdateAllRenderEffects();
  void StopAllRenderEffects(bool resetMaterials);
  int RenderEffectCount() const { return static_cast<int>(rendEffects.size()); }
  void PlayDissolveEffect(Runtime::Texture* texture);
  void PlayDissolveEffect(const Runtime::Color& color, float outlineStep, float dissolveSpeed = 1.0f,
                          bool isReverse = false, Runtime::Texture* texture = nullptr);
  void PlayFadeEffect(bool isFadeIn, float time, std::function<void()> callback);
  void PlayGhostShadowEffect(float lifeTime, float interval);
  void PlayGhostShadowEffectColor(int mode, int count, const Runtime::Color& mainColor, const Runtime::Color& rimColor,
                                  const Runtime::Color& flowColor, float lifeTime, float interval);
  void StopGhostShadowEffect();
  void PlayBlinkEffect();
  // Loads the named clips ahead through the animation controller; without
  // one the action runs at once.
  void PreActiveAnimationClip(std::string_view clipName, bool isForceRenderingOff, std::function<void()> action);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { UpdateAllRenderEffects(); }
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "renderAttach", renderAttach);
    Runtime::Visit(v, "isPartable", isPartable);
    Runtime::Visit(v, "gameObjectAttachs", gameObjectAttachs);
  }

  SrpEngine::WebGL::RenderAttach renderAttach;
  bool isPartable = false;
  std::uint64_t actorObjectSerialId = 0;
  LoadState renderAttachLoadState = LoadState::None;
  bool isMainRole = false;
  bool isUI = false;
  bool drawPartVisible = true;
  bool isCastShadow = false;
  bool isActorGray = false;
  int forceRenderingOffFlag = 0;
  bool isScenePlanarShadow = false;
  float scenePlanarShadowHeight = 0.0f;
  PartableRenderInfo* partableRenderInfo = nullptr;
  Runtime::Ref<ActorAnimController> actorAnimController;
  std::vector<std::unique_ptr<IActorRenderEffect>> rendEffects;
  std::vector<Runtime::Ref<Game::GameObjectAttach>> gameObjectAttachs;

 private:
  void ApplyHSV(int actorPart, const char* what, float hue, float saturation, float value, bool transition,
                float hueEnd, float saturationEnd, float valueEnd);
  std::vector<Runtime::Renderer*> renderers_;  // scratch for GetRenderers
};
