/*
 * Describes the prefab data to a FieldVisitor, one key and member at a time. The walk starts at
 * PrefabDataConfig::VisitFields and goes down through the three parts into their lists and
 * records, each of which lists its own members in the order the header declares them. The keys
 * repeat the members' spelling letter for letter, so changing a string or moving a line changes
 * the layout even where the code still compiles. A new member needs a line here as well as its
 * declaration, or the visitor never sees it.
 */
#include "actors/animation/prefab_data_config.h"

#include "actors/motion/effect_control.h"

using Runtime::FieldVisitor;
using Runtime::Visit;

// Returned by value, so each field that starts from it owns its copy and can be changed without
// touching the shared constant.
Vantor::AssetID PrefabDataConfig::EmptyAsset() { return Vantor::AssetID::Empty; }

// The position is visited as an enum and the asset as an AssetID, through the same Visit name; the
// overload follows from the member's type, so changing that type changes how the key is handled.
void PrefabDataConfig::ProjectileData::VisitFields(FieldVisitor& v) {
  Visit(v, "Action", Action);
  Visit(v, "HurtPosition", HurtPosition);
  Visit(v, "Projectile", Projectile);
  Visit(v, "ProjectilGoName", ProjectilGoName);
  Visit(v, "FromPosHierarchyPath", FromPosHierarchyPath);
  Visit(v, "DelayProjectileEff", DelayProjectileEff);
  Visit(v, "DeleProjectileDelay", DeleProjectileDelay);
  Visit(v, "ProjectilNodeHierarchyPath", ProjectilNodeHierarchyPath);
  Visit(v, "ProjectileBtnName", ProjectileBtnName);
}

// The hurt and hit fields are interleaved: the hurt effect comes near the start, the delays of
// both in the middle, and the hit effect after them. Grouping them by kind would alter the order.
void PrefabDataConfig::HurtData::VisitFields(FieldVisitor& v) {
  Visit(v, "Action", Action);
  Visit(v, "HurtEffect", HurtEffect);
  Visit(v, "HurtEffectGoName", HurtEffectGoName);
  Visit(v, "HurtPosition", HurtPosition);
  Visit(v, "HurtRotation", HurtRotation);
  Visit(v, "HitCount", HitCount);
  Visit(v, "HitInterval", HitInterval);
  Visit(v, "HitProportion", HitProportion);
  Visit(v, "HurtFreeDelay", HurtFreeDelay);
  Visit(v, "HitFreeDelay", HitFreeDelay);
  Visit(v, "DelayHurtEffect", DelayHurtEffect);
  Visit(v, "DelayHitEffect", DelayHitEffect);
  Visit(v, "HitEffect", HitEffect);
  Visit(v, "HitEffectGoName", HitEffectGoName);
  Visit(v, "HitPosition", HitPosition);
  Visit(v, "HitRotation", HitRotation);
  Visit(v, "HurtBtnName", HurtBtnName);
}

void PrefabDataConfig::QualityCtrlData::VisitFields(FieldVisitor& v) {
  Visit(v, "GameObjectName", GameObjectName);
  Visit(v, "QualityLevel", QualityLevel);
}

// The two record lists come first and the quality list last, with the actor's own hurt-effect
// settings between them. An empty list is still visited under its key.
void PrefabDataConfig::ActorControllerData::VisitFields(FieldVisitor& v) {
  Visit(v, "projectiles", projectiles);
  Visit(v, "hurts", hurts);
  Visit(v, "beHurtEffecct", beHurtEffecct);
  Visit(v, "hurtEffectName", hurtEffectName);
  Visit(v, "beHurtNodeName", beHurtNodeName);
  Visit(v, "beHurtAttach", beHurtAttach);
  Visit(v, "hurtEffectFreeDelay", hurtEffectFreeDelay);
  Visit(v, "QualityCtrlList", QualityCtrlList);
}

// The start event is the first key and the stop event comes after the placement flags, so the two
// event names do not stand side by side.
void PrefabDataConfig::TriggerEffect::VisitFields(FieldVisitor& v) {
  Visit(v, "triggerEventName", triggerEventName);
  Visit(v, "triggerDelay", triggerDelay);
  Visit(v, "triggerFreeDelay", triggerFreeDelay);
  Visit(v, "effectGoName", effectGoName);
  Visit(v, "effectAsset", effectAsset);
  Visit(v, "playerAtTarget", playerAtTarget);
  Visit(v, "referenceNodeHierarchyPath", referenceNodeHierarchyPath);
  Visit(v, "isAttach", isAttach);
  Visit(v, "isRotation", isRotation);
  Visit(v, "isIndicatorPos", isIndicatorPos);
  Visit(v, "triggerStopEvent", triggerStopEvent);
  Visit(v, "effectBtnName", effectBtnName);
  Visit(v, "isInEffectLayer", isInEffectLayer);
}

// The two delays come before the halt's own time and slow-down values. All of them are plain
// floats, so swapping two lines by mistake would compile without a warning.
void PrefabDataConfig::TriggerHalt::VisitFields(FieldVisitor& v) {
  Visit(v, "haltEventName", haltEventName);
  Visit(v, "haltDelay", haltDelay);
  Visit(v, "haltFreeDaley", haltFreeDaley);
  Visit(v, "haltTime", haltTime);
  Visit(v, "haltSlowDown", haltSlowDown);
  Visit(v, "leftTime", leftTime);
}

void PrefabDataConfig::TriggerSound::VisitFields(FieldVisitor& v) {
  Visit(v, "soundEventName", soundEventName);
  Visit(v, "soundDelay", soundDelay);
  Visit(v, "soundAudioAsset", soundAudioAsset);
  Visit(v, "soundAudioGoName", soundAudioGoName);
  Visit(v, "soundIsMainRole", soundIsMainRole);
  Visit(v, "soundIsSpPlay", soundIsSpPlay);
}

// The button name comes before the event name here, unlike the other trigger records, which begin
// with their event name. Lining it up with them would change the order.
void PrefabDataConfig::CameraShakeData::VisitFields(FieldVisitor& v) {
  Visit(v, "CameraShakeBtnName", CameraShakeBtnName);
  Visit(v, "eventName", eventName);
  Visit(v, "numberOfShakes", numberOfShakes);
  Visit(v, "distance", distance);
  Visit(v, "speed", speed);
  Visit(v, "delay", delay);
  Visit(v, "decay", decay);
}

void PrefabDataConfig::CameraFOV::VisitFields(FieldVisitor& v) {
  Visit(v, "fovEventName", fovEventName);
  Visit(v, "fovDelay", fovDelay);
  Visit(v, "fovFiledOfView", fovFiledOfView);
  Visit(v, "duration", duration);
}

// Four separate float keys in the order red, green, blue, alpha, not one packed colour value.
void PrefabDataConfig::FadeColor::VisitFields(FieldVisitor& v) {
  Visit(v, "colorR", colorR);
  Visit(v, "colorG", colorG);
  Visit(v, "colorB", colorB);
  Visit(v, "colorA", colorA);
}

void PrefabDataConfig::SceneFade::VisitFields(FieldVisitor& v) {
  Visit(v, "fadeEventName", fadeEventName);
  Visit(v, "fadeDelay", fadeDelay);
  // The colour is a pointer that may be null, so it goes through VisitOptional. A scene fade
  // without a colour is thereby a valid record, different from one whose four channels are zero.
  Runtime::VisitOptional(v, "fadeColor", fadeColor);
  Visit(v, "fadeIn", fadeIn);
  Visit(v, "fadeHold", fadeHold);
  Visit(v, "fadeOut", fadeOut);
}

void PrefabDataConfig::FootStep::VisitFields(FieldVisitor& v) {
  Visit(v, "footStepEventName", footStepEventName);
  Visit(v, "footStepDelay", footStepDelay);
  Visit(v, "footNodeHierarchyPath", footNodeHierarchyPath);
  // An object reference among asset identities: this member is a Ref to a component, while
  // footAsset and footAudioAsset are AssetIDs.
  Visit(v, "footStepDust", footStepDust);
  Visit(v, "footAsset", footAsset);
  Visit(v, "footAssetGoName", footAssetGoName);
  Visit(v, "footAudioAsset", footAudioAsset);
  Visit(v, "footAudioName", footAudioName);
}

// Visits the seven lists one after another, grouped by kind. The relative order of, say, a sound
// and a camera shake set off by the same event is therefore not recorded; only their delays can
// tell them apart.
void PrefabDataConfig::ActorTriggersData::VisitFields(FieldVisitor& v) {
  Visit(v, "effects", effects);
  Visit(v, "halts", halts);
  Visit(v, "sounds", sounds);
  Visit(v, "cameraShakes", cameraShakes);
  Visit(v, "cameraFOVs", cameraFOVs);
  Visit(v, "sceneFades", sceneFades);
  Visit(v, "footsteps", footsteps);
}

void PrefabDataConfig::ActorBlinkerData::VisitFields(FieldVisitor& v) {
  Visit(v, "blinkFadeIn", blinkFadeIn);
  Visit(v, "blinkFadeHold", blinkFadeHold);
  Visit(v, "blinkFadeOut", blinkFadeOut);
}

// Mixes text and a number: the event name, then its normalized time, then the button name.
void PrefabDataConfig::TimeLineData::VisitFields(FieldVisitor& v) {
  Visit(v, "TimeLineEvent", TimeLineEvent);
  Visit(v, "NormalizedTime", NormalizedTime);
  Visit(v, "TimeLineBtnName", TimeLineBtnName);
}

void PrefabDataConfig::Vector3Data::VisitFields(FieldVisitor& v) {
  Visit(v, "x", x);
  Visit(v, "y", y);
  Visit(v, "z", z);
}

// The root of the walk. Each part is visited as a nested record under its own key, so equal member
// names in different parts do not meet at one level.
void PrefabDataConfig::VisitFields(FieldVisitor& v) {
  Visit(v, "actorController", actorController);
  Visit(v, "actorTriggers", actorTriggers);
  Visit(v, "actorBlinker", actorBlinker);
}
