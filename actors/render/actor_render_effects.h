// The timed material effects of an actor's hub: dissolve (plain, or the
// timed role dissolve with its clip box), fade in or out, and the rim-light
// blink. Each works on the first per-instance clone of every renderer only:
// it records the values it is about to change the first time it touches a
// material (records from the object pools, keyed by instance id), changes
// them while it runs and, on a stop with reset, writes them back. The hub
// makes them on demand and updates them once per frame. Main thread only.
#pragma once

#include <functional>
#include <unordered_map>

#include "actors/render/actor_render.h"
#include "core/object_pools.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"

namespace Runtime {
class Material;
class Texture;
}  // namespace Runtime

// What the effects did in this process, for the client's summary.
struct ActorEffectCounts {
  static inline long long blinks = 0;
  static inline long long fades = 0;
  static inline long long fadeCallbacks = 0;  // fade callbacks called
  static inline long long roleDissolves = 0;
  static inline long long roleDissolvesEnded = 0;  // ran to their end
  static inline long long ghostShadows = 0;
  static inline long long afterImages = 0;  // after-images made
};

// A dissolve, fade or blink of the hub is running.
bool TimedEffectPlaying(ActorRender& hub);

class ActorRenderDissolveEffect final : public IActorRenderEffect {
 public:
  struct MaterialItem final : SrpEngine::IPoolItem {
    bool enableDissolveAmount = false, enableDissolveColorAmount = false, enableDissolveVertex = false;
    bool enableOutline = false, enableClipRect3D = false;
    float dissolveAmount = 0, dissolveOutlineStep = 0, dissolveSoft = 0, srcBlend = 0, destBlend = 0;
    Runtime::Vector4 clipRectBottomLeft{0.0f}, clipRectTopRight{0.0f};
    Runtime::Color dissolveOutlineColor{1, 1, 1, 1}, mainColor{1, 1, 1, 1};
    bool enableDissolve = false, enableAlphaBlend = false;
    Runtime::Ref<Runtime::Material> material;
    void Clear() override;
  };

  explicit ActorRenderDissolveEffect(ActorRender& owner) : actorRender(&owner) {}
  ~ActorRenderDissolveEffect() override;
  ActoRenderEffectType GetEffectType() const override { return ActoRenderEffectType::DissolveEffect; }
  // Stops a running dissolve with restore first.
  void SetTexture(Runtime::Texture* texture);
  void SetClip(const Runtime::Vector3& bottomLeft, const Runtime::Vector3& topRight);
  // The plain dissolve.
  void PlayEffect();
  // The role dissolve; the colour is not applied.
  void PlayEffect(const Runtime::Color& color, float outlineStep, float dissolveSpeed, bool isReverse);
  void StopEffect(bool resetMaterials) override;
  void UpdateEffect() override;

  bool isPlaying = false;
  Runtime::Ref<Runtime::Texture> dissolveTexture;
  bool isRoleDissolve = false;
  bool isReverse = false;
  float dissolveSpeed = 0.0f;
  Runtime::Vector3 bottomLeft{1, 1, 1}, topRight{1, 1, 1};
  float lerpElapseTime = 0.0f;
  ActorRender* actorRender;
  std::unordered_map<Runtime::InstanceId, MaterialItem*> materialItems;

 private:
  bool CanStart() const;
  void Record(Runtime::Material* m);
  void WriteBack(const MaterialItem& item, bool whole);
  void ReleaseRecords(bool write);
  void StepPlain();
  void StepRole();
};

class ActorRenderFadeEffect final : public IActorRenderEffect {
 public:
  using Callback = std::function<void()>;
  struct MaterialItem final : SrpEngine::IPoolItem {
    float srcBlend = 0, destBlend = 0;
    bool alphaBlend = false;
    Runtime::Color color{1, 1, 1, 1};
    bool enableOutline = false;
    Runtime::Ref<Runtime::Material> material;
    void Clear() override;
  };

  explicit ActorRenderFadeEffect(ActorRender& owner) : actorRender(&owner) {}
  ~ActorRenderFadeEffect() override;
  ActoRenderEffectType GetEffectType() const override { return ActoRenderEffectType::FadeEffect; }
  void PlayEffect(bool isFadeIn, float fadeTime, Callback callback);
  void PlayFadeIn(float time, Callback callback);
  void PlayFadeout(float time, Callback callback);
  void StopEffect(bool resetMaterials) override;
  void UpdateEffect() override;
  void SetAlpha(float alpha);

  float fadeout = -1, fadeoutTotal = -1, fadein = -1, fadeinTotal = -1;
  bool isPlaying = false;
  Callback fadeoutCallback, fadeinCallback;
  ActorRender* actorRender;
  std::unordered_map<Runtime::InstanceId, MaterialItem*> materialItems;

 private:
  // A fade asked for with no time left: it finishes on the next step.
  bool fadeoutAtOnce_ = false, fadeinAtOnce_ = false;
  bool played_ = false;
  void FinishFadeout();
  void FinishFadein();
};

class ActorRenderBlinkEffect final : public IActorRenderEffect {
 public:
  struct MaterialItem final : SrpEngine::IPoolItem {
    bool enableRim = false;
    float rimIntensity = 0, rimFresnel = 0;
    Runtime::Ref<Runtime::Material> material;
    void Clear() override;
  };

  explicit ActorRenderBlinkEffect(ActorRender& owner) : actorRender(&owner) {}
  ~ActorRenderBlinkEffect() override;
  ActoRenderEffectType GetEffectType() const override { return ActoRenderEffectType::BlinkEffect; }
  void PlayEffect();
  void StopEffect(bool resetMaterials) override;
  void UpdateEffect() override;

  float blinkTime = -1, blinkHoldTime = -1, blinkOutTime = -1;
  float blinkFadeInFactor = 1, blinkFadeOutFactor = 1;
  bool isPlaying = false;
  ActorRender* actorRender;
  std::unordered_map<Runtime::InstanceId, MaterialItem*> materialItems;
};
