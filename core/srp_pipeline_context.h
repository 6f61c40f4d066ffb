// The render process steps and the per-frame, per-camera state handed to
// every participant of them.
#pragma once

#include <cstdint>

#include "runtime/field_visitor.h"
#include "runtime/render/camera.h"
#include "runtime/scene/object.h"

namespace SrpEngine {

namespace Modules {
// The engine modules' settings asset; defined by the render layer, only the
// rendering modules read it.
class ModulesSetting;
}  // namespace Modules

// The six points of every rendered frame where participants run.
enum class ProcessStep : std::int32_t {
  MonitorRenderBegin = 0,
  CameraRenderBegin = 1,
  CamerRender = 2,
  CamerRenderEnd = 3,
  MonitorRenderEnd = 4,
  PipelineDispose = 5,
};

enum class SRPQualityLevel : std::int32_t { Perfect = 0, Good = 1, Normal = 2, Low = 3 };

enum class CameraTag : std::int32_t {
  Untagged = 0,
  SceneCamera = 1,
  PreviewCamera = 2,
  MainCamera = 3,
  UICamera = 4,
  Loading = 5,
  CGCamera = 6,
};

namespace CameraTagFlag {
enum : std::int32_t { Untagged = 1, SceneCamera = 2, PreviewCamera = 4, MainCamera = 8, UICamera = 16 };
}

// Bits that per-camera caches of other modules set once they have computed
// their value for the current camera (the render pipeline's camera caches
// use all of them).
namespace CameraCalcedFlag {
enum : std::int32_t { None = 0, FrustumPlanes = 2, FrustumCorners = 4, FrustumBounds = 8, GPUVpMatrix = 16, CPUVpMatrix = 32 };
}

// From the camera's object tag: "MainCamera", "UICamera", "Loading",
// "CGCamera"; anything else (and no camera, or none with an object) is
// Untagged. SceneCamera and PreviewCamera are never produced.
CameraTag CameraTagOf(const Runtime::Camera* camera);

// The camera a render step is for, as every step context holds it: the
// camera, its tag with the marks derived from it, and which per-camera
// caches are valid.
struct CameraState {
  Runtime::Ref<Runtime::Camera> camera;
  CameraTag cameraTag = CameraTag::Untagged;
  std::int32_t calcedFlag = CameraCalcedFlag::None;
  bool isMainCamera = false;
  bool isEditModeCamera = false;
  bool isUIcamera = false;
  bool isCGCamera = false;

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

class SrpEnginePipelineContext;

// The module engine's settings asset.
class SrpResourceEnginePipelineAsset : public Runtime::Object {
  RUNTIME_OBJECT(SrpResourceEnginePipelineAsset, Runtime::Object)
 public:
  SrpResourceEnginePipelineAsset() = default;
  SrpResourceEnginePipelineAsset(const SrpResourceEnginePipelineAsset&) = default;

  SRPQualityLevel qualityLevel = SRPQualityLevel::Perfect;
  Runtime::Ref<Modules::ModulesSetting> modulesSetting;
  bool isDirty = true;

  // Copies modulesSetting and qualityLevel into the context; clears isDirty.
  void GetSetting(SrpEnginePipelineContext& context);
  // The engine calls this when the asset is edited.
  void OnValidate() { isDirty = true; }
  void MarkDirty() { isDirty = true; }
  // modulesSetting is read only once the render layer has named its class.
  void VisitFields(Runtime::FieldVisitor& v) override;
  static inline const Runtime::Type* modulesSettingType = nullptr;
};

// The camera fields (CameraState) are those of the camera being rendered.
class SrpEnginePipelineContext : public CameraState {
 public:
  explicit SrpEnginePipelineContext(SrpResourceEnginePipelineAsset* asset) : setting(asset) {}

  Runtime::Ref<SrpResourceEnginePipelineAsset> setting;
  SRPQualityLevel qualityLevel = SRPQualityLevel::Perfect;
  Runtime::Ref<Modules::ModulesSetting> modulesSetting;
  std::int32_t cameraRenderIndex = -1;  // +1 at every camera begin, never reset

  // setting.GetSetting(this); nothing when the asset is gone.
  void AssemblySetting() {
    if (SrpResourceEnginePipelineAsset* asset = setting.Get()) asset->GetSetting(*this);
  }
  void OnPipelineDispose() {}
};

inline void SrpResourceEnginePipelineAsset::GetSetting(SrpEnginePipelineContext& context) {
  context.modulesSetting = modulesSetting;
  context.qualityLevel = qualityLevel;
  isDirty = false;
}

// A participant of the render process steps.
class IExecute {
 public:
  virtual ~IExecute() = default;
  virtual void Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) = 0;
};

}  // namespace SrpEngine
