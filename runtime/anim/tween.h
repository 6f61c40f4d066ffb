// The tweening library the widgets and effects use, headless: float tweens
// from a value to another over a duration with an easing curve, with update
// and completion callbacks, killed with or without completing.
//
// Tweens are stepped by one hidden driver component per engine, created with
// the first tween and kept across scene loads; it advances every playing
// tween in its Update by the frame's delta time (scaled, or unscaled for an
// independent tween). A tween created while the driver runs its pass starts
// with the next pass. When the engine goes, its driver and every tween with
// it are dropped without completing. Main thread only.
#pragma once

#include <functional>
#include <memory>

namespace Runtime::Tweening {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
};

// The eased share of the way at `t` (0..1) of the duration.
float Evaluate(Ease ease, float t);

class Tweener {
 public:
  using Callback = std::function<void()>;
  using Getter = std::function<float()>;
  using Setter = std::function<void(float)>;

  Tweener(Getter getter, Setter setter, float endValue, float duration);

  // The curve; the library's default is OutQuad.
  Tweener& SetEase(Ease ease);
  // Driven by unscaled time when set.
  Tweener& SetUpdate(bool isIndependentUpdate);
  // After every step that moved the value (the setter ran first).
  Tweener& OnUpdate(Callback callback);
  // Once, when the end is reached or the tween is killed with completing.
  Tweener& OnComplete(Callback callback);

  // Stops the tween. With `complete` the value jumps to the end, the update
  // and completion callbacks run, then the tween dies. Nothing on a dead tween.
  void Kill(bool complete = false);

  // Alive: neither finished nor killed.
  bool IsActive() const { return active_; }
  bool IsComplete() const { return complete_; }
  float Elapsed() const { return elapsed_; }
  float Duration() const { return duration_; }
  Ease ease() const { return ease_; }
  // The start value, read from the getter on the first step; the getter's
  // value until then.
  float StartValue() const;
  float EndValue() const { return endValue_; }

  // One step of `deltaTime` seconds (the driver's call).
  void Step(float deltaTime, float unscaledDeltaTime);

 private:
  void Apply(float value);
  void Finish();

  Getter getter_;
  Setter setter_;
  Callback onUpdate_;
  Callback onComplete_;
  float startValue_ = 0.0f;
  float endValue_;
  float duration_;
  float elapsed_ = 0.0f;
  Ease ease_ = Ease::OutQuad;
  bool started_ = false;
  bool independent_ = false;
  bool active_ = true;
  bool complete_ = false;
  bool finishing_ = false;
  int callbackDepth_ = 0;
};

using TweenerHandle = std::shared_ptr<Tweener>;

class Tweens {
 public:
  // A tween of the value behind getter and setter to `endValue`. Needs a
  // current engine (null without one).
  static TweenerHandle To(Tweener::Getter getter, Tweener::Setter setter, float endValue, float duration);
  // Kills every tween of the current engine; returns how many were alive.
  static int KillAll(bool complete = false);
  // Alive tweens of the current engine.
  static int TotalPlayingTweens();
};

}  // namespace Runtime::Tweening
