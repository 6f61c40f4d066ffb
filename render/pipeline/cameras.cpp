/*
 * Computes frustum planes, corners, bounds and view-projection matrices for a camera, and keeps
 * the static state that says which cameras a frame uses and how large the current one renders. The
 * CameraUtility half recomputes on each accepted call and counts it; the Cameras half stores those
 * results and asks again only when the context's calcedFlag lacks the matching bit. SetCameras
 * opens a frame, then SetCurrentCamera runs per camera before its size or position is read. The
 * stored results are one set of statics shared by all contexts, so they belong to the camera that
 * was computed last.
 */
#include "render/pipeline/cameras.h"

#include <algorithm>

#include "runtime/render/geometry_utility.h"
#include "runtime/render/gl.h"
#include "runtime/log.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP {

using Runtime::Camera;
using Runtime::Matrix4x4;
using Runtime::Vector3;
using Runtime::Vector4;

// --- CameraUtility ---

namespace {

// The engine's planes of the camera as (normal, distance); no camera gives
// the empty planes the engine gives.
void ComputePlanes(const Camera* camera, std::span<Runtime::Plane, 6> planes) {
  if (!camera) {
    std::fill(planes.begin(), planes.end(), Runtime::Plane{});
    return;
  }
  // The product in double: the far plane is the difference of two nearly
  // equal rows, and a float product loses precision there in proportion to
  // far / near (1.5e-5 relative at 0.3 .. 1000).
  const glm::dmat4 worldToProjection =
      glm::dmat4(camera->projectionMatrix()) * glm::dmat4(camera->worldToCameraMatrix());
  Runtime::GeometryUtility::CalculateFrustumPlanes(worldToProjection, planes);
}

}  // namespace

void CameraUtility::GetFrustumPlanes(const Camera* camera, std::span<Vector4> frustumPlanes) {
  // The length is checked here because the overload it forwards to shortens silently: a span of 4
  // is refused and left as it was, while a NativeFloat4Array of 4 receives the first four planes.
  if (frustumPlanes.size() != 6) {
    Runtime::Debug::LogError("[CameraUtility] GetFrustumPlanes, frustumPlanes参数不对，长度必须为6");
    return;
  }
  GetFrustumPlanes(camera, NativeFloat4Array{frustumPlanes});
}

void CameraUtility::GetFrustumPlanes(const Camera* camera, NativeFloat4Array frustumPlanes) {
  ++s_computations.planes;
  ComputePlanes(camera, planes);
  // All six planes are computed into the class scratch first, then cut to fit: 4 items get four
  // planes, 8 items get six and keep their last two, and an empty array gets nothing though the
  // computation is still counted.
  const std::size_t n = std::min(frustumPlanes.items.size(), planes.size());
  for (std::size_t i = 0; i < n; ++i) frustumPlanes.items[i] = Vector4(planes[i].normal, planes[i].distance);
}

void CameraUtility::GetFrustumCorners(const Camera* camera, std::span<Vector3> corners) {
  if (corners.size() != 8) {
    Runtime::Debug::LogError("[CameraUtility] GetFrustumCorners, frustumCorners参数不对，长度必须为8");
    return;
  }
  // Counted after the length check, so a refused call leaves the counter alone, while a null
  // camera still counts.
  ++s_computations.corners;
  if (!camera) {
    std::fill(corners.begin(), corners.end(), Vector3{0.0f});
    return;
  }
  // Straight into the two halves of the caller's array.
  const Runtime::Rect full{0, 0, 1, 1};
  camera->CalculateFrustumCorners(full, camera->nearClipPlane(), Runtime::MonoOrStereoscopicEye::Mono,
                                  std::span<Vector3, 4>(corners.data(), 4));
  camera->CalculateFrustumCorners(full, camera->farClipPlane(), Runtime::MonoOrStereoscopicEye::Mono,
                                  std::span<Vector3, 4>(corners.data() + 4, 4));
}

// Goes through GetFrustumCorners and the class scratch, so one call raises both the corners and
// the bounds counters. A null camera yields eight zero corners and hence a box collapsed at the
// origin.
void CameraUtility::GetFrustumBounds(const Camera* camera, Vector3& minPos, Vector3& maxPos) {
  GetFrustumCorners(camera, frustumCorners);
  ++s_computations.bounds;
  // Seeded from a real corner, not from zero, which would pull the origin into the box: corners
  // spanning x 2 to 5 would come out as 0 to 5.
  minPos = maxPos = frustumCorners[0];
  for (std::size_t i = 1; i < frustumCorners.size(); ++i) {
    minPos = glm::min(minPos, frustumCorners[i]);
    maxPos = glm::max(maxPos, frustumCorners[i]);
  }
}

Matrix4x4 CameraUtility::GetGpuVpMatrix(const Camera* camera) {
  ++s_computations.gpuVp;
  if (!camera) return Matrix4x4(1.0f);
  // The world-to-camera matrix stands on the right so that it applies to a column vector first. A
  // null camera has already returned the identity.
  return Runtime::GL::GetGPUProjectionMatrix(camera->projectionMatrix(), false) * camera->worldToCameraMatrix();
}

Matrix4x4 CameraUtility::GetCpuVpMatrix(const Camera* camera) {
  ++s_computations.cpuVp;
  if (!camera) return Matrix4x4(1.0f);
  return camera->projectionMatrix() * camera->worldToCameraMatrix();
}

// --- Cameras ---

Camera* Cameras::mainCamera() {
  return s_mainCamera ? s_mainCamera.Get() : Camera::main();
}

Camera* Cameras::uiCamera() {
  return s_uiCamera ? s_uiCamera.Get() : GetCameraInTag(CameraTag::UICamera);
}

Camera* Cameras::sceneCamera() {
  return s_sceneCamera ? s_sceneCamera.Get() : GetCameraInTag(CameraTag::SceneCamera);
}

Runtime::Vector3 Cameras::GetCameraCullingPosition(const Camera* camera) {
  // The override wins whatever camera is passed, even null. Without it the transform is read live,
  // unlike cameraCullingPosition(), which returns the position stored by SetCurrentCamera.
  if (s_isOverride) return s_cameraCullingPosition;
  return camera ? camera->transform()->position() : Runtime::Vector3{0.0f};
}

// With isOverride false the position is stored but has no effect, since both getters test the flag
// first.
void Cameras::SetCameraCullingPosition(const Runtime::Vector3& position, bool isOverride) {
  s_cameraCullingPosition = position;
  s_isOverride = isOverride;
}

CameraTag Cameras::GetCameraTag(const Camera* camera) {
  return SrpEngine::CameraTagOf(camera);
}

Camera* Cameras::GetCameraInTag(CameraTag tag) {
  for (Camera* camera : Camera::allCameras())
    if (camera->isActiveAndEnabled() && GetCameraTag(camera) == tag) return camera;
  return nullptr;
}

void Cameras::SetCameras(std::span<Camera* const> cameras) {
  s_mainCamera.Reset();
  s_uiCamera.Reset();
  s_currentCamera.Reset();
  s_cameraWidth = kDefaultWidth;
  s_cameraHeight = kDefaultHeight;
  // The list holds plain pointers, unlike the Ref picks below, so it must not be used after one of
  // its cameras is destroyed.
  s_activeCameras.assign(cameras.begin(), cameras.end());
  for (Camera* camera : cameras) {
    switch (GetCameraTag(camera)) {
      case CameraTag::UICamera: s_uiCamera = camera; break;
      case CameraTag::MainCamera: s_mainCamera = camera; break;
      case CameraTag::SceneCamera: s_sceneCamera = camera; break;
      default: break;
    }
  }
}

// The scale applies to the main camera only: 1334 x 768 at 0.75 gives 1000.5 x 576, stored as 1000
// x 576. Without a camera the previous size stays.
void Cameras::CalcCameraSize(const PipelineContext& context) {
  const Camera* camera = context.camera.Get();
  if (!camera) return;
  if (context.isMainCamera) {
    // Single precision, truncated toward zero, as the engine computes it.
    s_cameraWidth = static_cast<int>(static_cast<float>(camera->pixelWidth()) * s_mainCameraScale);
    s_cameraHeight = static_cast<int>(static_cast<float>(camera->pixelHeight()) * s_mainCameraScale);
  } else {
    s_cameraWidth = camera->pixelWidth();
    s_cameraHeight = camera->pixelHeight();
  }
}

void Cameras::SetCurrentCamera(const PipelineContext& context) {
  s_currentCamera = context.camera;
  // Must run before the branches below, which copy the size it sets into the main or UI pair. A
  // context flagged as both updates only the main pair.
  CalcCameraSize(context);
  if (Camera* camera = context.camera.Get()) s_cameraPosition = camera->transform()->position();
  if (context.isMainCamera) {
    s_mainCameraWidth = s_cameraWidth;
    s_mainCameraHeight = s_cameraHeight;
  } else if (context.isUIcamera) {
    s_uiCameraWidth = s_cameraWidth;
    s_uiCameraHeight = s_cameraHeight;
  }
}

// The cached planes, corners, bounds and matrices are not cleared here; whether they are reused
// depends on the context's calcedFlag.
void Cameras::Reset() {
  s_mainCamera.Reset();
  s_uiCamera.Reset();
  s_sceneCamera.Reset();
  s_currentCamera.Reset();
  s_cameraWidth = s_mainCameraWidth = s_uiCameraWidth = kDefaultWidth;
  s_cameraHeight = s_mainCameraHeight = s_uiCameraHeight = kDefaultHeight;
  s_mainCameraScale = 1.0f;
  s_cameraPosition = s_cameraCullingPosition = Runtime::Vector3{0.0f};
  s_isOverride = false;
  s_activeCameras.clear();
}

// --- Values cached for the current camera ---

namespace {

// True when the value still has to be computed for this camera; marks it computed.
bool Claim(PipelineContext& context, std::int32_t bit) {
  // The bit is set before the value exists, so a caller that gets true must compute at once. Until
  // the bit is cleared, later asks return whatever the static holds.
  if (context.calcedFlag & bit) return false;
  context.calcedFlag |= bit;
  return true;
}

}  // namespace

// The reference points at the shared static, which the next camera's computation overwrites. Use
// GetFrustumFloatPlanes, which returns a copy, to keep the planes longer.
const std::array<Vector4, 6>& Cameras::GetFrustumPlanes(PipelineContext& context) {
  if (Claim(context, CameraCalcedFlag::FrustumPlanes)) CameraUtility::GetFrustumPlanes(context.camera.Get(), frustumPlanes);
  return frustumPlanes;
}

std::array<Vector4, 6> Cameras::GetFrustumFloatPlanes(PipelineContext& context) {
  return GetFrustumPlanes(context);
}

void Cameras::GetFrustumPlanes(PipelineContext& context, NativeFloat4Array nativeArray) {
  const std::array<Vector4, 6>& planes = GetFrustumPlanes(context);
  const std::size_t n = std::min(nativeArray.items.size(), planes.size());
  std::copy_n(planes.begin(), n, nativeArray.items.begin());
}

const std::array<Vector3, 8>& Cameras::GetFrustumCorners(PipelineContext& context) {
  if (Claim(context, CameraCalcedFlag::FrustumCorners))
    CameraUtility::GetFrustumCorners(context.camera.Get(), frustumCorners);
  return frustumCorners;
}

void Cameras::GetFrustumBounds(PipelineContext& context, Vector3& minPos, Vector3& maxPos) {
  // The bounds do not reuse the corners cached here: CameraUtility recomputes them in its own
  // scratch and the FrustumCorners bit stays as it was. Asking for both corners and bounds
  // therefore computes the corners twice.
  if (Claim(context, CameraCalcedFlag::FrustumBounds))
    CameraUtility::GetFrustumBounds(context.camera.Get(), frustumBoundsMinPos, frustumBoundsMaxPos);
  minPos = frustumBoundsMinPos;
  maxPos = frustumBoundsMaxPos;
}

const Matrix4x4& Cameras::GetGpuVpMatrix(PipelineContext& context) {
  if (Claim(context, CameraCalcedFlag::GPUVpMatrix)) vpMatrixGpu = CameraUtility::GetGpuVpMatrix(context.camera.Get());
  return vpMatrixGpu;
}

const Matrix4x4& Cameras::GetCpuVpMatrix(PipelineContext& context) {
  if (Claim(context, CameraCalcedFlag::CPUVpMatrix)) vpMatrixCpu = CameraUtility::GetCpuVpMatrix(context.camera.Get());
  return vpMatrixCpu;
}

}  // namespace Qel::Rendering::SRP
