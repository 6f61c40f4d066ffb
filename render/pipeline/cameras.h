// The pipeline's camera registry: the frame's cameras, the main and UI
// camera picked by tag, the current camera and its render size (the main
// camera scaled by mainCameraScale), which sizes every off-screen target.
// Main thread only.
#pragma once

#include <span>
#include <vector>

#include "render/pipeline/pipeline_context.h"
#include "runtime/camera.h"

namespace Qel::Rendering::SRP {

class Cameras {
 public:
  static constexpr int kDefaultWidth = 1334;
  static constexpr int kDefaultHeight = 768;

  // The frame's main camera while it exists, else the engine's.
  static Runtime::Camera* mainCamera();
  // The frame's UI camera while it exists, else the first enabled one tagged "UICamera".
  static Runtime::Camera* uiCamera();
  static Runtime::Camera* sceneCamera();
  static Runtime::Camera* currentCamera() { return s_currentCamera.Get(); }

  static int cameraWidth() { return s_cameraWidth; }
  static int cameraHeight() { return s_cameraHeight; }
  static int mainCameraWidth() { return s_mainCameraWidth; }
  static int mainCamerHeight() { return s_mainCameraHeight; }
  static int uiCameraWidth() { return s_uiCameraWidth; }
  static int uiCamerHeight() { return s_uiCameraHeight; }
  static float mainCameraScale() { return s_mainCameraScale; }
  static void SetMainCameraScale(float scale) { s_mainCameraScale = scale; }

  static Runtime::Vector3 cameraPosition() { return s_cameraPosition; }
  static Runtime::Vector3 cameraCullingPosition() { return s_isOverride ? s_cameraCullingPosition : s_cameraPosition; }
  static Runtime::Vector3 GetCameraCullingPosition(const Runtime::Camera* camera);
  static void SetCameraCullingPosition(const Runtime::Vector3& position, bool isOverride);

  static std::span<Runtime::Camera* const> activeCameras() { return s_activeCameras; }
  static int activeCameraCount() { return static_cast<int>(s_activeCameras.size()); }

  // From the camera object's tag text; SceneCamera and PreviewCamera are never produced.
  static CameraTag GetCameraTag(const Runtime::Camera* camera);
  // The first enabled camera with the tag, else null.
  static Runtime::Camera* GetCameraInTag(CameraTag tag);

  // Frame start: forgets the main, UI and current camera and the current
  // size, then picks the main and UI camera from the list (last one wins).
  static void SetCameras(std::span<Runtime::Camera* const> cameras);
  // Camera start: the current camera, its render size and position.
  static void SetCurrentCamera(const PipelineContext& context);
  static void CalcCameraSize(const PipelineContext& context);

  // Back to the start-up values (tests, and the render host's restart).
  static void Reset();

 private:
  static inline Runtime::Ref<Runtime::Camera> s_mainCamera, s_uiCamera, s_sceneCamera, s_currentCamera;
  static inline int s_cameraWidth = kDefaultWidth, s_cameraHeight = kDefaultHeight;
  static inline int s_mainCameraWidth = kDefaultWidth, s_mainCameraHeight = kDefaultHeight;
  static inline int s_uiCameraWidth = kDefaultWidth, s_uiCameraHeight = kDefaultHeight;
  static inline float s_mainCameraScale = 1.0f;
  static inline Runtime::Vector3 s_cameraPosition{0.0f};
  static inline bool s_isOverride = false;
  static inline Runtime::Vector3 s_cameraCullingPosition{0.0f};
  static inline std::vector<Runtime::Camera*> s_activeCameras;
};

}  // namespace Qel::Rendering::SRP
