// The pipeline's camera registry: the frame's cameras, the main and UI
// camera picked by tag, the current camera and its render size (the main
// camera scaled by mainCameraScale), which sizes every off-screen target.
// Main thread only.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "render/pipeline/pipeline_context.h"
#include "runtime/render/camera.h"

namespace Qel::Rendering::SRP {

// A caller's native block of four-float vectors (the job system's kind of
// array): written in place, as many entries as it holds.
struct NativeFloat4Array {
  std::span<Runtime::Vector4> items;
};

// How often CameraUtility computed each value since its last reset (tests
// check the caching above it).
struct CameraComputations {
  int planes = 0, corners = 0, bounds = 0, gpuVp = 0, cpuVp = 0;
};

// The camera maths the pipeline asks for, computed afresh on every call
// into caller arrays or class-wide scratch. Planes are (normal, distance)
// with inward normals, in the order left, right, bottom, top, near, far.
class CameraUtility {
 public:
  // An array of any length but 6 (or none) is refused with an error line and left as it is.
  static void GetFrustumPlanes(const Runtime::Camera* camera, std::span<Runtime::Vector4> frustumPlanes);
  // No length check: as many planes as the array holds (at most six).
  static void GetFrustumPlanes(const Runtime::Camera* camera, NativeFloat4Array frustumPlanes);
  // The view's corners for the full viewport in the camera transform's local
  // space: near plane in 0-3, far plane in 4-7, each four bottom-left,
  // top-left, top-right, bottom-right. Any length but 8 is refused with an error line.
  static void GetFrustumCorners(const Runtime::Camera* camera, std::span<Runtime::Vector3> frustumCorners);
  // The box around those corners.
  static void GetFrustumBounds(const Runtime::Camera* camera, Runtime::Vector3& minPos, Runtime::Vector3& maxPos);
  // GPU projection (to the screen, not a texture) times world-to-camera.
  static Runtime::Matrix4x4 GetGpuVpMatrix(const Runtime::Camera* camera);
  // Projection times world-to-camera.
  static Runtime::Matrix4x4 GetCpuVpMatrix(const Runtime::Camera* camera);

  static const CameraComputations& computations() { return s_computations; }
  static void ResetComputations() { s_computations = {}; }

 private:
  static inline std::array<Runtime::Plane, 6> planes{};
  static inline std::array<Runtime::Vector3, 8> frustumCorners{};
  static inline CameraComputations s_computations;
};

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

  // --- Values cached for the current camera ---
  // Each is computed with CameraUtility on the first ask after a camera
  // start and marked in the context's calcedFlag; later asks for the same
  // camera cost nothing. The context's camera is the one computed for.
  static const std::array<Runtime::Vector4, 6>& GetFrustumPlanes(PipelineContext& context);
  // The cached planes converted on every call.
  static std::array<Runtime::Vector4, 6> GetFrustumFloatPlanes(PipelineContext& context);
  // Copies the cached planes into the caller's array, as many as it holds (at most six).
  static void GetFrustumPlanes(PipelineContext& context, NativeFloat4Array nativeArray);
  static const std::array<Runtime::Vector3, 8>& GetFrustumCorners(PipelineContext& context);
  static void GetFrustumBounds(PipelineContext& context, Runtime::Vector3& minPos, Runtime::Vector3& maxPos);
  static const Runtime::Matrix4x4& GetGpuVpMatrix(PipelineContext& context);
  static const Runtime::Matrix4x4& GetCpuVpMatrix(PipelineContext& context);
  // --- end of cached values ---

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
  // Caches of the current camera, valid under the context's calcedFlag.
  static inline std::array<Runtime::Vector4, 6> frustumPlanes{};
  static inline std::array<Runtime::Vector3, 8> frustumCorners{};
  static inline Runtime::Vector3 frustumBoundsMinPos{0.0f}, frustumBoundsMaxPos{0.0f};
  static inline Runtime::Matrix4x4 vpMatrixGpu{1.0f}, vpMatrixCpu{1.0f};
};

}  // namespace Qel::Rendering::SRP
