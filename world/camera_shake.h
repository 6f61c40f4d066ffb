// Camera shake: a decaying oscillation of position and rotation written into
// the shaken cameras' view matrices, and a screen rectangle that GUI drawing
// can be grouped into so that it shakes along. Several shakes may run on one
// camera at once; the camera shows the average of their records. Every shake
// is a frame-stepped routine of the component. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/math.h"
#include "runtime/scene/object.h"
#include "runtime/render/camera.h"
#include "runtime/routine.h"
#include "runtime/scene/component.h"

class CameraShake final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(CameraShake, Runtime::MonoBehaviour)
 public:
  static constexpr float kMinShakeValue = 0.001f;
  static constexpr float kMinRotationValue = 0.001f;
  // The longest shake, in seconds, before it is rounded to milliseconds.
  static constexpr double kMaxShakeTime = 1e6;

  // One running shake of a camera.
  struct ShakeState {
    ShakeState(Runtime::Vector3 position, Runtime::Quaternion rotation, Runtime::Vector2 guiPosition)
        : startPosition(position), startRotation(rotation), guiStartPosition(guiPosition),
          shakePosition(position), shakeRotation(rotation), guiShakePosition(guiPosition) {}
    Runtime::Vector3 startPosition;
    Runtime::Quaternion startRotation;
    Runtime::Vector2 guiStartPosition;
    Runtime::Vector3 shakePosition;
    Runtime::Quaternion shakeRotation;
    Runtime::Vector2 guiShakePosition;
    std::uint64_t id = 0;  // the routine that owns it
  };

  // The settings one shake runs with.
  struct Settings {
    int numberOfShakes = 2;
    Runtime::Vector3 shakeAmount{1, 1, 1};
    Runtime::Vector3 rotationAmount{1, 1, 1};
    float distance = 0.1f;
    float speed = 50.0f;
    float decay = 0.2f;
    float guiShakeModifier = 1.0f;
    bool multiplyByTimeScale = true;
  };

  // The period fit: the shake's length T (whole milliseconds, at least
  // 0.1 s) and the speed that makes numberOfShakes periods fill it.
  struct PeriodFit {
    double time;
    double speed;
  };
  static PeriodFit FitPeriod(int numberOfShakes, double speed);

  // Average of rotations kept on one hemisphere; the first one when they
  // cancel out.
  static Runtime::Quaternion AverageRotation(const std::vector<ShakeState>& records);

  CameraShake() = default;
  CameraShake(const CameraShake& other);
  ~CameraShake() override;

  static CameraShake* instance() { return instance_; }
  static void SetInstance(CameraShake* shake) { instance_ = shake; }

  // Class-wide forms, acting on the instance. Shake() with no instance logs
  // an error; the other forms then do nothing.
  static void Shake();
  static void Shake(std::function<void()> callback);
  static void Shake(const Settings& settings, std::function<void()> callback = nullptr);
  static void CancelShake();
  static void CancelShake(float time);
  static bool isShaking() { return instance_ && instance_->IsShaking(); }
  static bool isCancelling() { return instance_ && instance_->IsCancelling(); }

  void DoShake() { DoShake(settings(), nullptr); }
  void DoShake(std::function<void()> callback) { DoShake(settings(), std::move(callback)); }
  // Settings that are not finite are refused with an error.
  void DoShake(const Settings& settings, std::function<void()> callback);
  void DoCancelShake();
  void DoCancelShake(float time);
  bool IsShaking() const { return shaking_; }
  bool IsCancelling() const { return cancelling_; }

  // GUI drawn between these shakes with the rectangle.
  void BeginShakeGUI();
  void EndShakeGUI();
  void BeginShakeGUILayout();
  void EndShakeGUILayout();

  // Events; the add operations answer a handle for the remove.
  using CameraShakeHandler = std::function<void(Runtime::Camera*, Runtime::Vector3, Runtime::Quaternion)>;
  int AddCameraShakeStarted(std::function<void()> handler);
  void RemoveCameraShakeStarted(int handle);
  int AddAllCameraShakesCompleted(std::function<void()> handler);
  void RemoveAllCameraShakesCompleted(int handle);
  int AddCameraShake(CameraShakeHandler handler);
  void RemoveCameraShake(int handle);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  // The stored settings as one shake takes them.
  Settings settings() const;

  std::vector<Runtime::Ref<Runtime::Camera>> cameras;
  int numberOfShakes = 2;
  Runtime::Vector3 shakeAmount{1, 1, 1};
  Runtime::Vector3 rotationAmount{1, 1, 1};
  float distance = 0.1f;
  float speed = 50.0f;
  float decay = 0.2f;
  float guiShakeModifier = 1.0f;
  bool multiplyByTimeScale = true;

  Runtime::Rect shakeRect;

  // Read by tests and the run's summary.
  int shakeCount(const Runtime::Camera* camera) const;
  const std::vector<ShakeState>* states(const Runtime::Camera* camera) const;
  int shakesDone() const { return shakesDone_; }

  // Screen pixels per world unit a short way in front of the camera.
  static float PixelWidth(const Runtime::Camera& camera);

 private:
  struct CameraEntry {
    Runtime::Ref<Runtime::Camera> camera;
    std::vector<ShakeState> records;
    int count = 0;
    bool hasCount = false;
  };
  template <class H>
  struct Event {
    std::vector<std::pair<int, H>> handlers;
    int next = 0;
  };

  CameraEntry* Entry(const Runtime::Camera* camera);
  CameraEntry& EnsureEntry(Runtime::Camera* camera);
  Runtime::Routine ShakeRoutine(Runtime::Camera* camera, Runtime::Vector3 point, Settings settings,
                                std::function<void()> callback, std::uint64_t id);
  Runtime::Routine CancelRoutine(float time);
  void ResetCamera(Runtime::Camera* camera);
  void RefreshRect();
  bool AnyShaking() const;
  void RaiseStarted();
  void RaiseCompleted();
  void RaiseShake(Runtime::Camera* camera, Runtime::Vector3 position, Runtime::Quaternion rotation);

  static inline CameraShake* instance_ = nullptr;
  bool shaking_ = false;
  bool cancelling_ = false;
  std::vector<CameraEntry> entries_;
  std::vector<Runtime::Vector3> offsetCache_;
  std::vector<Runtime::Quaternion> rotationCache_;
  Event<std::function<void()>> started_;
  Event<std::function<void()>> completed_;
  Event<CameraShakeHandler> shake_;
  std::uint64_t nextId_ = 0;
  int shakesDone_ = 0;
};
