/*
 * Drives the look and motion of effect objects: frame animation on a texture atlas, moves along
 * curves, clips stretched to a given time, projectile launches, rotation, trail clean-up and
 * switching of object groups. Each component works on its own object and keeps its own state.
 * Engine callbacks such as Awake, OnEnable and Start cache components or reset counters, and the
 * update callbacks then advance from those values. Calls such as Move, Play or SetExpression come
 * from outside and start or switch something. The VisitFields methods name the fields under which
 * values are stored, so renaming a string there changes the data format.
 * RegisterEffectComponentTypes makes the component types known to the asset system.
 */
#include "actors/motion/effect_components.h"

#include <cmath>

#include "actors/motion/effect_control.h"
#include "assets/attach/game_object_attach.h"
#include "assets/attach/material_mgr.h"
#include "runtime/anim/animation.h"
#include "runtime/anim/animator.h"
#include "runtime/assets/asset_types.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

using Runtime::Vector3;

namespace {
// False both without an engine and when the engine exists but is not playing.
bool GameRunning() {
  Runtime::Engine* engine = Runtime::Engine::Current();
  return engine && engine->isPlaying();
}
}  // namespace

// ---- UVAnimation ----

void UVAnimation::BuildDefaultCurve() {
  // The curve rises evenly from 0 to the number of cells, so each cell gets the same share of a
  // cycle. Tiles of 4 by 2 give a line from 0 to 8, or one eighth of the cycle per cell.
  frameOverTime = Runtime::AnimationCurve::Linear(0, 0, 1, tiles.x * tiles.y);
  hasCurve = true;
}

// In play the renderer gets a cloned material, so the vectors written in FixedUpdate do not reach
// other users of the shared one. Outside play the shared material is used directly, and OnDisable
// then has nothing to hand back.
void UVAnimation::OnEnable() {
  renderer_ = gameObject()->GetComponent<Runtime::Renderer>();
  material_ = nullptr;
  if (renderer_)
    material_ = GameRunning() ? SrpEngine::WebGL::MaterialMgr::Instance().GetClonedMaterial(renderer_)
                              : renderer_->sharedMaterial();
  // A curve set before enabling is kept. OnDisable clears the flag, so the next enable builds the
  // curve again from the current tiles.
  if (!hasCurve) BuildDefaultCurve();
  isComplete_ = false;
  cycle_ = 0;
  deltaTime_ = 0;
  // A duration of 1.5 with 3 cycles gives 0.5 per cycle. With cycles at zero or below, the whole
  // duration is one cycle, repeated without end.
  timeEachCycle_ = cycles > 0 ? duration / static_cast<float>(cycles) : duration;
}

void UVAnimation::OnDisable() {
  if (renderer_ && GameRunning()) SrpEngine::WebGL::MaterialMgr::Instance().ResumeSharedMaterials(renderer_);
  material_ = nullptr;
  hasCurve = false;
}

void UVAnimation::FixedUpdate() {
  if (!material_ || !hasCurve || isComplete_) return;
  static const int ctrlId = Runtime::ShaderPropertyIds::PropertyToID("_FrameAnimCtrl");
  static const int currentId = Runtime::ShaderPropertyIds::PropertyToID("_FrameAnimCurrent");
  // A cycle ends with a step that writes nothing to the material and just resets the time, so the
  // last cell stays visible during it. With a duration of 0 this branch is never entered and no
  // cell is ever written.
  if (deltaTime_ < timeEachCycle_) {
    deltaTime_ += Runtime::Time::fixedDeltaTime();
    const float columns = tiles.x, rows = tiles.y;
    // The curve reaches columns × rows at a cycle's end: hold the last cell
    // instead of stepping off the atlas.
    const float last = std::max(0.0f, columns * rows - 1.0f);
    const float f = std::min(std::floor(frameOverTime.Evaluate(deltaTime_ / timeEachCycle_)), last);
    // Cells are counted along the rows: with 4 columns, cell 5 is row 1, column 1. The row goes
    // into x and the column into y of the vector sent to the shader.
    const float row = std::floor(f / columns);
    const float column = std::floor(f - row * columns);
    frameAnimCtrl = {columns, rows, 1.0f / columns, 1.0f / rows};
    frameAnimCurrent.x = row;
    frameAnimCurrent.y = column;
    material_->SetVector(ctrlId, frameAnimCtrl);
    material_->SetVector(currentId, frameAnimCurrent);
  } else {
    deltaTime_ = 0;
    ++cycle_;
    if (cycles > 0 && cycle_ >= cycles) isComplete_ = true;
  }
}

void UVAnimation::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "tiles", tiles);
  Runtime::Visit(v, "frameAnimCtrl", frameAnimCtrl);
  Runtime::Visit(v, "frameAnimCurrent", frameAnimCurrent);
  Runtime::Visit(v, "cycles", cycles);
  Runtime::Visit(v, "duration", duration);
}

// ---- CurveMove ----

CurveMove::CurveMove()
    : elasticX(Runtime::AnimationCurve::Linear(0, 0, 1, 1)),
      elasticY(Runtime::AnimationCurve::Linear(0, 0, 1, 1)),
      elasticZ(Runtime::AnimationCurve::Linear(0, 0, 1, 1)),
      scale(Runtime::AnimationCurve::Linear(0, 0, 1, 1)) {}

// Records the current local position as the start. Calling it during a move replaces that move,
// and the earlier callback is dropped without being called.
void CurveMove::Move(Vector3 distanceUnit, float totalTime, std::function<void()> moveEndCallback) {
  startPos_ = transform()->localPosition();
  distanceUnit_ = distanceUnit;
  totalTime_ = totalTime;
  moveEndCallback_ = std::move(moveEndCallback);
  elapseTime_ = 0;
}

// The target is in the parent's space, like the local position it is compared with.
void CurveMove::MoveTo(Vector3 target, float totalTime, std::function<void()> moveEndCallback) {
  Move(target - transform()->localPosition(), totalTime, std::move(moveEndCallback));
}

void CurveMove::Update() {
  // A total time of zero means idle; this is also the state after a finished move.
  if (totalTime_ <= 0) return;
  elapseTime_ += Runtime::Time::deltaTime();
  const float t = elapseTime_ / totalTime_;
  // The offset is scaled by a separate curve on each axis and always added to the start position,
  // so errors do not build up from frame to frame.
  transform()->SetLocalPosition(startPos_ + Vector3(distanceUnit_.x * elasticX.Evaluate(t),
                                                    distanceUnit_.y * elasticY.Evaluate(t),
                                                    distanceUnit_.z * elasticZ.Evaluate(t)));
  if (elapseTime_ >= totalTime_) {
    // The move is cleared before the callback runs, so a callback may call Move again without its
    // new values being overwritten afterwards.
    elapseTime_ = 0;
    totalTime_ = 0;
    if (moveEndCallback_) {
      // The callback is taken out of the member first; otherwise a Move made inside it would
      // replace the function while it is executing.
      std::function<void()> callback = std::move(moveEndCallback_);
      moveEndCallback_ = nullptr;
      callback();
    }
  }
  // Uses t from before the callback, so the frame that ends a move still gets that move's final
  // scale even if a new one has begun.
  const float s = scale.Evaluate(t);
  transform()->SetLocalScale({s, s, s});
}

// ---- Fazhen ----

void Fazhen::Awake() {
  if (Runtime::Animator* a = animator.Get()) {
    // Play computes its speed from these two values. They are read once here, before Play changes
    // the animator's speed.
    const Runtime::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    originalSpeed_ = info.speed;
    originalTime_ = info.length;
  }
}

void Fazhen::SetSize(Runtime::Vector2 size) {
  if (size == Runtime::Vector2(0, 0) || originalSize == Runtime::Vector2(0, 0)) return;
  // One zero component would divide by zero.
  if (originalSize.x == 0 || originalSize.y == 0) return;
  // An original size of 2 by 4 and a requested size of 4 by 4 give a scale of 2, 1, 1. Depth
  // follows the y ratio.
  transform()->SetLocalScale(
      {size.x / originalSize.x, size.y / originalSize.y, size.y / originalSize.y});
}

void Fazhen::SetRotateY(float angle) {
  Vector3 e = transform()->localEulerAngles();
  e.y = angle;
  transform()->SetLocalEulerAngles(e);
}

void Fazhen::Play(float elapseTime, float totalTime) {
  if (Runtime::Animator* a = animator.Get()) {
    if (totalTime <= 0) return;
    // Stretches the state to last totalTime: at original speed 1 and length 2, a total of 4 gives
    // speed 0.5. An elapsed time of 1 then starts the state at 0.25.
    a->SetSpeed(originalSpeed_ * originalTime_ / totalTime);
    const int state = a->GetCurrentAnimatorStateInfo(0).shortNameHash;
    a->Play(state, 0, elapseTime > 0 ? elapseTime / totalTime : 0.0f);
    return;
  }
  if (totalTime == 0) return;
  std::vector<Runtime::Animation*> animations;
  gameObject()->GetComponentsInChildren(animations, true);
  for (Runtime::Animation* animation : animations) {
    for (Runtime::AnimationState& s : animation->states()) {
      // Negative means not recorded yet. The speed is kept from the first state seen, because the
      // next line overwrites it and a later Play would otherwise multiply an already scaled value.
      if (initSpeed_ < 0) initSpeed_ = s.speed;
      s.speed = s.length / totalTime * initSpeed_;
    }
    animation->Play();
  }
}

void Fazhen::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "originalSize", originalSize);
  Runtime::Visit(v, "animator", animator);
}

// ---- ProjectileSingle ----

ProjectileSingle::ProjectileSingle()
    : moveXCurve(Runtime::AnimationCurve::Constant(0, 1, 1)), moveYCurve(Runtime::AnimationCurve::Constant(0, 1, 1)) {}

void ProjectileSingle::Awake() { effect_ = gameObject()->GetComponent<Vantor::EffectControl>(); }

void ProjectileSingle::Play(Vector3 sourceScale, Runtime::Transform* target, int layer, Callback hited,
                            Callback complete) {
  sourceScale_ = sourceScale;
  target_ = target;
  layer_ = layer;
  hited_ = std::move(hited);
  complete_ = std::move(complete);
  // Position and speed are taken afresh on each call, so the same projectile can be launched
  // repeatedly without keeping the speed it had reached.
  startPosition_ = transform()->position();
  normalPosition_ = startPosition_;
  currentSpeed_ = speed;
  if (Vantor::EffectControl* fx = effect_.Get()) {
    fx->Reset();
    fx->Play();
  }
}

// Drops the callbacks, and whatever they captured, without calling them.
void ProjectileSingle::OnDestroy() {
  hited_ = nullptr;
  complete_ = nullptr;
}

void ProjectileSingle::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "speed", speed);
  Runtime::Visit(v, "acceleration", acceleration);
  Runtime::Visit(v, "moveXMultiplier", moveXMultiplier);
  Runtime::Visit(v, "moveYMultiplier", moveYMultiplier);
  Runtime::Visit(v, "hitEffect", hitEffect);
  Runtime::Visit(v, "hitEffectWithRotation", hitEffectWithRotation);
}

// ---- RotateThis ----

void RotateThis::Start() { rotationVec_ = {rotationSpeedX, rotationSpeedY, rotationSpeedZ}; }

// Uses the vector built in Start, so changing the public speeds later has no effect. Multiplying
// by the frame time makes them speeds per second.
void RotateThis::Update() { transform()->Rotate(rotationVec_ * Runtime::Time::deltaTime()); }

void RotateThis::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "rotationSpeedX", rotationSpeedX);
  Runtime::Visit(v, "rotationSpeedY", rotationSpeedY);
  Runtime::Visit(v, "rotationSpeedZ", rotationSpeedZ);
}

// ---- TrailRendererController ----

void TrailRendererController::OnEnable() {
  // Trails are gathered on the first enable only, from active children; later enables clear the
  // same list. A trail added afterwards is not tracked.
  if (!collected_) {
    collected_ = true;
    std::vector<Runtime::TrailRenderer*> trails;
    gameObject()->GetComponentsInChildren(trails, false);
    for (Runtime::TrailRenderer* trail : trails) {
      trail->Clear();
      trailRendererList_.push_back({trail, Vector3(0, 0, 0)});
    }
    return;
  }
  for (TrailRendererItem& item : trailRendererList_) {
    if (Runtime::TrailRenderer* trail = item.renderer.Get()) trail->Clear();
    item.lastPosition = Vector3(0, 0, 0);
  }
}

void TrailRendererController::RefreshTrailRender() {
  // Runs from the back so that erasing a destroyed trail does not shift entries still to be
  // visited.
  for (std::size_t i = trailRendererList_.size(); i-- > 0;) {
    TrailRendererItem& item = trailRendererList_[i];
    Runtime::TrailRenderer* trail = item.renderer.Get();
    if (!trail) {
      trailRendererList_.erase(trailRendererList_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const Vector3 now = trail->transform()->position();
    const Vector3 d = now - item.lastPosition;
    // Compares squared lengths to avoid a root: a trail that moved 4 units or more since the last
    // call is cleared, so a jump draws no streak. A move of (3, 0, 3) gives 18 and clears. After
    // an enable the stored position is the origin, so the first call measures from there.
    if (d.x * d.x + d.y * d.y + d.z * d.z >= 16.0f) trail->Clear();
    item.lastPosition = now;
  }
}

// ---- ExpressionChange ----

void ExpressionChange::SetExpression(int type) {
  // Activates the entry at index type and deactivates the rest. An index outside the list, such as
  // -1, switches them all off.
  for (std::size_t i = 0; i < expressions.size(); ++i)
    if (Runtime::GameObject* go = expressions[i].Get()) go->SetActive(static_cast<int>(i) == type);
}

void ExpressionChange::VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "expressions", expressions); }

// ---- FeiShengActor ----

void FeiShengActor::FeiShengGroup::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "components", components);
  Runtime::Visit(v, "skinnedMeshes", skinnedMeshes);
}

// Turns on the group whose index equals times and turns off the others, in list order. A component
// listed in two groups therefore ends with the state of the later one: in groups 0 and 1, with
// times 0, it is switched on and then off.
void FeiShengActor::ChangeFeiShenEffect(int times) {
  for (std::size_t i = 0; i < feiShengGroups.size(); ++i) {
    FeiShengGroup& group = feiShengGroups[i];
    if (group.components.empty() && group.skinnedMeshes.empty()) continue;
    const bool on = static_cast<int>(i) == times;
    for (const Runtime::Ref<Runtime::Component>& ref : group.components) {
      Runtime::Component* c = ref.Get();
      if (!c) continue;
      if (auto* behaviour = dynamic_cast<Runtime::Behaviour*>(c)) behaviour->SetEnabled(on);
      // An attach component also switches its whole object, not just itself.
      if (dynamic_cast<Game::GameObjectAttach*>(c)) c->gameObject()->SetActive(on);
    }
    for (const Runtime::Ref<Runtime::SkinnedMeshRenderer>& mesh : group.skinnedMeshes)
      if (Runtime::SkinnedMeshRenderer* r = mesh.Get()) r->SetEnabled(on);
  }
}

void FeiShengActor::VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "feiShengGroups", feiShengGroups); }

void RegisterEffectComponentTypes() {
  // The static initialiser runs once, so repeated calls do not register the types again.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<Vantor::EffectControl>();
    Runtime::AssetTypes::RegisterComponent<UVAnimation>();
    Runtime::AssetTypes::RegisterComponent<CurveMove>();
    Runtime::AssetTypes::RegisterComponent<Fazhen>();
    Runtime::AssetTypes::RegisterComponent<ProjectileSingle>();
    Runtime::AssetTypes::RegisterComponent<RotateThis>();
    Runtime::AssetTypes::RegisterComponent<TrailRendererController>();
    Runtime::AssetTypes::RegisterComponent<ExpressionChange>();
    Runtime::AssetTypes::RegisterComponent<FeiShengActor>();
    Runtime::AssetTypes::RegisterComponent<Runtime::Animation>();
    Runtime::AssetTypes::RegisterComponent<Runtime::TrailRenderer>();
    return true;
  }();
  (void)registered;
}
