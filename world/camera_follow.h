// The orbit camera that follows the main role: a component on a camera rig
// that places and turns the rig around a focal point near the followed
// object, eases rotation and distance, keeps the rig above the walkable
// ground, turns behind the followed object when auto rotation is on and,
// with the obstacle check open, pulls the child camera in when something
// stands between it and the target. Angles in degrees, (pitch, yaw).
// Every object it refers to is held weakly: a frame step with any of them
// gone does nothing. Main thread only.
#pragma once

#include <memory>

#include "runtime/anim/tween.h"
#include "runtime/render/camera.h"
#include "runtime/math.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {
class AudioListener;
class Camera;
class GameObject;
class Transform;
}  // namespace Runtime

class CameraFollow final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CameraFollow, Runtime::MonoBehaviour)
 public:
  using Vector2 = Runtime::Vector2;
  using Vector3 = Runtime::Vector3;
  using Quaternion = Runtime::Quaternion;

  static constexpr float MAX_ANGLE_X = 15.0f;
  static constexpr float MIN_ANGLE_X = 35.1f;
  static constexpr const char* kFocalPointName = "CamerafocalPoint";

  CameraFollow() = default;
  CameraFollow(const CameraFollow& other);

  // The object's follow camera, added when it has none; null for null.
  static CameraFollow* Bind(Runtime::GameObject* go);
  // The follow camera on the camera's object or on one of its parents.
  static CameraFollow* OfCamera(const Runtime::Camera& camera);

  // Settings, in declaration order (defaults as the rig ships).
  Vector3 TargetOffset{0.0f};
  float SmoothOffsetSpeed = 5.0f;
  bool AllowRotation = true;
  bool IsChangeAngle = false;
  bool AllowXRotation = true;
  bool AllowYRotation = true;
  Vector2 OriginAngle{30.0f, -5.0f};
  Vector2 RotationSensitivity{5.0f, 5.0f};
  float MinPitchAngle = 15.0f;
  float MaxPitchAngle = 55.0f;
  float MinYawAngle = -10.0f;
  float MaxYawAngle = 10.0f;
  float RotationSmoothing = 20.0f;
  bool AutoSmoothing = true;
  bool AllowZoom = true;
  float Distance = 13.0f;
  float MaxDistance = 13.0f;
  float BaseMaxDistance = 13.0f;
  float MinDistance = 1.0f;
  float SlowDistance = 0.5f;
  float SlowSpeed = -0.005f;
  float ZoomSmoothing = 10.0f;
  float autoRotationCD = 2.0f;
  float autoRotationSpeedX = 30.0f;
  float autoRotationSpeedY = 30.0f;
  float bestRotationX = 105.0f;
  float checkTimeStamp = 0.0f;
  float raycastDistance = 2.0f;
  float raycastRadios = 2.0f;

  // --- properties ---
  Runtime::Transform* Target() const;
  void SetTarget(Runtime::Transform* target);
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float value);
  bool AutoRotation() const { return autoRotation_; }
  void SetAutoRotation(bool on);
  float MaxAngleY() const { return maxAngleY_; }
  void SetMaxAngleY(float value);
  bool isFreeCtrlCamera() const { return isFreeCtrlCamera_; }
  void SetIsFreeCtrlCamera(bool free) { isFreeCtrlCamera_ = free; }
  Runtime::AudioListener* AudioListener() const;
  void SetAudioListener(Runtime::AudioListener* listener);
  bool StopCameraUpdate() const { return stopCameraUpdate_; }
  void SetStopCameraUpdate(bool stop) { stopCameraUpdate_ = stop; }

  // --- operations ---
  void Swipe(float x, float y);
  void Pinch(float delta);
  void MoveToTarget();
  void SyncImmediate();
  void SyncRotation();
  void ChangeAngle(Vector2 v);
  void SetFocalPoint(Runtime::GameObject* go);
  void CreateFocalPoint(Runtime::GameObject* go);
  void ClampRotationAndDistance();
  // Drives FieldOfView to endValue over duration seconds (linear), each
  // step through the property.
  std::shared_ptr<Runtime::Tweening::Tweener> DOFieldOfView(float endValue, float duration);
  void SetIsFlyState(bool) {}
  void SyncFieldOfView();
  void UpdateObstacleFix();

  // --- state, for the driver and the tests ---
  Vector2 angle() const { return angle_; }
  void SetAngle(Vector2 a) { angle_ = a; }
  Vector2 OriginBaseAngle() const { return originBaseAngle_; }
  Runtime::Transform* focalPoint() const;
  Runtime::Transform* cameraTransform() const;
  float oldDistance() const { return oldDistance_; }
  Quaternion oldRotation() const { return oldRotation_; }
  float lateCorrect() const { return lateCorrect_; }
  int lastNor() const { return lastNor_; }
  float autoRotationTime() const { return autoRotationTime_; }
  const Runtime::RaycastHit& springArmHit() const { return springArmHit_; }
  // The switches the rig's author sets in the editor.
  bool IsObstacleCheckOpen() const { return isObstacleCheckOpen_; }
  void SetObstacleCheckOpen(bool open) { isObstacleCheckOpen_ = open; }
  void SetUseMutiRaycast(bool on) { isUseMutiRaycast_ = on; }
  void SetUltraWideAngle(bool on) { isUltraWideAngle_ = on; }
  void SetLookEditScene(bool on) { isLookEditScene_ = on; }

  // Result distance of the spring arm.
  float CheckSpringArm(const Vector3& start, const Vector3& cameraPosition, float radius, float length, float step);

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ClearAutoRotationMemory();
  void Relax(float k);
  void PullIn(float m, float k);
  bool CheckObstacle(const Vector3& origin, const Vector3& goal, float& flag, float& result);
  bool MutiRaycastTest(const Vector3& origin, const Vector3& direction, float length, bool drawLines);
  // The camera component under the rig, or null.
  Runtime::Camera* RigCamera() const;

  float fieldOfView_ = 40.0f;
  bool isFreeCtrlCamera_ = true;
  int defLayer_ = 1;
  Runtime::Ref<Runtime::AudioListener> audioListener_;
  Vector2 originBaseAngle_{30.0f, -5.0f};
  float maxAngleY_ = 50.0f;
  bool autoRotation_ = false;
  float autoRotationTime_ = 0.0f;
  Runtime::Ref<Runtime::Transform> target_;
  Runtime::Ref<Runtime::Transform> cameraTransform_;
  Runtime::Ref<Runtime::Transform> focalPoint_;
  float oldDistance_ = 0.0f;
  Quaternion oldRotation_{1, 0, 0, 0};
  Vector2 angle_{0.0f};
  Vector3 cameraLocalPosition_{0.0f};
  Vector3 freeCameraLocalPosition_{0.0f, 0.0f, -3.0f};
  int lastNor_ = 0;
  float lastAngle_ = 0.0f;
  float lateCorrect_ = 0.0f;
  bool stopCameraUpdate_ = false;
  Runtime::RaycastHit springArmHit_;
  Runtime::Ray springArmRay_;
  bool isObstacleCheckOpen_ = false;
  bool isUseMutiRaycast_ = false;
  bool isUltraWideAngle_ = false;
  float lerpLevel_ = 10.0f;
  float obstacleFixOffset_ = 1.0f;
  bool isLookEditScene_ = false;
  static constexpr Vector3 kMutiRaycastDir[3] = {{-0.71f, 0.71f, 0.0f}, {-0.71f, -0.71f, 0.0f}, {1.0f, 0.0f, 0.0f}};
};

// GameUtil's camera reset reaches the follow camera through its hook.
void InstallFollowCameraHook();
