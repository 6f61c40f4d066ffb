/*
 * Turns elapsed time into eased values and hands them to each tween's setter. Tweens::To adds a
 * tween to a list shared with the hidden driver, whose per-frame pass calls Step; that leads to
 * Apply for a value on the way, or to Finish for the last one. Callbacks may kill tweens or create
 * new ones in the middle of a pass, so flags and a callback depth counter delay the release of
 * closures and the removal of list entries.
 */
#include "runtime/anim/tween.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "runtime/clock.h"
#include "runtime/scene/component.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/scene.h"

namespace Runtime::Tweening {

// Both ends return exactly 0 and 1, so rounding in the curves never shows there. In the second
// half of InOutQuad, t = 0.75 gives u = 1.5 and v = 0.5, hence 0.875.
float Evaluate(Ease ease, float t) {
  constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
  constexpr float kPi = std::numbers::pi_v<float>;
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    case Ease::InOutQuad: {
      const float u = t * 2.0f;
      if (u < 1.0f) return 0.5f * u * u;
      const float v = u - 1.0f;
      return -0.5f * (v * (v - 2.0f) - 1.0f);
    }
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      const float u = t * 2.0f;
      if (u < 1.0f) return 0.5f * u * u * u;
      const float v = u - 2.0f;
      return 0.5f * (v * v * v + 2.0f);
    }
  }
  // Reached only by a value that is none of the enumerators, which then acts as linear.
  return t;
}

Tweener::Tweener(Getter getter, Setter setter, float endValue, float duration)
    : getter_(std::move(getter)), setter_(std::move(setter)), endValue_(endValue), duration_(duration) {}

Tweener& Tweener::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}
Tweener& Tweener::SetUpdate(bool isIndependentUpdate) {
  independent_ = isIndependentUpdate;
  return *this;
}
Tweener& Tweener::OnUpdate(Callback callback) {
  onUpdate_ = std::move(callback);
  return *this;
}
Tweener& Tweener::OnComplete(Callback callback) {
  onComplete_ = std::move(callback);
  return *this;
}

float Tweener::StartValue() const {
  if (started_) return startValue_;
  return getter_ ? getter_() : 0.0f;
}

// The setter may itself kill the tween, so active_ is tested after it. The depth is a counter
// because an update callback that calls Kill(true) gets back here through Finish, one level
// deeper.
void Tweener::Apply(float value) {
  if (setter_) setter_(value);
  if (!onUpdate_ || !active_) return;
  ++callbackDepth_;
  onUpdate_();
  --callbackDepth_;
  // Killed by its own callback: the closures go once none runs.
  if (callbackDepth_ == 0 && !active_) {
    onUpdate_ = nullptr;
    onComplete_ = nullptr;
  }
}

void Tweener::Finish() {
  if (finishing_) return;  // completed again from its own last update
  finishing_ = true;
  elapsed_ = duration_;
  Apply(endValue_);
  if (!active_) return;  // killed by its own update callback
  // Cleared before the completion callback runs, so a Kill from inside it does nothing.
  active_ = false;
  complete_ = true;
  // The callbacks may hold the last reference to what owns this tween.
  Callback complete = std::move(onComplete_);
  // At a greater depth the update closure is still executing; the outermost Apply releases it.
  if (callbackDepth_ == 0) onUpdate_ = nullptr;
  if (complete) complete();
}

void Tweener::Step(float deltaTime, float unscaledDeltaTime) {
  if (!active_) return;
  if (!started_) {
    started_ = true;
    startValue_ = getter_ ? getter_() : 0.0f;
  }
  elapsed_ += independent_ ? unscaledDeltaTime : deltaTime;
  // A duration of 0 ends here on the first step, before the division below.
  if (elapsed_ >= duration_) {
    Finish();
    return;
  }
  // From 10 to 20 over 2 seconds with OutQuad, at 0.5 seconds: t = 0.25, share = 0.4375, value =
  // 14.375.
  const float share = Evaluate(ease_, elapsed_ / duration_);
  Apply(startValue_ + (endValue_ - startValue_) * share);
}

void Tweener::Kill(bool complete) {
  if (!active_) return;
  if (complete) {
    // Read before the jump to the end; otherwise StartValue would later ask the getter and report
    // the end value.
    if (!started_) {
      started_ = true;
      startValue_ = getter_ ? getter_() : 0.0f;
    }
    Finish();
    return;
  }
  active_ = false;
  if (callbackDepth_ > 0) return;  // the running callback's closure must outlive its call
  onUpdate_ = nullptr;
  onComplete_ = nullptr;
}

namespace {

// The per-engine driver; it owns the engine's tweens.
class TweenDriver final : public MonoBehaviour {
  RUNTIME_TYPE(TweenDriver, MonoBehaviour)
 public:
  std::vector<TweenerHandle> tweens;
  // While set, dead tweens stay in the list until the pass ends.
  bool stepping = false;

  // KillAll can call this from a callback during a pass, when erasing would shift the indices
  // Update is walking.
  void Sweep() {
    if (!stepping) std::erase_if(tweens, [](const TweenerHandle& t) { return !t->IsActive(); });
  }

 protected:
  void Update() override {
    const float dt = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    // Tweens added by a callback of this pass wait for the next one.
    const std::size_t count = tweens.size();
    stepping = true;
    for (std::size_t i = 0; i < count; ++i) {
      // A copy, since a callback that creates a tween may reallocate the list during Step.
      TweenerHandle tween = tweens[i];
      tween->Step(dt, unscaled);
    }
    stepping = false;
    Sweep();
  }
  void OnDestroy() override {
    std::vector<TweenerHandle> dropped = std::move(tweens);
    for (const TweenerHandle& t : dropped) t->Kill(false);
  }
};

Ref<TweenDriver>& DriverRef() {
  static Ref<TweenDriver> driver;
  return driver;
}

TweenDriver* Driver(bool create) {
  TweenDriver* driver = DriverRef().Get();
  // A driver awaiting destruction counts as none, so a new one replaces it when creation is
  // allowed.
  if (driver && !driver->IsDestroyPending()) return driver;
  if (!create || !Engine::Current()) return nullptr;
  GameObject* go = GameObject::Create("[Tweens]");
  go->SetHideFlags(HideFlags::HideInHierarchy | HideFlags::DontSave);
  DontDestroyOnLoad(go);
  driver = go->AddComponent<TweenDriver>();
  DriverRef().Reset(driver);
  return driver;
}

}  // namespace

TweenerHandle Tweens::To(Tweener::Getter getter, Tweener::Setter setter, float endValue, float duration) {
  TweenDriver* driver = Driver(true);
  if (!driver) return nullptr;
  auto tween = std::make_shared<Tweener>(std::move(getter), std::move(setter), endValue, duration);
  driver->tweens.push_back(tween);
  return tween;
}

int Tweens::KillAll(bool complete) {
  TweenDriver* driver = Driver(false);
  if (!driver) return 0;
  // Completion callbacks may add tweens, so a copy is walked; the added ones survive. One killed
  // by an earlier callback is not counted.
  std::vector<TweenerHandle> all = driver->tweens;
  int alive = 0;
  for (const TweenerHandle& t : all) {
    if (!t->IsActive()) continue;
    ++alive;
    t->Kill(complete);
  }
  driver->Sweep();
  return alive;
}

int Tweens::TotalPlayingTweens() {
  TweenDriver* driver = Driver(false);
  if (!driver) return 0;
  int alive = 0;
  // Killed tweens stay listed until the next sweep, hence the test.
  for (const TweenerHandle& t : driver->tweens) alive += t->IsActive() ? 1 : 0;
  return alive;
}

}  // namespace Runtime::Tweening
