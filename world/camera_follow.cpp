/*
 * Turns the target's position and a wished pitch, yaw and distance into a rig pose. Swipe, Pinch
 * and Update only change the wishes, angle_ and Distance; LateUpdate eases oldRotation_ and
 * oldDistance_ towards them, places the rig and then tests for obstacles. That test leaves the rig
 * where it is: it changes MaxDistance and TargetOffset for the next frame and moves the child
 * camera at once. BaseMaxDistance is the unobstructed limit that MaxDistance returns to. The rig
 * can be placed only once Awake has made the focal point and a target is set.
 */
#include "world/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "core/game_util.h"
#include "core/layer/game_layers.h"
#include "runtime/audio/audio_source.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"
#include "world/click_manager.h"

using Runtime::Transform;
using Runtime::Vector3;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

Runtime::Quaternion OrbitRotation(Runtime::Vector2 angle) {
  return Runtime::EulerToQuaternion(Vector3(angle.x, angle.y, 0.0f));
}

// A vector too short to have a direction gives zero instead of a division by almost nothing, for
// example when camera and target coincide.
Vector3 Normalized(const Vector3& v) {
  const float len = glm::length(v);
  return len > 0.00001f ? v / len : Vector3(0.0f);
}

}  // namespace

// Copies settings only. The weak references, current angles and easing state keep their header
// defaults, so a copy needs its own Awake, Start and SetTarget before it follows anything.
CameraFollow::CameraFollow(const CameraFollow& other)
    : Runtime::MonoBehaviour(other),
      TargetOffset(other.TargetOffset),
      SmoothOffsetSpeed(other.SmoothOffsetSpeed),
      AllowRotation(other.AllowRotation),
      IsChangeAngle(other.IsChangeAngle),
      AllowXRotation(other.AllowXRotation),
      AllowYRotation(other.AllowYRotation),
      OriginAngle(other.OriginAngle),
      RotationSensitivity(other.RotationSensitivity),
      MinPitchAngle(other.MinPitchAngle),
      MaxPitchAngle(other.MaxPitchAngle),
      MinYawAngle(other.MinYawAngle),
      MaxYawAngle(other.MaxYawAngle),
      RotationSmoothing(other.RotationSmoothing),
      AutoSmoothing(other.AutoSmoothing),
      AllowZoom(other.AllowZoom),
      Distance(other.Distance),
      MaxDistance(other.MaxDistance),
      BaseMaxDistance(other.BaseMaxDistance),
      MinDistance(other.MinDistance),
      SlowDistance(other.SlowDistance),
      SlowSpeed(other.SlowSpeed),
      ZoomSmoothing(other.ZoomSmoothing),
      autoRotationCD(other.autoRotationCD),
      raycastDistance(other.raycastDistance),
      raycastRadios(other.raycastRadios),
      isObstacleCheckOpen_(other.isObstacleCheckOpen_),
      isUseMutiRaycast_(other.isUseMutiRaycast_),
      isUltraWideAngle_(other.isUltraWideAngle_),
      lerpLevel_(other.lerpLevel_),
      obstacleFixOffset_(other.obstacleFixOffset_),
      isLookEditScene_(other.isLookEditScene_) {}

CameraFollow* CameraFollow::Bind(Runtime::GameObject* go) {
  if (!go) return nullptr;
  return go->GetOrAddComponent<CameraFollow>();
}

CameraFollow* CameraFollow::OfCamera(const Runtime::Camera& camera) {
  const Runtime::GameObject* go = camera.gameObject();
  return go ? go->GetComponentInParent<CameraFollow>(true) : nullptr;
}

Transform* CameraFollow::Target() const { return target_.Get(); }
Transform* CameraFollow::focalPoint() const { return focalPoint_.Get(); }
Transform* CameraFollow::cameraTransform() const { return cameraTransform_.Get(); }
Runtime::AudioListener* CameraFollow::AudioListener() const { return audioListener_.Get(); }
void CameraFollow::SetAudioListener(Runtime::AudioListener* listener) { audioListener_ = listener; }

// Setting the same target again is a no-op, so the focal point does not jump. Null gets past that
// test and clears the target; MoveToTarget then returns early.
void CameraFollow::SetTarget(Transform* target) {
  if (target && target_.Get() == target) return;
  target_ = target;
  MoveToTarget();
}

Runtime::Camera* CameraFollow::RigCamera() const {
  const Runtime::GameObject* go = gameObject();
  return go ? go->GetComponentInChildren<Runtime::Camera>(true) : nullptr;
}

// An unchanged value is not pushed to the camera: setting 40 on a fresh component does nothing, as
// fieldOfView_ starts at 40. SyncFieldOfView pushes it regardless.
void CameraFollow::SetFieldOfView(float value) {
  if (value == fieldOfView_) return;
  fieldOfView_ = value;
  SyncFieldOfView();
}

void CameraFollow::SyncFieldOfView() {
  if (Runtime::Camera* camera = RigCamera()) camera->SetFieldOfView(fieldOfView_);
}

void CameraFollow::SetAutoRotation(bool on) {
  if (on == autoRotation_) return;
  autoRotation_ = on;
  autoRotationTime_ = Runtime::Time::realtimeSinceStartup() + autoRotationCD;
}

void CameraFollow::SetMaxAngleY(float value) {
  if (value != maxAngleY_) maxAngleY_ = value;
}

// The offset is taken in the target's own axes here, so it turns with the target.
void CameraFollow::MoveToTarget() {
  Transform* target = target_.Get();
  Transform* focal = focalPoint_.Get();
  if (!target || !focal) return;
  focal->SetPosition(target->position() + target->rotation() * TargetOffset);
}

// Zero in lastNor_ means no direction is remembered, so the next turn in Update starts without the
// 1.5 second wait.
void CameraFollow::ClearAutoRotationMemory() {
  lastNor_ = 0;
  lastAngle_ = 0.0f;
  lateCorrect_ = 0.0f;
}

void CameraFollow::SyncImmediate() {
  if (!target_) return;
  MoveToTarget();
  ClearAutoRotationMemory();
}

// Makes the eased rotation equal to the wished one, so the next LateUpdate has no turn left to
// ease and the view jumps.
void CameraFollow::SyncRotation() { oldRotation_ = OrbitRotation(angle_); }

// Changes the wish only; the view still eases there over the next frames unless SyncRotation
// follows.
void CameraFollow::ChangeAngle(Vector2 v) {
  OriginAngle = v;
  angle_ = v;
  ClearAutoRotationMemory();
}

// Takes effect only while there is no focal point. Awake makes one, so replacing it later is the
// job of CreateFocalPoint.
void CameraFollow::SetFocalPoint(Runtime::GameObject* go) {
  if (focalPoint_) return;
  if (!go) {
    Runtime::Debug::LogError("focal_point null");
    return;
  }
  focalPoint_ = go->transform();
}

// The component takes ownership of the object passed in: OnDestroy destroys the focal point's
// object whoever made it.
void CameraFollow::CreateFocalPoint(Runtime::GameObject* go) {
  if (!go) {
    focalPoint_ = Runtime::GameObject::Create(kFocalPointName)->transform();
  } else {
    // Passing the current focal object again must not destroy it, as it is about to be adopted.
    if (Transform* old = focalPoint_.Get(); old && old->gameObject() != go)
      Runtime::Object::Destroy(old->gameObject());
    focalPoint_ = go->transform();
  }
  MoveToTarget();
}

void CameraFollow::ClampRotationAndDistance() {
  if (isLookEditScene_) return;
  // std::clamp is undefined when its upper bound is below the lower one, hence the max around each
  // upper bound, here and in the other clamps of this kind.
  Distance = std::clamp(Distance, MinDistance, std::max(MinDistance, MaxDistance));
  angle_.x = std::clamp(angle_.x, MinPitchAngle, std::max(MinPitchAngle, MaxPitchAngle));
}

// The tween can outlive the component, so both callbacks hold a weak reference: once it is gone
// the getter gives 0 and the setter does nothing.
std::shared_ptr<Runtime::Tweening::Tweener> CameraFollow::DOFieldOfView(float endValue, float duration) {
  Runtime::Ref<CameraFollow> self(this);
  auto tween = Runtime::Tweening::Tweens::To(
      [self] { return self ? self->FieldOfView() : 0.0f; },
      [self](float v) {
        if (self) self->SetFieldOfView(v);
      },
      endValue, duration);
  if (tween) tween->SetEase(Runtime::Tweening::Ease::Linear);
  return tween;
}

// With sensitivity 5, y = 10 lowers the pitch by 5 degrees and x = 10 adds 5 degrees of yaw. Yaw
// has no limit here; LateUpdate limits it when the camera is not under free control.
void CameraFollow::Swipe(float x, float y) {
  if (!AllowRotation) return;
  if (AllowXRotation) {
    // At the lowest pitch a vertical swipe zooms instead, as long as there is more than 0.1 of
    // distance left that way: positive y moves in, negative y moves out. When that room is used
    // up, the swipe acts on the pitch again.
    if (angle_.x - MinPitchAngle <= 0.1f &&
        ((y > 0.0f && Distance - MinDistance > 0.1f) || (y < 0.0f && MaxDistance - Distance > 0.1f))) {
      Pinch(2.0f * y);
    } else {
      angle_.x = std::clamp(angle_.x + RotationSensitivity.x * y * -0.1f, MinPitchAngle,
                            std::max(MinPitchAngle, MaxPitchAngle));
    }
  }
  if (AllowYRotation) angle_.y += RotationSensitivity.y * x * 0.1f;
}

// Positive delta moves closer: 10 gives a step of -0.3, or -0.05 at the default SlowSpeed when
// within SlowDistance of the limit being approached.
void CameraFollow::Pinch(float delta) {
  if (!AllowZoom) return;
  float step = delta * -0.03f;
  if ((delta > 0.0f && Distance - MinDistance <= SlowDistance) ||
      (delta < 0.0f && BaseMaxDistance - Distance <= SlowDistance))
    step = SlowSpeed * delta;
  Distance += step;
  // Limited by BaseMaxDistance, not MaxDistance, so the wished distance survives while an obstacle
  // holds the camera nearer.
  if (!isLookEditScene_) Distance = std::clamp(Distance, MinDistance, std::max(MinDistance, BaseMaxDistance));
}

void CameraFollow::Awake() {
  defLayer_ = EditorSupport::LayerMask::Default();
  CreateFocalPoint(nullptr);
}

// Starts at the eased end state, with oldDistance_ and oldRotation_ equal to the wishes, so there
// is no glide in on the first frame.
void CameraFollow::Start() {
  oldDistance_ = Distance;
  angle_ = OriginAngle;
  const Runtime::Quaternion r = OrbitRotation(angle_);
  Transform* rig = transform();
  if (Transform* focal = focalPoint_.Get()) {
    rig->SetPosition(focal->position() - (r * Vector3(0, 0, 1)) * Distance);
    rig->LookAt(focal->position());
  }
  oldRotation_ = r;
  // A camera on the rig object itself is not recorded: its local position is the rig's, and
  // shifting it would disturb the placement.
  if (Runtime::Camera* camera = RigCamera(); camera && camera->transform() != rig) {
    cameraTransform_ = camera->transform();
    cameraLocalPosition_ = camera->transform()->localPosition();
  }
}

// Auto rotation works by feeding small horizontal swipes, so it also obeys AllowRotation and
// RotationSensitivity.
void CameraFollow::Update() {
  if (stopCameraUpdate_) return;
  Transform* target = target_.Get();
  if (!target) return;
  if (!autoRotation_) {
    ClearAutoRotationMemory();
    return;
  }
  if (!AllowYRotation) return;
  const Vector3 d = target->position() - transform()->position();
  const Vector3 f = target->forward();
  // side is the target's sideways offset from its own facing line, and facing is negative when it
  // looks towards the rig. With forward (0, 0, 1) and d = (3, 0, 10), side is 3 and facing 10, so
  // dir is -1 and the yaw falls by 25 degrees a second at default sensitivity. A side within 1
  // with facing not negative counts as being behind, which stops jitter.
  const float side = d.x * f.z - d.z * f.x;
  const float facing = d.x * f.x + d.y * f.y + d.z * f.z;
  if (!(std::abs(side) > 1.0f || facing < 0.0f)) return;
  const int dir = side < 0.0f ? 1 : -1;
  const float dt = Runtime::Time::deltaTime();
  // lastAngle_ holds the previous facing value, not degrees; a change above 5 counts as a real
  // move and skips the wait. While waiting, lastNor_ and lastAngle_ stay as they were, so the
  // timer keeps measuring against the old direction.
  if (!(lastNor_ == 0 || lastNor_ == dir || std::abs(lastAngle_ - facing) > 5.0f)) {
    // The direction flipped at nearly the same facing: wait before following it.
    lateCorrect_ += dt;
    if (lateCorrect_ < 1.5f) return;
  }
  lastNor_ = dir;
  lastAngle_ = facing;
  lateCorrect_ = 0.0f;
  Swipe(static_cast<float>(dir) * dt * 50.0f, 0.0f);
}

// Runs after Update, so the yaw added there is used in the same frame.
void CameraFollow::LateUpdate() {
  if (stopCameraUpdate_) return;
  Transform* target = target_.Get();
  Transform* focal = focalPoint_.Get();
  if (!target || !focal) return;
  const float dt = Runtime::Time::deltaTime();
  focal->SetPosition(target->position() + TargetOffset);
  // Keeps the wish around originBaseAngle_: with the defaults, pitch 15 to 45 and yaw -55 to 45.
  // isFreeCtrlCamera_ starts true, so this applies only after it is switched off.
  if (!isLookEditScene_ && !isFreeCtrlCamera_) {
    angle_.x = std::clamp(angle_.x, originBaseAngle_.x - MAX_ANGLE_X, originBaseAngle_.x + MAX_ANGLE_X);
    angle_.y = std::clamp(angle_.y, originBaseAngle_.y - maxAngleY_, originBaseAngle_.y + maxAngleY_);
  }
  // Covers a share of the remaining turn: at dt 0.02 and smoothing 20 that is 0.2. The clamp stops
  // a long frame from turning past the goal.
  oldRotation_ = Runtime::Slerp(oldRotation_, OrbitRotation(angle_), Clamp01(dt * RotationSmoothing * 0.5f));
  oldDistance_ += (Distance - oldDistance_) * dt * ZoomSmoothing * 0.5f;
  // MaxDistance may have been shortened by the obstacle test of the previous frame; this is where
  // that takes hold.
  const float used = std::clamp(oldDistance_, MinDistance, std::max(MinDistance, MaxDistance));
  const Vector3 forward = oldRotation_ * Vector3(0, 0, 1);
  Vector3 p = focal->position() - forward * used;
  Runtime::RaycastHit ground;
  const int groundMask = EditorSupport::LayerMask::Walkable() | EditorSupport::LayerMask::Water();
  // The ray falls from height 1000 to -1000. The rig stays at least 1.5 above the hit: ground at 4
  // lifts a rig at 3 to 5.5. LookAt comes after this, so a lifted rig still faces the focal point.
  if (Runtime::Physics::Raycast(Vector3(p.x, 1000.0f, p.z), Vector3(0, -1, 0), ground, 2000.0f, groundMask) &&
      p.y < ground.point.y + 1.5f)
    p.y = ground.point.y + 1.5f;
  Transform* rig = transform();
  rig->SetPosition(p);
  rig->LookAt(focal->position());
  // Comes last because it needs the final rig position.
  CheckSpringArm(target->position() + Vector3(0, 2, 0), rig->position(), raycastRadios, MaxDistance, raycastDistance);
  if (Runtime::AudioListener* listener = audioListener_.Get())
    listener->transform()->SetPosition(target->position());
}

// Eases back to the unobstructed pose. Once MaxDistance is within 0.1 of BaseMaxDistance it stops
// altogether, leaving the child camera and TargetOffset where they have got to.
void CameraFollow::Relax(float k) {
  if (std::abs(MaxDistance - BaseMaxDistance) <= 0.1f) return;
  MaxDistance += (BaseMaxDistance - MaxDistance) * k;
  if (Transform* camera = cameraTransform_.Get())
    camera->SetLocalPosition(camera->localPosition() + (Vector3(0, 0, -2) - camera->localPosition()) * k);
  TargetOffset += (Vector3(0, -1, 0) - TargetOffset) * Clamp01(Runtime::Time::deltaTime());
}

// Eases MaxDistance towards m and slides the child camera forward as m shrinks: with
// BaseMaxDistance 13 and m 6.5, s is 0.5 and the local z goal is -1 instead of -2.
void CameraFollow::PullIn(float m, float k) {
  m = std::min(m, BaseMaxDistance);
  const float s = BaseMaxDistance > 0.0f ? Clamp01(1.0f - m / BaseMaxDistance) : 0.0f;
  TargetOffset += (Vector3(0, -1.5f, 0) - TargetOffset) * Clamp01(Runtime::Time::deltaTime());
  MaxDistance += (m - MaxDistance) * k;
  if (Transform* camera = cameraTransform_.Get())
    camera->SetLocalPosition(camera->localPosition() +
                             (Vector3(0, 0, -2.0f + 2.0f * s) - camera->localPosition()) * k);
}

// Returns the distance wanted, while MaxDistance only moves a share k towards it: for a hit 6
// away, at dt 0.02 and lerpLevel_ 10, it goes from 13 to 11.6. The thin ray is tried only when the
// sphere finds nothing, and Relax runs only when both miss.
float CameraFollow::CheckSpringArm(const Vector3& start, const Vector3& cameraPosition, float radius, float length,
                                   float step) {
  float result = BaseMaxDistance;
  if (!isObstacleCheckOpen_) return result;
  const float k = Clamp01(lerpLevel_ * Runtime::Time::deltaTime());
  springArmRay_ = Runtime::Ray{start, Normalized(cameraPosition - start)};
  const float upper = std::max(MinDistance, BaseMaxDistance);
  if (Runtime::Physics::SphereCast(start, radius, springArmRay_.direction, springArmHit_, length, defLayer_)) {
    result = std::clamp(glm::length(start - springArmHit_.point), MinDistance, upper);
  } else if (Runtime::RaycastHit hit;
             Runtime::Physics::Raycast(start, springArmRay_.direction, hit, raycastDistance, defLayer_)) {
    const float d = glm::length(hit.point - start);
    if (d >= step) return result;
    result = std::clamp(d, MinDistance, upper);
  } else {
    Relax(k);
    return result;
  }
  PullIn(result, k);
  return result;
}

// All three shifted rays must hit; a single miss means not blocked, so a narrow object does not
// pull the camera in. The shifts are along world axes and do not turn with the direction.
bool CameraFollow::MutiRaycastTest(const Vector3& origin, const Vector3& direction, float length, bool) {
  for (const Vector3& o : kMutiRaycastDir) {
    Runtime::RaycastHit hit;
    if (!Runtime::Physics::Raycast(origin + o * obstacleFixOffset_, direction, hit, length,
                                   Runtime::Physics::kDefaultRaycastLayers))
      return false;
  }
  return true;
}

// flag drives the caller's choice between PullIn and Relax, and result is set on each path, even
// when false is returned.
bool CameraFollow::CheckObstacle(const Vector3& origin, const Vector3& goal, float& flag, float& result) {
  result = BaseMaxDistance;
  if (!focalPoint_) return false;
  const Vector3 forward = goal - origin;
  Runtime::RaycastHit hit;
  const bool blocked = Runtime::Physics::Raycast(origin, forward, hit, raycastDistance, defLayer_) &&
                       (!isUseMutiRaycast_ || MutiRaycastTest(origin, forward, raycastDistance, false));
  if (!blocked) {
    flag = 0.0f;
    return false;
  }
  result = MaxDistance;
  const Runtime::GameObject* hitObject = hit.collider ? hit.collider->gameObject() : nullptr;
  // A clickable object does not count as a new obstacle: flag keeps its earlier value and result
  // stays at the current MaxDistance.
  if (hitObject && hitObject->GetComponent<Clickable>()) return true;
  const Vector3 back = origin - goal;
  Runtime::RaycastHit reverse;
  const bool reverseBlocked = Runtime::Physics::Raycast(goal, back, reverse, raycastDistance, defLayer_) &&
                              (!isUseMutiRaycast_ || MutiRaycastTest(goal, back, raycastDistance, false));
  if (!reverseBlocked) {
    flag = 0.0f;
    return false;
  }
  flag = 1.0f;
  // The ray from the goal finds the surface nearest to it, and the camera stays 2 short of that: a
  // hit 8 away gives 6.
  result = std::clamp(glm::length(reverse.point - goal) - 2.0f, MinDistance, std::max(MinDistance, BaseMaxDistance));
  return true;
}

// An alternative to CheckSpringArm that LateUpdate does not call. Both ease MaxDistance and
// TargetOffset, so running both in one frame applies two steps.
void CameraFollow::UpdateObstacleFix() {
  if (!isObstacleCheckOpen_) return;
  Transform* focal = focalPoint_.Get();
  if (!focal) return;
  const Vector3 t = focal->position() + Vector3(0, -0.5f, 0);
  const Vector3 d = Normalized(transform()->position() - t);
  // Starting at BaseMaxDistance keeps the side probes out of the minimum below when
  // isUltraWideAngle_ is off.
  float a = BaseMaxDistance, b = BaseMaxDistance, c = BaseMaxDistance;
  CheckObstacle(t + d * BaseMaxDistance, t, checkTimeStamp, a);
  if (isUltraWideAngle_) {
    const Vector3 left = Runtime::AngleAxis(30.0f, Vector3(0, 1, 0)) * d;
    const Vector3 right = Runtime::AngleAxis(-30.0f, Vector3(0, 1, 0)) * d;
    CheckObstacle(t + left * BaseMaxDistance, t, checkTimeStamp, b);
    CheckObstacle(t + right * BaseMaxDistance, t, checkTimeStamp, c);
  }
  const float k = Clamp01(lerpLevel_ * Runtime::Time::deltaTime());
  if (checkTimeStamp <= 0.0f) Relax(k);
  else PullIn(std::min({a, b, c, BaseMaxDistance}), k);
}

// Undoes the obstacle shift of the child camera. The second branch finds the camera when Start has
// recorded none, and skips one on the rig itself, since moving that would move the rig.
void CameraFollow::OnDisable() {
  if (Transform* camera = cameraTransform_.Get()) camera->SetLocalPosition(freeCameraLocalPosition_);
  else if (Runtime::Camera* c = RigCamera(); c && c->transform() != transform())
    c->transform()->SetLocalPosition(freeCameraLocalPosition_);
  autoRotation_ = false;
}

void CameraFollow::OnDestroy() {
  if (Transform* focal = focalPoint_.Get()) Runtime::Object::Destroy(focal->gameObject());
  focalPoint_ = nullptr;
}

// The lambda captures nothing and looks the component up on each call, so the hook cannot hold on
// to a destroyed camera. A camera with no follow component is left alone.
void InstallFollowCameraHook() {
  GameUtil::hooks().resetFollowCamera = [](Runtime::Camera& mainCamera) {
    if (CameraFollow* follow = CameraFollow::OfCamera(mainCamera)) follow->SetFieldOfView(0.0f);
  };
}
