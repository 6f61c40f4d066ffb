// The per-frame, per-camera state handed to every participant of the
// pipeline's frame. Grows with the participants that read it.
#pragma once

#include <cstdint>

#include "core/srp_pipeline_context.h"
#include "render/pipeline/pipeline_settings.h"
#include "runtime/camera.h"

namespace Qel::Rendering::SRP {

using SrpEngine::CameraTag;
namespace CameraTagFlag = SrpEngine::CameraTagFlag;

// Which cached camera values (Cameras) are valid for the current camera.
namespace CameraCalcedFlag {
enum : std::int32_t { None = 0, FrustumPlanes = 2, FrustumCorners = 4, FrustumBounds = 8, GPUVpMatrix = 16, CPUVpMatrix = 32 };
}

class PipelineContext {
 public:
  PipelineQualitySetting quality;

  Runtime::Ref<Runtime::Camera> camera;
  std::int32_t cameraRenderIndex = -1;
  CameraTag cameraTag = CameraTag::Untagged;
  bool isMainCamera = false;
  bool isEditModeCamera = false;
  bool isUIcamera = false;
  bool isCGCamera = false;
  std::int32_t calcedFlag = CameraCalcedFlag::None;

  // Sets the camera and the tag with its derived marks; the camera caches
  // are invalid from here on.
  void SetCamera(Runtime::Camera* cam, CameraTag tag) {
    camera = cam;
    cameraTag = tag;
    isMainCamera = tag == CameraTag::MainCamera;
    isEditModeCamera = tag == CameraTag::SceneCamera;
    isUIcamera = tag == CameraTag::UICamera;
    isCGCamera = tag == CameraTag::CGCamera;
    calcedFlag = CameraCalcedFlag::None;
  }
};

}  // namespace Qel::Rendering::SRP
