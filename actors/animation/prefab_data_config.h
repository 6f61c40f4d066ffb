// What an actor's or a skill's animation events set off, as authored with
// its template: projectiles, hurt and hit effects, triggered effects, hit
// stops, sounds, camera shakes, field-of-view changes, scene fades,
// footsteps, a blink fade and the child objects per quality level. The
// field names and their order are the stored layout; nothing here reads
// the values, which the game interprets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/asset_id.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/object.h"

namespace Vantor {
// The forward declaration is enough for the Ref in FootStep. The .cpp that visits the reference
// includes the full type.
class EffectControl;
}

class PrefabDataConfig {
 public:
  // The values are written out so that adding or reordering names does not shift the existing
  // ones. Zero is the default the records below start from.
  enum class HurtPositionEnum : int { Root = 0, HurtPoint = 1 };
  enum class HurtRotationEnum : int { Target = 0, HitDirection = 1 };

  // An identity with empty names and guid, as the records are authored.
  static Vantor::AssetID EmptyAsset();

  // The nested records are plain values with a default for each number, flag and enum, so a newly
  // made one is fully initialized before any visitor fills it.
  struct ProjectileData {
    std::string Action;
    HurtPositionEnum HurtPosition = HurtPositionEnum::Root;
    Vantor::AssetID Projectile = EmptyAsset();
    std::string ProjectilGoName;
    std::string FromPosHierarchyPath;
    // Both delays start at 0 and their unit is not stated here; nothing in this type checks their
    // range or sign.
    float DelayProjectileEff = 0;
    float DeleProjectileDelay = 0;
    std::string ProjectilNodeHierarchyPath;
    std::string ProjectileBtnName;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // Holds two effects side by side, hurt and hit, each with its own asset, object name, position,
  // rotation, delay and free delay. A change to one set usually has to be weighed against the
  // other.
  struct HurtData {
    std::string Action;
    Vantor::AssetID HurtEffect = EmptyAsset();
    std::string HurtEffectGoName;
    HurtPositionEnum HurtPosition = HurtPositionEnum::Root;
    HurtRotationEnum HurtRotation = HurtRotationEnum::Target;
    int HitCount = 0;
    // Text, unlike the integer HitCount above. This type neither parses the two strings nor checks
    // them against the count.
    std::string HitInterval;
    std::string HitProportion;
    float HurtFreeDelay = 0;
    float HitFreeDelay = 0;
    float DelayHurtEffect = 0;
    float DelayHitEffect = 0;
    Vantor::AssetID HitEffect = EmptyAsset();
    std::string HitEffectGoName;
    HurtPositionEnum HitPosition = HurtPositionEnum::Root;
    HurtRotationEnum HitRotation = HurtRotationEnum::Target;
    std::string HurtBtnName;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct QualityCtrlData {
    std::string GameObjectName;
    int QualityLevel = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // Owns its lists by value, so copying the record copies every projectile, hurt and quality entry
  // with it.
  struct ActorControllerData {
    std::vector<ProjectileData> projectiles;
    std::vector<HurtData> hurts;
    Vantor::AssetID beHurtEffecct = EmptyAsset();
    std::string hurtEffectName;
    std::string beHurtNodeName;
    bool beHurtAttach = false;
    float hurtEffectFreeDelay = 0;
    std::vector<QualityCtrlData> QualityCtrlList;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // Start and stop are both given by event name; the stop name is empty by default. The flags all
  // start false.
  struct TriggerEffect {
    std::string triggerEventName;
    float triggerDelay = 0;
    float triggerFreeDelay = 0;
    std::string effectGoName;
    Vantor::AssetID effectAsset = EmptyAsset();
    bool playerAtTarget = false;
    std::string referenceNodeHierarchyPath;
    bool isAttach = false;
    bool isRotation = false;
    bool isIndicatorPos = false;
    std::string triggerStopEvent;
    std::string effectBtnName;
    bool isInEffectLayer = false;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct TriggerHalt {
    std::string haltEventName;
    float haltDelay = 0;
    float haltFreeDaley = 0;
    float haltTime = 0;
    float haltSlowDown = 0;
    float leftTime = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct TriggerSound {
    std::string soundEventName;
    float soundDelay = 0;
    Vantor::AssetID soundAudioAsset = EmptyAsset();
    std::string soundAudioGoName;
    bool soundIsMainRole = false;
    bool soundIsSpPlay = false;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // Unlike the other trigger records, this one starts with working values: 2 shakes, distance
  // 0.05, speed 0.5 and delay 0.2. Resetting its fields to zero is therefore not the same as
  // making a new one.
  struct CameraShakeData {
    std::string CameraShakeBtnName;
    std::string eventName;
    int numberOfShakes = 2;
    float distance = 0.05f;
    float speed = 0.5f;
    float delay = 0.2f;
    float decay = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct CameraFOV {
    std::string fovEventName;
    float fovDelay = 0;
    float fovFiledOfView = 0;
    float duration = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct FadeColor {
    float colorR = 0, colorG = 0, colorB = 0, colorA = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // Copies of a scene fade share one FadeColor, because the pointer is copied and not the colour.
  // Changing a channel through one copy shows in the others.
  struct SceneFade {
    std::string fadeEventName;
    float fadeDelay = 0;
    // Check for null before reading a channel: a record filled in by code has no colour until one
    // is assigned.
    std::shared_ptr<FadeColor> fadeColor;  // not made by the constructor
    float fadeIn = 0, fadeHold = 0, fadeOut = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // The two asset identities use AssetID's own default and not EmptyAsset(), so do not assume that
  // an untouched one equals the untouched identities of the other records.
  struct FootStep {
    std::string footStepEventName;
    float footStepDelay = 0;
    std::string footNodeHierarchyPath;
    Runtime::Ref<Vantor::EffectControl> footStepDust;
    Vantor::AssetID footAsset;  // no names by default
    std::string footAssetGoName;
    Vantor::AssetID footAudioAsset;
    std::string footAudioName;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // The element types have to be declared above this point, since the lists name them directly.
  // Several entries may carry the same event name; nothing here enforces unique ones.
  struct ActorTriggersData {
    std::vector<TriggerEffect> effects;
    std::vector<TriggerHalt> halts;
    std::vector<TriggerSound> sounds;
    std::vector<CameraShakeData> cameraShakes;
    std::vector<CameraFOV> cameraFOVs;
    std::vector<SceneFade> sceneFades;
    std::vector<FootStep> footsteps;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct ActorBlinkerData {
    float blinkFadeIn = 0, blinkFadeHold = 0, blinkFadeOut = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct TimeLineData {
    std::string TimeLineEvent;
    float NormalizedTime = 0;
    std::string TimeLineBtnName;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  struct Vector3Data {
    float x = 0, y = 0, z = 0;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  // The three parts are held by value and always exist, so a reader needs no null check before
  // going into one. An actor without triggers simply has empty lists.
  ActorControllerData actorController;
  ActorTriggersData actorTriggers;
  ActorBlinkerData actorBlinker;
  void VisitFields(Runtime::FieldVisitor& v);
};
