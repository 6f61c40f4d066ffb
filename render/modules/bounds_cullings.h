// CPU visibility of boxes registered by their owners (effect renderers). At
// the end of the main camera's rendering a window of at most 201 slots is
// tested within a budget; an observer hears each change of its slot's
// verdict once. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/srp_pipeline_context.h"
#include "core/srp_resource_engine.h"
#include "runtime/math.h"

namespace SrpEngine {

// The main camera's frustum planes, cached per render context and camera.
class Cameras {
 public:
  using Planes = std::array<Runtime::Vector4, 6>;
  // The camera's six inward planes as (normal, distance).
  static void GetFrustumPlanes(const Runtime::Camera* camera, Planes& target);
  // Computed only while the context's calcedFlag lacks FrustumPlanes.
  static const Planes& GetFrustumPlanes(SrpEnginePipelineContext& pipelineContext);
  // The same planes copied into a second array handed to callers.
  static const Planes& GetFrustumFloatPlanes(SrpEnginePipelineContext& pipelineContext);

 private:
  static inline std::array<Runtime::Plane, 6> planes{};
  static inline Planes frustumPlanes{};
  static inline Planes frustumFloatPlanes{};
};

namespace Modules {

class ModulesSetting;

class IBoundsCullingObserver {
 public:
  virtual ~IBoundsCullingObserver() = default;
  // The slot's verdict changed; the cost figure returned is not used here.
  virtual int OnCullingInvoke(bool active, int param) = 0;
  // Whether the observer wants its slots tested now.
  virtual bool IsActive() = 0;
};

class WebGLBoundsCullings final : public IExecute, public IEngineModule {
 public:
  enum class WebGLSlotState : std::int32_t { Free = 0, Using = 1 };
  static constexpr int kWindow = 200;  // slots past the cursor looked at per frame

  struct WebGLCullingInfo {
    Runtime::Vector3 center{0, 0, 0};
    Runtime::Vector3 extents{0, 0, 0};
    float cullingNear = 0;
    float sizeCulling = 0;
    IBoundsCullingObserver* cullingObserver = nullptr;
    int observeParam = 0;
    WebGLSlotState slotState = WebGLSlotState::Free;
    bool isActive = true;
    bool lastSyncActiveState = true;

    void Clear();
    void TrySyncToObserver();
  };

  // The process-wide module: created on first use, initialised then.
  static WebGLBoundsCullings& Instance();
  // The same module for the module engine's start-up, made without
  // initialising it (start-up initialises it once the participants are).
  static WebGLBoundsCullings* EngineModule();
  // A separate table, not registered (tests).
  WebGLBoundsCullings() = default;

  void Initialize() override;
  void Dispose() override;
  bool isInitialized() const { return isInitialized_; }
  // Lets a private table sweep without joining the participants.
  void MarkInitializedForTest() { isInitialized_ = true; }

  int AddCullingBounds(const Runtime::Vector3& center, const Runtime::Vector3& extents, float cullingNear,
                       float sizeCulling, IBoundsCullingObserver* cullingObserver, int observeParam);
  void UpdateCullingBounds(int id, const Runtime::Vector3& center, const Runtime::Vector3& extents,
                           float cullingNear, float sizeCulling);
  void RemoveCullingBounds(int id);

  void Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) override;
  // The sweep with explicit inputs (the participant reads them from the
  // context and its camera).
  void Sweep(const ModulesSetting& setting, const Cameras::Planes& planes, const Runtime::Vector3& cameraPos,
             float fov);

  const std::vector<WebGLCullingInfo>& cullingInfos() const { return cullingInfos_; }
  int calcCullingIndex() const { return calcCullingIndex_; }
  int usedSlotCount() const;
  int invisibleSlotCount() const;

 private:
  static inline WebGLBoundsCullings* impl_ = nullptr;
  bool isInitialized_ = false;
  std::vector<WebGLCullingInfo> cullingInfos_;
  std::vector<int> freeSlotIndices_;
  int calcCullingIndex_ = 0;
};

}  // namespace Modules
}  // namespace SrpEngine
