/*
 * Plays the timed dissolve, fade and blink looks of an actor by changing shader values on its
 * renderers' cloned materials. Starting an effect sets its state, and UpdateEffect then moves it
 * on by one frame at a time. Before a material is first changed, its values go into a pooled
 * record keyed by instance ID, and stopping with a reset writes them back. Dissolve and fade both
 * change the blend factors, the alpha blend keyword and the main colour, so what one records
 * depends on whether the other is running.
 */
#include "actors/render/actor_render_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/attach/material_mgr.h"
#include "assets/pools/pool_records.h"
#include "runtime/clock.h"
#include "runtime/render/material.h"
#include "runtime/render/texture.h"

using Runtime::Color;
using Runtime::Material;
using Runtime::Vector4;
using SrpEngine::WebGL::GiveRecord;
using SrpEngine::WebGL::MaterialMgr;
using SrpEngine::WebGL::TakeRecord;

namespace {

constexpr const char* kDissolve = "ENABLE_DISSOLVE";
constexpr const char* kAlphaBlend = "ENABLE_ALPHA_BLEND";

// A float switch counts as on near 1.
bool Flag(const Material* m, const char* name) { return std::fabs(m->GetFloat(name) - 1.0f) < 0.0001f; }
float Switch(bool on) { return on ? 1.0f : 0.0f; }
void SetKeyword(Material* m, const char* keyword, bool on) {
  if (on) {
    m->EnableKeyword(keyword);
  } else {
    m->DisableKeyword(keyword);
  }
}
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Does not limit t. Callers clamp it first, which also keeps an infinite t from giving NaN when x
// equals y.
float Lerp(float x, float y, float t) { return x + (y - x) * t; }

// Calls f with the first clone of every present renderer of the actor.
template <class F>
void ForEachFirstClone(ActorRender& hub, F&& f) {
  for (const auto& r : hub.renderAttach.renderers) {
    Runtime::Renderer* renderer = r.Get();
    if (!renderer) continue;
    if (Material* m = MaterialMgr::Instance().GetClonedMaterial(renderer)) f(m);
  }
}

// Only asks for a non-empty list. Null entries pass here and are skipped later by
// ForEachFirstClone.
bool HasRenderers(ActorRender& hub) {
  const auto* renderers = hub.GetRenderers();
  return renderers && !renderers->empty();
}

// The callback must not be empty, since calling an empty std::function throws. Callers test it and
// move it out of its member first.
void Call(const std::function<void()>& callback) {
  ++ActorEffectCounts::fadeCallbacks;
  callback();
}

// The maps hold raw pointers to pool records, so each must be given back before the map forgets
// it. Clearing afterwards keeps a record from being given back twice.
template <class Map>
void GiveAll(Map& items) {
  for (auto& [id, item] : items) GiveRecord(item);
  items.clear();
}

}  // namespace

// Goes by concrete class, so a ghost shadow, or a test double that derives from none of these
// three, does not count as playing.
bool TimedEffectPlaying(ActorRender& hub) {
  for (const auto& e : hub.rendEffects) {
    if (auto* d = dynamic_cast<const ActorRenderDissolveEffect*>(e.get()); d && d->isPlaying) return true;
    if (auto* f = dynamic_cast<const ActorRenderFadeEffect*>(e.get()); f && f->isPlaying) return true;
    if (auto* b = dynamic_cast<const ActorRenderBlinkEffect*>(e.get()); b && b->isPlaying) return true;
  }
  return false;
}

// ---- dissolve ----

void ActorRenderDissolveEffect::MaterialItem::Clear() {
  // Record fills the dissolve and clip fields only when those switches were on, so a reused record
  // needs these defaults to hold nothing from an earlier material.
  enableDissolveAmount = enableDissolveColorAmount = enableDissolveVertex = false;
  enableOutline = enableClipRect3D = enableDissolve = enableAlphaBlend = false;
  dissolveAmount = dissolveOutlineStep = dissolveSoft = srcBlend = destBlend = 0;
  clipRectBottomLeft = clipRectTopRight = Vector4(0.0f);
  dissolveOutlineColor = mainColor = Color{1, 1, 1, 1};
  material = nullptr;
}

// Gives the records back without writing to the materials. To restore the look, StopEffect(true)
// must come first.
ActorRenderDissolveEffect::~ActorRenderDissolveEffect() { GiveAll(materialItems); }

// A start during a run is ignored, not queued, and so is one without a texture. SetTexture ends a
// run, so SetTexture followed by PlayEffect restarts with the new texture.
bool ActorRenderDissolveEffect::CanStart() const {
  return !isPlaying && dissolveTexture && HasRenderers(*actorRender);
}

void ActorRenderDissolveEffect::SetTexture(Runtime::Texture* texture) {
  if (isPlaying) {
    lerpElapseTime = 0;
    isPlaying = false;
    // The materials go back to their recorded values here, so the next run records those and not
    // the half-dissolved ones.
    ReleaseRecords(true);
  }
  dissolveTexture = texture;
}

// StepRole reads these corners on each step too, so a change during a role dissolve moves the
// height its clip box is heading for.
void ActorRenderDissolveEffect::SetClip(const Runtime::Vector3& bl, const Runtime::Vector3& tr) {
  bottomLeft = bl;
  topRight = tr;
}

void ActorRenderDissolveEffect::Record(Material* m) {
  // The first record wins. Recording a material again would save the effect's own values as the
  // originals, which is also why Record must run before the first change.
  if (materialItems.contains(m->GetInstanceID())) return;
  auto* item = TakeRecord<MaterialItem>();
  item->material = m;
  item->enableDissolve = m->IsKeywordEnabled(kDissolve);
  item->enableAlphaBlend = m->IsKeywordEnabled(kAlphaBlend);
  item->enableClipRect3D = Flag(m, "_EnableClipRect3D");
  item->enableOutline = Flag(m, "_EnableOutline");
  item->srcBlend = m->GetFloat("_SrcBlend");
  item->destBlend = m->GetFloat("_DstBlend");
  // With the keyword off these values are not saved, and WriteBack then only turns the keyword off
  // again.
  if (item->enableDissolve) {
    item->enableDissolveAmount = Flag(m, "_EnableDissolveAmount");
    item->enableDissolveColorAmount = Flag(m, "_EnableDissolveColorAmount");
    item->enableDissolveVertex = Flag(m, "_EnableDissolveVertex");
    item->dissolveAmount = m->GetFloat("_DissolveAmount");
    item->dissolveOutlineStep = m->GetFloat("_DissolveOutlineStep");
    item->dissolveSoft = m->GetFloat("_DissolveSoft");
    item->dissolveOutlineColor = m->GetColor("_DissolveOutlineColor");
  }
  if (item->enableClipRect3D) {
    item->clipRectBottomLeft = m->GetVector("_ClipRectBottomLeft");
    item->clipRectTopRight = m->GetVector("_ClipRectTopRight");
  }
  item->mainColor = m->GetColor("_MainColor");
  materialItems.emplace(m->GetInstanceID(), item);
}

// With whole false, the blend factors, alpha blend keyword, outline and main colour stay as the
// effect left them, while the dissolve and clip settings still go back.
void ActorRenderDissolveEffect::WriteBack(const MaterialItem& item, bool whole) {
  Material* m = item.material.Get();
  if (!m) return;
  if (item.enableDissolve) {
    m->SetFloat("_EnableDissolveAmount", Switch(item.enableDissolveAmount));
    m->SetFloat("_EnableDissolveColorAmount", Switch(item.enableDissolveColorAmount));
    m->SetFloat("_EnableDissolveVertex", Switch(item.enableDissolveVertex));
    m->SetFloat("_DissolveAmount", item.dissolveAmount);
    m->SetFloat("_DissolveOutlineStep", item.dissolveOutlineStep);
    m->SetFloat("_DissolveSoft", item.dissolveSoft);
    m->SetColor("_DissolveOutlineColor", item.dissolveOutlineColor);
    m->EnableKeyword(kDissolve);
  } else {
    m->DisableKeyword(kDissolve);
  }
  if (whole) {
    m->SetFloat("_SrcBlend", item.srcBlend);
    m->SetFloat("_DstBlend", item.destBlend);
    SetKeyword(m, kAlphaBlend, item.enableAlphaBlend);
  }
  if (item.enableClipRect3D) {
    m->SetVector("_ClipRectBottomLeft", item.clipRectBottomLeft);
    m->SetVector("_ClipRectTopRight", item.clipRectTopRight);
  }
  m->SetFloat("_EnableClipRect3D", Switch(item.enableClipRect3D));
  if (whole) {
    m->SetFloat("_EnableOutline", Switch(item.enableOutline));
    m->SetColor("_MainColor", item.mainColor);
  }
}

// Writing must come before giving back, because the records belong to the pool afterwards. With
// write false the materials keep the look of the effect.
void ActorRenderDissolveEffect::ReleaseRecords(bool write) {
  if (write)
    for (const auto& [id, item] : materialItems) WriteBack(*item, true);
  GiveAll(materialItems);
}

// This form has no end of its own: StepPlain stops raising the amount at 1.01, but the effect
// counts as playing until StopEffect or SetTexture.
void ActorRenderDissolveEffect::PlayEffect() {
  if (!CanStart()) return;
  isPlaying = true;
  isRoleDissolve = false;
  ForEachFirstClone(*actorRender, [&](Material* m) {
    Record(m);
    m->EnableKeyword(kDissolve);
    m->SetFloat("_EnableDissolveAmount", 0);
    m->SetFloat("_EnableDissolveColorAmount", 1);
    m->SetFloat("_EnableDissolveVertex", 0);
    m->EnableKeyword(kAlphaBlend);
    m->SetFloat("_EnableOutline", 0);
    m->SetTexture("_DissolveTex", dissolveTexture.Get());
    m->SetFloat("_DissolveAmount", 0);
    m->SetFloat("_DissolveOutlineStep", 0.9f);
    m->SetFloat("_DissolveSoft", 0.3f);
    m->SetColor("_DissolveOutlineColor", Color{1, 1, 0.7f, 1});
  });
}

void ActorRenderDissolveEffect::PlayEffect(const Color&, float outlineStep, float speed, bool reverse) {
  if (!CanStart()) return;
  isPlaying = true;
  ++ActorEffectCounts::roleDissolves;
  isRoleDissolve = true;
  isReverse = reverse;
  dissolveSpeed = speed;
  ForEachFirstClone(*actorRender, [&](Material* m) {
    Record(m);
    m->EnableKeyword(kDissolve);
    m->SetFloat("_EnableDissolveAmount", 1);
    m->SetFloat("_EnableDissolveColorAmount", 0);
    m->SetFloat("_EnableDissolveVertex", 0);
    m->EnableKeyword(kAlphaBlend);
    m->SetFloat("_EnableOutline", 0);
    m->SetTexture("_DissolveTex", dissolveTexture.Get());
    // Forward runs from -1 up to 1.01 while the top of the clip box sinks to the bottom corner's
    // height. Reverse runs from 1 down to -1.01 while the top rises from there.
    m->SetFloat("_DissolveAmount", reverse ? 1.0f : -1.0f);
    m->SetFloat("_DissolveOutlineStep", outlineStep);
    m->SetFloat("_EnableClipRect3D", 1);
    m->SetVector("_ClipRectBottomLeft", Vector4(bottomLeft, 0.0f));
    if (!reverse) {
      m->SetVector("_ClipRectTopRight", Vector4(topRight, 0.0f));
    } else {
      m->SetVector("_ClipRectTopRight", Vector4(topRight.x, bottomLeft.y, topRight.z, 0.0f));
      m->SetFloat("_EnableClipRect3D", 0);
      Color c = m->GetColor("_MainColor");
      // A finished forward run leaves alpha at 0.4, so the reappearing actor is made opaque first.
      c.a = 1.0f;
      m->SetColor("_MainColor", c);
    }
  });
}

void ActorRenderDissolveEffect::StopEffect(bool resetMaterials) {
  // After a forward role dissolve has ended by itself this does nothing, so the translucent look
  // and the records stay.
  if (!isPlaying) return;
  lerpElapseTime = 0;
  isPlaying = false;
  ReleaseRecords(resetMaterials);
}

void ActorRenderDissolveEffect::UpdateEffect() {
  if (!isPlaying) return;
  if (isRoleDissolve) {
    StepRole();
  } else {
    StepPlain();
  }
}

void ActorRenderDissolveEffect::StepPlain() {
  // Per frame, not per second.
  ForEachFirstClone(*actorRender, [](Material* m) {
    const float a = m->GetFloat("_DissolveAmount");
    if (a >= 1.01f) return;
    // The step depends on the amount reached: 0.5 goes to 0.52, 0.7 to 0.74, and 1.0 would go to
    // 1.02 but is capped at 1.01, where the check above holds it.
    const float step = a <= 0.2f ? 0.01f : a <= 0.4f ? 0.015f : a <= 0.6f ? 0.02f : a <= 0.8f ? 0.04f : 0.02f;
    m->SetFloat("_DissolveAmount", std::min(a + step, 1.01f));
  });
}

void ActorRenderDissolveEffect::StepRole() {
  // A speed at or below 0 has no duration: full progress at once (a
  // division would give inf, or NaN on a zero-length frame, and a negative
  // speed would never get anywhere).
  if (dissolveSpeed <= 0.0f) {
    // Infinity clamps to 1 below, so one update reaches the target values and the next one ends
    // the effect.
    lerpElapseTime = std::numeric_limits<float>::infinity();
  } else {
    // The speed divides, so a larger value is slower: with 2, t needs two seconds to reach 1.
    lerpElapseTime += Runtime::Time::deltaTime() / dissolveSpeed;
  }
  // A copy, because the lambda sets lerpElapseTime to 0 at the end while later renderers in the
  // same pass still need this frame's value.
  const float t = lerpElapseTime;
  bool restored = false;
  ForEachFirstClone(*actorRender, [&](Material* m) {
    if (restored) return;
    const float a = m->GetFloat("_DissolveAmount");
    const Vector4 tr = m->GetVector("_ClipRectTopRight");
    if (!isReverse) {
      if (a < 1.0f) {
        // Starts from the current amount, not the first one, so progress compounds. At speed 1
        // with frames of 0.1 s, -1 goes to about -0.80 and then to about -0.44. The target lies
        // beyond 1 so that the test above fails once t reaches 1.
        m->SetFloat("_DissolveAmount", std::min(Lerp(a, 1.01f, Clamp01(t)), 1.01f));
        m->SetVector("_ClipRectTopRight", Vector4(tr.x, Lerp(tr.y, bottomLeft.y, Clamp01(t / 5.5f)), tr.z, 0.0f));
        return;
      }
      // Ended: the dissolve settings back, the actor left translucent.
      if (isPlaying) ++ActorEffectCounts::roleDissolvesEnded;
      lerpElapseTime = 0;
      isPlaying = false;
      // The records are kept on purpose of order: a later reverse run on the same clones finds
      // them in Record and so restores the values from before the forward run.
      if (auto it = materialItems.find(m->GetInstanceID()); it != materialItems.end()) WriteBack(*it->second, false);
      m->SetFloat("_SrcBlend", 5);
      m->SetFloat("_DstBlend", 10);
      Color c = m->GetColor("_MainColor");
      c.a = 0.4f;
      m->SetColor("_MainColor", c);
      return;
    }
    if (a > -1.0f) {
      // The amount needs t of 1.5 to be sure of its target, while the clip top arrives at 1.
      m->SetFloat("_DissolveAmount", std::max(Lerp(a, -1.01f, Clamp01(t / 1.5f)), -1.01f));
      m->SetVector("_ClipRectTopRight", Vector4(tr.x, Lerp(tr.y, topRight.y, Clamp01(t)), tr.z, 0.0f));
      return;
    }
    // Appeared: everything as it was; the rest of the pass would only
    // write over restored materials.
    isPlaying = false;
    ++ActorEffectCounts::roleDissolvesEnded;
    lerpElapseTime = 0;
    ReleaseRecords(true);
    restored = true;
  });
}

// ---- fade ----

void ActorRenderFadeEffect::MaterialItem::Clear() {
  material = nullptr;
  alphaBlend = false;
  srcBlend = destBlend = 0;
  color = Color{1, 1, 1, 1};
  enableOutline = false;
}

ActorRenderFadeEffect::~ActorRenderFadeEffect() { GiveAll(materialItems); }

// Does not check for a running fade. A new one in the same direction replaces time and callback
// without calling the old callback; one in the other direction ends the old fade and calls it.
void ActorRenderFadeEffect::PlayEffect(bool isFadeIn, float fadeTime, Callback callback) {
  isPlaying = true;
  ++ActorEffectCounts::fades;
  played_ = true;
  if (isFadeIn) {
    PlayFadeIn(fadeTime, std::move(callback));
  } else {
    PlayFadeout(fadeTime, std::move(callback));
  }
}

void ActorRenderFadeEffect::PlayFadeIn(float time, Callback callback) {
  fadeinCallback = std::move(callback);
  fadein = fadeinTotal = time;
  // UpdateEffect only counts timers above 0, and -1 means idle, so a fade of no time needs this
  // flag to be finished on the next update.
  fadeinAtOnce_ = time <= 0.0f;
  if (fadeout > 0.0f || fadeoutAtOnce_) {
    fadeout = fadeoutTotal = -1;
    fadeoutAtOnce_ = false;
    // Hides the actor at once, without waiting for the next update to set the first alpha of the
    // fade-in.
    SetAlpha(0);
    // The member is emptied before the call, so the callback runs only once and may start another
    // fade without its own callback being wiped here.
    if (Callback cb = std::exchange(fadeoutCallback, nullptr)) Call(cb);
  }
}

void ActorRenderFadeEffect::PlayFadeout(float time, Callback callback) {
  fadeoutCallback = std::move(callback);
  fadeout = fadeoutTotal = time;
  fadeoutAtOnce_ = time <= 0.0f;
  if (fadein > 0.0f || fadeinAtOnce_) {
    fadein = fadeinTotal = -1;
    fadeinAtOnce_ = false;
    if (Callback cb = std::exchange(fadeinCallback, nullptr)) Call(cb);
  }
}

void ActorRenderFadeEffect::FinishFadeout() {
  fadeout = fadeoutTotal = -1;
  fadeoutAtOnce_ = false;
  // Runs while the materials still have their faded look. StopEffect then restores the recorded
  // colours, so the actor has its own alpha again after a fade-out.
  if (Callback cb = std::exchange(fadeoutCallback, nullptr)) Call(cb);
  StopEffect(true);
}

void ActorRenderFadeEffect::FinishFadein() {
  fadein = fadeinTotal = -1;
  fadeinAtOnce_ = false;
  if (Callback cb = std::exchange(fadeinCallback, nullptr)) Call(cb);
  StopEffect(true);
}

void ActorRenderFadeEffect::UpdateEffect() {
  if (!isPlaying) return;
  if (fadeout > 0.0f) {
    // Alpha is set before time is taken off. A fade-out of 1 s with frames of 0.25 s shows 1,
    // 0.75, 0.5 and 0.25, and finishes within the fourth update.
    SetAlpha(fadeout / fadeoutTotal);
    fadeout -= Runtime::Time::deltaTime();
    // Also at exactly 0: such a fade would otherwise never end nor call back.
    if (fadeout <= 0.0f) FinishFadeout();
  } else if (fadein > 0.0f) {
    SetAlpha(1.0f - fadein / fadeinTotal);
    fadein -= Runtime::Time::deltaTime();
    if (fadein <= 0.0f) FinishFadein();
  } else if (fadeoutAtOnce_) {
    FinishFadeout();  // a fade of no time ends like one whose time ran out
  } else if (fadeinAtOnce_) {
    FinishFadein();
  }
}

void ActorRenderFadeEffect::SetAlpha(float alpha) {
  ForEachFirstClone(*actorRender, [&](Material* m) {
    // A material without both blend properties is left alone and gets no record.
    if (!m->HasProperty("_SrcBlend") || !m->HasProperty("_DstBlend")) return;
    auto it = materialItems.find(m->GetInstanceID());
    if (it == materialItems.end()) {
      auto* item = TakeRecord<MaterialItem>();
      item->material = m;
      item->srcBlend = m->GetFloat("_SrcBlend");
      item->destBlend = m->GetFloat("_DstBlend");
      item->alphaBlend = m->IsKeywordEnabled(kAlphaBlend);
      item->color = m->GetColor("_MainColor");
      item->enableOutline = Flag(m, "_EnableOutline");
      it = materialItems.emplace(m->GetInstanceID(), item).first;
      m->SetFloat("_SrcBlend", 5);
      m->SetFloat("_DstBlend", 10);
      m->EnableKeyword(kAlphaBlend);
    }
    // Red, green and blue come from the record and only alpha is replaced, so the material's own
    // alpha is kept for StopEffect.
    const Color& c = it->second->color;
    m->SetColor("_MainColor", Color{c.r, c.g, c.b, alpha});
  });
}

void ActorRenderFadeEffect::StopEffect(bool resetMaterials) {
  // Tests played_ and not isPlaying, so from the first fade on, a stop clears timers, callbacks
  // and records even when no fade is running.
  if (!played_) return;
  fadeout = fadeoutTotal = fadein = fadeinTotal = -1;
  fadeoutAtOnce_ = fadeinAtOnce_ = false;
  // Pending callbacks are dropped without a call. The Finish methods have already called theirs by
  // the time they get here.
  fadeoutCallback = nullptr;
  fadeinCallback = nullptr;
  isPlaying = false;
  if (resetMaterials) {
    for (const auto& [id, item] : materialItems) {
      Material* m = item->material.Get();
      if (!m) continue;
      m->SetFloat("_SrcBlend", item->srcBlend);
      m->SetFloat("_DstBlend", item->destBlend);
      m->SetColor("_MainColor", item->color);
      m->SetFloat("_EnableOutline", Switch(item->enableOutline));
      SetKeyword(m, kAlphaBlend, item->alphaBlend);
    }
  }
  // Also without a reset, after which the next fade records whatever values the materials have
  // then.
  GiveAll(materialItems);
}

// ---- blink ----

void ActorRenderBlinkEffect::MaterialItem::Clear() {
  enableRim = false;
  rimIntensity = rimFresnel = 0;
  material = nullptr;
}

ActorRenderBlinkEffect::~ActorRenderBlinkEffect() { GiveAll(materialItems); }

void ActorRenderBlinkEffect::PlayEffect() {
  if (isPlaying) return;
  isPlaying = true;
  ++ActorEffectCounts::blinks;
  blinkTime = 0.05f;
  blinkHoldTime = 0.05f;
  blinkOutTime = 0.2f;
  // The factors are 1 / 0.05 and 1 / 0.2, which make the strength run from 0 to 1 and back. Change
  // a time and its factor together.
  blinkFadeInFactor = 20;
  blinkFadeOutFactor = 5;
}

void ActorRenderBlinkEffect::UpdateEffect() {
  if (!isPlaying) return;
  const float dt = Runtime::Time::deltaTime();
  float v = 0;
  if (blinkTime > 0) {
    // One phase per update, with no time carried over. With frames of 0.02 s the strength is 0,
    // 0.4 and 0.8, then the hold phase begins at 1.
    v = 1 - blinkTime * blinkFadeInFactor;
    blinkTime -= dt;
  } else if (blinkHoldTime > 0) {
    v = 1;
    blinkHoldTime -= dt;
  } else if (blinkOutTime > 0) {
    const float before = blinkOutTime;
    blinkOutTime -= dt;
    if (blinkOutTime <= 0) {
      StopEffect(true);
      // Must leave before the pass below, which would record the restored materials again and
      // switch their rim back on after the effect has ended.
      return;
    }
    // Uses the time from before this frame, so the fade-out starts at 0.2 * 5 = 1, level with the
    // hold.
    v = before * blinkFadeOutFactor;
  }
  ForEachFirstClone(*actorRender, [&](Material* m) {
    // Recording happens on update, not at the start, so a renderer that appears during the blink
    // is recorded when first met.
    if (!materialItems.contains(m->GetInstanceID())) {
      auto* item = TakeRecord<MaterialItem>();
      item->material = m;
      item->enableRim = Flag(m, "_EnableRim");
      item->rimIntensity = m->GetFloat("_RimIntensity");
      item->rimFresnel = m->GetFloat("_RimFresnel");
      materialItems.emplace(m->GetInstanceID(), item);
      m->SetFloat("_EnableRim", 1);
      m->SetFloat("_RimIntensity", 0.4f);
      m->SetFloat("_RimFresnel", 2);
    }
    m->SetFloat("_RimIntensity", 2 * v);
  });
}

void ActorRenderBlinkEffect::StopEffect(bool resetMaterials) {
  if (!isPlaying) return;
  isPlaying = false;
  // Without a reset the rim stays as last set and the recorded values are given up.
  if (resetMaterials) {
    for (const auto& [id, item] : materialItems) {
      Material* m = item->material.Get();
      if (!m) continue;
      m->SetFloat("_EnableRim", Switch(item->enableRim));
      m->SetFloat("_RimIntensity", item->rimIntensity);
      m->SetFloat("_RimFresnel", item->rimFresnel);
    }
  }
  GiveAll(materialItems);
}
