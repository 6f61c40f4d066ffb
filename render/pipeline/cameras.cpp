#include "render/pipeline/cameras.h"

#include "runtime/game_object.h"
#include "runtime/transform.h"

namespace Qel::Rendering::SRP {

using Runtime::Camera;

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
  if (s_isOverride) return s_cameraCullingPosition;
  return camera ? camera->transform()->position() : Runtime::Vector3{0.0f};
}

void Cameras::SetCameraCullingPosition(const Runtime::Vector3& position, bool isOverride) {
  s_cameraCullingPosition = position;
  s_isOverride = isOverride;
}

CameraTag Cameras::GetCameraTag(const Camera* camera) {
  if (!camera) return CameraTag::Untagged;
  const Runtime::GameObject* go = camera->gameObject();
  if (!go) return CameraTag::Untagged;
  const std::string& tag = go->tag();
  if (tag == "MainCamera") return CameraTag::MainCamera;
  if (tag == "UICamera") return CameraTag::UICamera;
  if (tag == "Loading") return CameraTag::Loading;
  if (tag == "CGCamera") return CameraTag::CGCamera;
  return CameraTag::Untagged;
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

}  // namespace Qel::Rendering::SRP
