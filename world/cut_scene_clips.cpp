/*
 * Implements custom timeline clips and the small components that cut-scene objects carry. A clip
 * asset holds the authored data; its CreatePlayable resolves the scene references through the
 * director and copies the values into a new behaviour, so what changes during play stays out of
 * the asset. The fly path has two phases: for totalTime seconds it chases a goal shaped by curves,
 * then it heads straight for pos while turning. The components act by themselves on enable, update
 * or marker callbacks, and the fog and map fade ones change global render state.
 */
#include "world/cut_scene_clips.h"

#include <algorithm>
#include <cmath>

#include "runtime/assets/asset_types.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/ui/raw_image.h"

using Runtime::Quaternion;
using Runtime::Vector3;
namespace TL = Runtime::Timeline;

namespace {

// Units per second in both phases of the flight; a frame of 0.02 s moves the object 0.2 units.
constexpr float kFlySpeed = 10.0f;

// Shows the curve to the visitor as (time, value) pairs and rebuilds it only when they come back
// different. The pairs leave out the other two values of a keyframe, so an untouched curve has to
// keep its own keys; rebuilt keys get 0 for both.
void VisitCurve(Runtime::FieldVisitor& v, const char* name, Runtime::AnimationCurve& curve) {
  std::vector<Runtime::Vector2> keys;
  for (const Runtime::Keyframe& k : curve.keys()) keys.emplace_back(k.time, k.value);
  const std::vector<Runtime::Vector2> before = keys;
  Runtime::Visit(v, name, keys);
  if (keys == before) return;
  std::vector<Runtime::Keyframe> frames;
  for (const Runtime::Vector2& k : keys) frames.push_back({k.x, k.y, 0, 0});
  curve.SetKeys(std::move(frames));
}

Vector3 Direction(const Vector3& from, const Vector3& to) {
  const Vector3 d = to - from;
  const float length = glm::length(d);
  // Points that practically coincide give a zero vector, so the caller stays in place instead of
  // dividing by a length of 0.
  return length <= 0.00001f ? Vector3(0, 0, 0) : d / length;
}

float SquaredLength(const Quaternion& q) { return q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z; }

// The rotation `t` of the way from a to b, renormalised (no shorter-arc turn).
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
  const Quaternion q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  const float length = std::sqrt(SquaredLength(q));
  // Opposite quaternions cancel out halfway: with a = -b and t = 0.5 the length is 0, and b is
  // returned instead of a division by zero.
  return length > 0 ? Quaternion(q.w / length, q.x / length, q.y / length, q.z / length) : b;
}

}  // namespace

// ---- animation switch ----

void ActionChangeBhv::OnBehaviourPlay(TL::Playable&, const TL::FrameData&) {
  Runtime::UI::SkeletonGraphic* graphic = skelg.Get();
  if (!graphic) return;
  // The name has to be set before Initialize, so that the graphic is set up again with the new
  // animation.
  graphic->startingAnimation = animName;
  graphic->Initialize(true);
}

std::unique_ptr<TL::PlayableBehaviour> ActionChangeAsset::CreatePlayable(TL::PlayableDirector& director,
                                                                         Runtime::GameObject*) {
  auto behaviour = std::make_unique<ActionChangeBhv>();
  behaviour->skelg.Reset(skelg.Resolve(director));
  if (!behaviour->skelg.Get()) {
    // The table may hold the graphic's object rather than the graphic.
    bool valid = false;
    // The cast alone decides, since it gives null for a missing value as well as for another type;
    // valid is not read.
    if (auto* go = dynamic_cast<Runtime::GameObject*>(director.GetReferenceValue(skelg.exposedName, valid)))
      behaviour->skelg.Reset(go->GetComponent<Runtime::UI::SkeletonGraphic>());
  }
  behaviour->animName = animName;
  return behaviour;
}

void ActionChangeAsset::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "skelg", skelg);
  Runtime::Visit(v, "animName", animName);
}

// ---- fly path ----

Runtime::AnimationCurve FlyCgAsset::DefaultCurve() { return Runtime::AnimationCurve({{1, 1, 0, 0}}); }

std::unique_ptr<TL::PlayableBehaviour> FlyCgAsset::CreatePlayable(TL::PlayableDirector& director,
                                                                  Runtime::GameObject*) {
  auto b = std::make_unique<FlyCgBhv>();
  b->go.Reset(go.Resolve(director));
  b->go2.Reset(go2.Resolve(director));
  b->track.Reset(track.Resolve(director));
  b->pos = pos;
  b->elasticX = elasticX;
  b->elasticY = elasticY;
  b->elasticZ = elasticZ;
  b->totalTime = totalTime;
  return b;
}

void FlyCgAsset::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "go", go);
  Runtime::Visit(v, "go2", go2);
  Runtime::Visit(v, "track", track);
  Runtime::Visit(v, "pos", pos);
  VisitCurve(v, "elasticX", elasticX);
  VisitCurve(v, "elasticY", elasticY);
  VisitCurve(v, "elasticZ", elasticZ);
  Runtime::Visit(v, "totalTime", totalTime);
}

void FlyCgBhv::OnGraphStart(TL::Playable&) {
  Runtime::GameObject* g = go.Get();
  if (!g) return;
  // Flight is armed when the graph starts, not when the clip does. Without go it stays unarmed and
  // PrepareFrame returns at once.
  isMove = true;
  startPos = g->transform()->position();
  g->transform()->LookAt(pos);
  lookatRotation = g->transform()->rotation();
  if (Runtime::GameObject* g2 = go2.Get()) {
    // Both objects begin at the same point, and PrepareFrame then gives them equal steps, which
    // keeps them together.
    g2->transform()->SetPosition(startPos);
    g2->transform()->LookAt(pos);
  }
}

void FlyCgBhv::OnBehaviourPlay(TL::Playable&, const TL::FrameData&) {
  if (Runtime::GameObject* g = go.Get()) g->transform()->LookAt(pos);
  if (Runtime::GameObject* g2 = go2.Get()) g2->transform()->LookAt(pos);
}

// Ends the curve phase and prepares the turn of the second one. It uses go unchecked, because
// PrepareFrame, its caller, has already found it set.
void FlyCgBhv::EndElasticPhase() {
  Runtime::Transform* t = go->transform();
  // Zero is what sends PrepareFrame into the second phase from the next frame on. elapseTime
  // restarts because that phase uses it again, to time the levelling.
  totalTime = 0;
  elapseTime = 0;
  rawRotation = t->rotation();
  // LookAt serves to work out the goal rotation; the old rotation is then put back so that the
  // turn starts from where the object faces now.
  t->LookAt(pos);
  lookatRotation = t->rotation();
  t->SetRotation(rawRotation);
  // The absolute value is taken because q and -q are the same rotation. A value this close to 1
  // counts as no angle at all, which keeps a tiny divisor out of lerpSpeed.
  const float dot = std::abs(glm::dot(rawRotation, lookatRotation));
  const float angle = dot > 0.999999f ? 0.0f : Runtime::Angle(rawRotation, lookatRotation);
  lerpTm = 0;
  if (angle > 0) {
    // The share of the turn done per second, for a steady 45 degrees a second: an angle of 90
    // gives 0.5, so lerpTm reaches 1 after two seconds.
    lerpSpeed = 45.0f / angle;
  } else {
    // Already facing the goal: no turn to pace, and 45 / 0 would make the
    // turn NaN on a frame without time. Both take the goal rotation now.
    lerpSpeed = 0;
    // Anything above 1 makes PrepareFrame use lookatRotation directly.
    lerpTm = 2;
    t->SetRotation(lookatRotation);
    if (Runtime::GameObject* g2 = go2.Get()) g2->transform()->SetRotation(lookatRotation);
  }
}

void FlyCgBhv::PrepareFrame(TL::Playable&, const TL::FrameData& frame) {
  Runtime::GameObject* g = go.Get();
  Runtime::GameObject* g2 = go2.Get();
  if (!g || !g2 || !isMove) return;
  const float dt = frame.deltaTime;
  Runtime::Transform* t = g->transform();
  Runtime::Transform* t2 = g2->transform();
  if (totalTime > 0) {
    elapseTime += dt;
    const float s = elapseTime / totalTime;
    // Each curve scales one coordinate of pos, so a curve value of 1 aims at pos itself. With
    // totalTime 4 and elapseTime 1 the curves are read at 0.25; if elasticX gives 1.5 there and
    // pos.x is 20, the goal's x is 30.
    const Vector3 goal(elasticX.Evaluate(s) * pos.x, elasticY.Evaluate(s) * pos.y, elasticZ.Evaluate(s) * pos.z);
    const Vector3 d = Direction(t->position(), goal);
    // The object chases the goal at fixed speed and is not placed on it, so the curves bend the
    // path without setting the position.
    t->SetPosition(t->position() + d * kFlySpeed * dt);
    t2->SetPosition(t2->position() + d * kFlySpeed * dt);
    t->LookAt(goal);
    t2->LookAt(goal);
    if (elapseTime >= totalTime) EndElasticPhase();
    return;
  }
  const Vector3 d = Direction(t->position(), pos);
  t->SetPosition(t->position() + d * kFlySpeed * dt);
  t2->SetPosition(t2->position() + d * kFlySpeed * dt);
  lerpTm += dt * lerpSpeed;
  // rawRotation is all zeros until EndElasticPhase has run. A clip whose totalTime is 0 from the
  // start never runs it, so it skips the turn and keeps the rotation from LookAt.
  if (SquaredLength(rawRotation) >= 0.000001f && SquaredLength(lookatRotation) >= 0.000001f) {
    const Quaternion q = lerpTm > 1 ? lookatRotation : Nlerp(rawRotation, lookatRotation, std::clamp(lerpTm, 0.0f, 1.0f));
    t->SetRotation(q);
    t2->SetRotation(q);
  }
  // This is the x component of the quaternion, not an angle. While it is positive, the rotation is
  // blended towards the goal rotation with its x angle set to 0. The blend grows with the time
  // spent here: after 2 seconds the factor is 0.1.
  if (t->rotation().x > 0) {
    elapseTime += dt;
    const Vector3 e = Runtime::QuaternionToEuler(lookatRotation);
    const Quaternion level = Runtime::EulerToQuaternion({0, e.y, e.z});
    t->SetRotation(Runtime::Slerp(t->rotation(), level, elapseTime * 0.05f));
    t2->SetRotation(Runtime::Slerp(t2->rotation(), level, elapseTime * 0.05f));
  }
  // At 60 frames a second a step is about 0.17 units, so the flight cannot jump across this
  // radius. Both objects then snap to pos, and clearing isMove stops the movement until the graph
  // starts again.
  if (glm::distance(t->position(), pos) < 0.5f) {
    isMove = false;
    t->SetPosition(pos);
    t2->SetPosition(pos);
  }
}

// ---- rewind ----

void MarkerRecieverRewind::OnNotify(TL::Playable& origin, const TL::Marker& marker) {
  // The marker that fired only leads to its timeline; the jump goes to the front entry of the
  // marker track, whichever marker it was.
  TL::TimelineAsset* timeline = marker.parent ? marker.parent->timelineAsset() : nullptr;
  TL::PlayableDirector* director = origin.director;
  if (!timeline || !director) return;
  TL::TrackAsset* markers = timeline->markerTrackIfAny();
  if (!markers || markers->markers().empty()) return;
  director->Pause();
  director->SetTime(markers->markers().front().time);
  director->Play();
}

// ---- follower ----

void AttachTransform::LateUpdate() {
  Runtime::Transform* t = target.Get();
  if (!t) return;
  // Read once, since it turns both the added rotation and the offset. The offset thus lies along
  // the target's axes: with the target turned 90 degrees about y, an offset of (0, 0, 1) ends up
  // on the world's +x side. The target's scale plays no part.
  const Quaternion r = t->rotation();
  transform()->SetRotation(r * Runtime::EulerToQuaternion(rotation));
  transform()->SetPosition(t->position() + r * offset);
}

void AttachTransform::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "target", target);
  Runtime::Visit(v, "offset", offset);
  Runtime::Visit(v, "rotation", rotation);
}

// ---- fog ----

void CGCameraFog::OnEnable() {
  using Runtime::RenderSettings;
  // The scene's values must be saved before the lines below overwrite them, as OnDisable restores
  // from these fields.
  oldColor = RenderSettings::fogColor;
  oldFogMode = RenderSettings::fogMode;
  oldStart = RenderSettings::fogStartDistance;
  oldEnd = RenderSettings::fogEndDistance;
  saved_ = true;
  RenderSettings::fogColor = color;
  RenderSettings::fogMode = mode;
  RenderSettings::fogStartDistance = start;
  RenderSettings::fogEndDistance = end;
}

void CGCameraFog::OnDisable() {
  using Runtime::RenderSettings;
  // Without a preceding OnEnable the old values are mere defaults, and writing them would replace
  // the scene's fog. Clearing the flag makes each save good for one restore.
  if (!saved_) return;
  saved_ = false;
  RenderSettings::fogColor = oldColor;
  RenderSettings::fogMode = oldFogMode;
  RenderSettings::fogStartDistance = oldStart;
  RenderSettings::fogEndDistance = oldEnd;
}

void CGCameraFog::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Vector4 c(color.r, color.g, color.b, color.a);
  Runtime::Visit(v, "color", c);
  color = {c.x, c.y, c.z, c.w};
  int m = static_cast<int>(mode);
  Runtime::Visit(v, "mode", m);
  // Only 1 to 3 are taken over; a 0 or 7 in the data leaves the mode as it was.
  if (m >= 1 && m <= 3) mode = static_cast<Runtime::FogMode>(m);
  Runtime::Visit(v, "start", start);
  Runtime::Visit(v, "end", end);
}

// ---- dissolve ----

CGImageDissolve::CGImageDissolve(const CGImageDissolve& other)
    : Runtime::MonoBehaviour(other),
      dissloveOutlineStep(other.dissloveOutlineStep),
      dissloveOutlineColor(other.dissloveOutlineColor),
      dissolveAmount(other.dissolveAmount),
      dissloveSoft(other.dissloveSoft),
      uvDissolveSpeed(other.uvDissolveSpeed),
      mainColor(other.mainColor) {}

void CGImageDissolve::Awake() {
  auto* image = gameObject()->GetComponent<Runtime::UI::RawImage>();
  material.Reset(image ? image->material() : nullptr);
  Runtime::Material* m = material.Get();
  if (!m) return;
  // The starting values come from the material and replace those read through VisitFields, so the
  // first Update does not change the look unless a field was set in between. The indices here and
  // in Update must follow the order of kPropertyNames.
  dissloveOutlineStep = m->GetFloat(kPropertyNames[0]);
  dissloveOutlineColor = m->GetColor(kPropertyNames[1]);
  dissolveAmount = m->GetFloat(kPropertyNames[2]);
  dissloveSoft = m->GetFloat(kPropertyNames[3]);
  uvDissolveSpeed = m->GetVector(kPropertyNames[4]);
  mainColor = m->GetColor(kPropertyNames[5]);
}

// Written every frame, so that a change to a field, by an animation for instance, reaches the
// material without a further call.
void CGImageDissolve::Update() {
  Runtime::Material* m = material.Get();
  if (!m) return;
  m->SetFloat(kPropertyNames[0], dissloveOutlineStep);
  m->SetColor(kPropertyNames[1], dissloveOutlineColor);
  m->SetFloat(kPropertyNames[2], dissolveAmount);
  m->SetFloat(kPropertyNames[3], dissloveSoft);
  m->SetVector(kPropertyNames[4], uvDissolveSpeed);
  m->SetColor(kPropertyNames[5], mainColor);
}

void CGImageDissolve::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "dissloveOutlineStep", dissloveOutlineStep);
  Runtime::Visit(v, "dissolveAmount", dissolveAmount);
  Runtime::Visit(v, "dissloveSoft", dissloveSoft);
  Runtime::Visit(v, "uvDissolveSpeed", uvDissolveSpeed);
}

// ---- map fade ----

void CGMapDiffuseFade::OnEnable() { Runtime::Shader::SetGlobalFloat("_MapDiffuseFade", 1.0f); }
void CGMapDiffuseFade::OnDisable() { Runtime::Shader::SetGlobalFloat("_MapDiffuseFade", 0.0f); }

// ---- chain ----

void CGNext::Update() {
  TL::PlayableDirector* c = current.Get();
  TL::PlayableDirector* n = next.Get();
  if (!c || !n || c->state() != TL::PlayState::Playing) return;
  // The end is met within a tolerance, as the clock may stop just short of it: with a duration of
  // 12, a time of 11.99995 counts and 11.99 does not.
  if (std::abs(c->time() - c->duration()) >= 0.0001) return;
  // Stopped before next starts, so that the Playing test above fails on later frames and next is
  // not started over and over.
  c->Stop();
  n->Play();
  Runtime::Debug::Log("Play: " + n->gameObject()->name());
}

void CGNext::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "current", current);
  Runtime::Visit(v, "next", next);
}

void RegisterCutSceneClips() {
  // A function-local static is initialised once, so repeated calls do not register the types
  // again.
  static const bool registered = [] {
    Runtime::AssetTypes::Register<ActionChangeAsset>();
    Runtime::AssetTypes::Register<FlyCgAsset>();
    Runtime::AssetTypes::RegisterComponent<MarkerRecieverRewind>();
    Runtime::AssetTypes::RegisterComponent<AttachTransform>();
    Runtime::AssetTypes::RegisterComponent<CGCameraFog>();
    Runtime::AssetTypes::RegisterComponent<CGImageDissolve>();
    Runtime::AssetTypes::RegisterComponent<CGMapDiffuseFade>();
    Runtime::AssetTypes::RegisterComponent<CGNext>();
    return true;
  }();
  (void)registered;
}
