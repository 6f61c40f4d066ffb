// Small components that effect and actor templates carry: the flip-book
// texture animation, a curve-driven local move, the ground circle stretched
// to a skill's time and size, the projectile's carried settings, a constant
// spin, the trail clearer of pooled objects, the expression switch and the
// ascension-stage switch. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "runtime/anim/curves.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Animator;
class Material;
class Renderer;
class SkinnedMeshRenderer;
class TrailRenderer;
}  // namespace Runtime

namespace Vantor {
class EffectControl;
}

// Flip-book: steps through the cells of a texture atlas on the renderer's
// own material clone, in the fixed step, for `cycles` cycles over `duration`.
class UVAnimation final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UVAnimation, Runtime::MonoBehaviour)
 public:
  UVAnimation() = default;
  UVAnimation(const UVAnimation& other)
      : MonoBehaviour(other), tiles(other.tiles), frameOverTime(other.frameOverTime), hasCurve(other.hasCurve),
        cycles(other.cycles), duration(other.duration) {}

  Runtime::Vector2 tiles{1, 1};
  Runtime::Vector4 frameAnimCtrl{1, 1, 1, 1};
  Runtime::Vector4 frameAnimCurrent{0, 0, 0, 0};
  Runtime::AnimationCurve frameOverTime;
  bool hasCurve = false;  // the default curve is built on enable when unset
  int cycles = 1;
  float duration = 1.0f;

  bool isComplete() const { return isComplete_; }
  Runtime::Material* material() const { return material_; }

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  void BuildDefaultCurve();
  Runtime::Renderer* renderer_ = nullptr;
  Runtime::Material* material_ = nullptr;
  int cycle_ = 0;
  float deltaTime_ = 0.0f;
  float timeEachCycle_ = 1.0f;
  bool isComplete_ = false;
};

// Moves the object by curves of normalised time, scaling it as it goes.
class CurveMove final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CurveMove, Runtime::MonoBehaviour)
 public:
  CurveMove();
  CurveMove(const CurveMove& other)
      : MonoBehaviour(other), elasticX(other.elasticX), elasticY(other.elasticY), elasticZ(other.elasticZ),
        scale(other.scale) {}

  Runtime::AnimationCurve elasticX, elasticY, elasticZ, scale;

  void Move(Runtime::Vector3 distanceUnit, float totalTime, std::function<void()> moveEndCallback);
  // Signed differences, so that a target below the start is reached too.
  void MoveTo(Runtime::Vector3 target, float totalTime, std::function<void()> moveEndCallback);
  bool IsMoveing() const { return totalTime_ > 0; }
  void StopMove() { totalTime_ = 0; }

  void Update() override;

 private:
  Runtime::Vector3 startPos_{0, 0, 0};
  Runtime::Vector3 distanceUnit_{0, 0, 0};
  float elapseTime_ = 0.0f;
  float totalTime_ = 0.0f;
  std::function<void()> moveEndCallback_;
};

// The ground circle of a skill: its animation is stretched to the skill's
// total time and joined at its elapsed time; its size to the skill's area.
class Fazhen final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(Fazhen, Runtime::MonoBehaviour)
 public:
  Fazhen() = default;
  Fazhen(const Fazhen& other) : MonoBehaviour(other), originalSize(other.originalSize), animator(other.animator) {}

  Runtime::Vector2 originalSize{0, 0};
  Runtime::Ref<Runtime::Animator> animator;

  void SetSize(Runtime::Vector2 size);
  void SetRotateY(float angle);
  void SetInitSpeed(float speed) { initSpeed_ = speed; }
  void Play(float elapseTime, float totalTime);

  void Awake() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  float originalSpeed_ = 1.0f;
  float originalTime_ = 0.0f;
  float initSpeed_ = -1.0f;
};

// A projectile: Play hands it its launch; how it flies is its own.
class Projectile : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(Projectile, Runtime::MonoBehaviour)
 public:
  using Callback = std::function<void()>;
  virtual void Play(Runtime::Vector3 sourceScale, Runtime::Transform* target, int layer, Callback hited,
                    Callback complete) = 0;

 protected:
  Projectile() = default;
  Projectile(const Projectile& other) : MonoBehaviour(other) {}
};

// Carries the authored flight settings; restarts its effect on Play. It
// does not move the object nor call its callbacks.
class ProjectileSingle final : public Projectile {
  RUNTIME_OBJECT(ProjectileSingle, Projectile)
 public:
  ProjectileSingle();
  ProjectileSingle(const ProjectileSingle& other)
      : Projectile(other), speed(other.speed), acceleration(other.acceleration), moveXCurve(other.moveXCurve),
        moveYCurve(other.moveYCurve), moveXMultiplier(other.moveXMultiplier),
        moveYMultiplier(other.moveYMultiplier), hitEffect(other.hitEffect),
        hitEffectWithRotation(other.hitEffectWithRotation) {}

  float speed = 5.0f;
  float acceleration = 10.0f;
  Runtime::AnimationCurve moveXCurve, moveYCurve;
  float moveXMultiplier = 0.0f;
  float moveYMultiplier = 0.0f;
  Runtime::Ref<Vantor::EffectControl> hitEffect;
  bool hitEffectWithRotation = true;

  void Play(Runtime::Vector3 sourceScale, Runtime::Transform* target, int layer, Callback hited,
            Callback complete) override;
  Runtime::Transform* target() const { return target_.Get(); }
  Runtime::Vector3 startPosition() const { return startPosition_; }
  float currentSpeed() const { return currentSpeed_; }
  // Drops the callbacks (they belong to the launch that set them).
  void OnDestroy() override;

  void Awake() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Vector3 sourceScale_{1, 1, 1};
  Runtime::Ref<Runtime::Transform> target_;
  int layer_ = 0;
  Callback hited_, complete_;
  Runtime::Vector3 startPosition_{0, 0, 0};
  Runtime::Vector3 normalPosition_{0, 0, 0};
  float currentSpeed_ = 0.0f;
  Runtime::Ref<Vantor::EffectControl> effect_;
};

// Spins about the local axes at the speeds it had when it started.
class RotateThis final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(RotateThis, Runtime::MonoBehaviour)
 public:
  RotateThis() = default;
  RotateThis(const RotateThis& other)
      : MonoBehaviour(other), rotationSpeedX(other.rotationSpeedX), rotationSpeedY(other.rotationSpeedY),
        rotationSpeedZ(other.rotationSpeedZ) {}
  float rotationSpeedX = 90.0f, rotationSpeedY = 0.0f, rotationSpeedZ = 0.0f;
  void Start() override;
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  Runtime::Vector3 rotationVec_{0, 0, 0};
};

// Clears the trails of a pooled object, so that a reused instance does not
// draw a streak from where it was.
class TrailRendererController final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(TrailRendererController, Runtime::MonoBehaviour)
 public:
  TrailRendererController() = default;
  TrailRendererController(const TrailRendererController& other) : MonoBehaviour(other) {}

  struct TrailRendererItem {
    Runtime::Ref<Runtime::TrailRenderer> renderer;
    Runtime::Vector3 lastPosition{0, 0, 0};
  };
  void RefreshTrailRender();
  const std::vector<TrailRendererItem>& items() const { return trailRendererList_; }
  void OnEnable() override;

 private:
  bool collected_ = false;
  std::vector<TrailRendererItem> trailRendererList_;
};

// One object per expression; SetExpression shows only the chosen one.
class ExpressionChange final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ExpressionChange, Runtime::MonoBehaviour)
 public:
  ExpressionChange() = default;
  ExpressionChange(const ExpressionChange& other) : MonoBehaviour(other), expressions(other.expressions) {}
  std::vector<Runtime::Ref<Runtime::GameObject>> expressions;
  void SetExpression(int type);
  void VisitFields(Runtime::FieldVisitor& v) override;
};

// The behaviours and meshes of each ascension stage; one stage shows.
class FeiShengActor final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(FeiShengActor, Runtime::MonoBehaviour)
 public:
  struct FeiShengGroup {
    std::vector<Runtime::Ref<Runtime::Component>> components;
    std::vector<Runtime::Ref<Runtime::SkinnedMeshRenderer>> skinnedMeshes;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  FeiShengActor() = default;
  FeiShengActor(const FeiShengActor& other) : MonoBehaviour(other), feiShengGroups(other.feiShengGroups) {}
  std::vector<FeiShengGroup> feiShengGroups;
  void ChangeFeiShenEffect(int times);
  void VisitFields(Runtime::FieldVisitor& v) override;
};

void RegisterEffectComponentTypes();
