/*
 * Keeps a table of boxes and tells their observers when they become visible or hidden. Owners add
 * a box and hold its slot index as the id; Execute takes the frustum planes through the Cameras
 * cache and passes them to Sweep, which continues from a cursor kept between frames, so a large
 * table is covered over several frames. A slot's verdict goes to isActive first and reaches the
 * observer through TrySyncToObserver. Sweep does nothing until Initialize has run.
 */
#include "render/modules/bounds_cullings.h"

#include <algorithm>

#include "core/srp_executers.h"
#include "render/modules/cpu_culling_utility.h"
#include "render/modules/modules_setting.h"
#include "runtime/render/geometry_utility.h"
#include "runtime/scene/transform.h"

namespace SrpEngine {

using Runtime::Vector3;

void Cameras::GetFrustumPlanes(const Runtime::Camera* camera, Planes& target) {
  if (!camera) return;
  // View is applied before projection, so the planes come out in world space, where the boxes are.
  Runtime::GeometryUtility::CalculateFrustumPlanes(camera->projectionMatrix() * camera->worldToCameraMatrix(),
                                                    std::span<Runtime::Plane>(planes));
  // With the distance in w, a point's signed distance to the plane is dot(normal, point) + w, the
  // form the box tests use.
  for (int i = 0; i < 6; ++i) target[i] = Runtime::Vector4(planes[i].normal, planes[i].distance);
}

const Cameras::Planes& Cameras::GetFrustumPlanes(SrpEnginePipelineContext& pipelineContext) {
  if ((pipelineContext.calcedFlag & CameraCalcedFlag::FrustumPlanes) == 0) {
    GetFrustumPlanes(pipelineContext.camera.Get(), frustumPlanes);
    pipelineContext.calcedFlag |= CameraCalcedFlag::FrustumPlanes;
  }
  return frustumPlanes;
}

const Cameras::Planes& Cameras::GetFrustumFloatPlanes(SrpEnginePipelineContext& pipelineContext) {
  frustumFloatPlanes = GetFrustumPlanes(pipelineContext);
  return frustumFloatPlanes;
}

namespace Modules {

using Culling::CPUCullingUtility;

// Both flags return to true together, so the slot's next owner starts as visible and is called
// only once a test finds its box hidden. The box values stay, as AddCullingBounds overwrites them.
void WebGLBoundsCullings::WebGLCullingInfo::Clear() {
  cullingObserver = nullptr;
  slotState = WebGLSlotState::Free;
  isActive = true;
  lastSyncActiveState = true;
}

void WebGLBoundsCullings::WebGLCullingInfo::TrySyncToObserver() {
  if (isActive == lastSyncActiveState) return;
  lastSyncActiveState = isActive;
  if (cullingObserver) cullingObserver->OnCullingInvoke(isActive, observeParam);
}

WebGLBoundsCullings& WebGLBoundsCullings::Instance() {
  if (!impl_) {
    impl_ = new WebGLBoundsCullings();  // process-wide, never freed
    impl_->Initialize();
  }
  return *impl_;
}

WebGLBoundsCullings* WebGLBoundsCullings::EngineModule() {
  if (!impl_) impl_ = new WebGLBoundsCullings();
  return impl_;
}

void WebGLBoundsCullings::Initialize() {
  // A first use before the module engine's start-up initialises the module
  // early; the start-up's fresh participant list must still get it.
  isInitialized_ = true;
  // Initialize can run both from Instance and from the start-up; the scan keeps a single entry, so
  // the sweep is not run twice per frame.
  for (const ExecuterItem& item : Executers::Instance().items())
    if (item.executer == this) return;
  Executers::Instance().AddExecuter(this, true);
}

void WebGLBoundsCullings::Dispose() {
  if (!isInitialized_) return;
  isInitialized_ = false;
  Executers::Instance().RemoveExectuter(this);
}

// The id is an index into a table that never shrinks, so other owners' ids stay valid. With slots
// 0 to 2 in use, removing 1 makes the next add return 1 and the one after it 3.
int WebGLBoundsCullings::AddCullingBounds(const Vector3& center, const Vector3& extents, float cullingNear,
                                          float sizeCulling, IBoundsCullingObserver* cullingObserver,
                                          int observeParam) {
  int id;
  if (!freeSlotIndices_.empty()) {
    id = freeSlotIndices_.back();
    freeSlotIndices_.pop_back();
  } else {
    id = static_cast<int>(cullingInfos_.size());
    cullingInfos_.emplace_back();
  }
  WebGLCullingInfo& info = cullingInfos_[id];
  info.center = center;
  info.extents = extents;
  info.cullingNear = cullingNear;
  info.sizeCulling = sizeCulling;
  info.cullingObserver = cullingObserver;
  info.observeParam = observeParam;
  info.slotState = WebGLSlotState::Using;
  return id;
}

void WebGLBoundsCullings::UpdateCullingBounds(int id, const Vector3& center, const Vector3& extents,
                                              float cullingNear, float sizeCulling) {
  if (id < 0 || id >= static_cast<int>(cullingInfos_.size())) return;
  WebGLCullingInfo& info = cullingInfos_[id];
  // Only the box changes; the last verdict stands until the cursor reaches this slot again.
  info.center = center;
  info.extents = extents;
  info.cullingNear = cullingNear;
  info.sizeCulling = sizeCulling;
}

void WebGLBoundsCullings::RemoveCullingBounds(int id) {
  if (id < 0 || id >= static_cast<int>(cullingInfos_.size())) return;
  // A slot freed twice would be handed to two owners.
  if (cullingInfos_[id].slotState == WebGLSlotState::Free) return;
  cullingInfos_[id].Clear();
  freeSlotIndices_.push_back(id);
}

void WebGLBoundsCullings::Execute(ProcessStep processStep, SrpEnginePipelineContext& pipelineContext) {
  if (processStep != ProcessStep::CamerRenderEnd || !pipelineContext.isMainCamera) return;
  const ModulesSetting* setting = pipelineContext.modulesSetting.Get();
  const Runtime::Camera* camera = pipelineContext.camera.Get();
  if (!setting || !camera) return;
  const Cameras::Planes& planes = Cameras::GetFrustumFloatPlanes(pipelineContext);
  const Vector3 position = camera->transform() ? camera->transform()->position() : Vector3(0, 0, 0);
  Sweep(*setting, planes, position, camera->fieldOfView());
}

void WebGLBoundsCullings::Sweep(const ModulesSetting& setting, const Cameras::Planes& planes,
                                const Vector3& cameraPos, float fov) {
  if (!setting.boundsCPUCulling.useBoundsCpuCulling || !isInitialized_) return;
  const int count = static_cast<int>(cullingInfos_.size());
  const int i0 = calcCullingIndex_;
  // With 500 slots and enough budget, successive frames cover 0 to 200, 201 to 401 and 402 to 499,
  // then start over. An empty table gives -1 here and skips the loop.
  const int i1 = std::min(i0 + kWindow, count - 1);
  const float far = setting.webGLEffect.cullingFar;
  const float farSq = far * far;
  if (i0 <= i1) {
    int budget = setting.boundsCPUCulling.budgetPerFrame;
    // A budget of 1000 makes each test cost 20 and stops after 50 tests. From 1 to 49 the integer
    // division gives a cost of 0, so only the window limits the frame.
    const int cost = budget / 50;
    for (int i = i0; i <= i1; ++i) {
      // Advanced before the skips below, so free slots and slots with inactive observers are
      // passed without using budget, and a break resumes at the next slot.
      calcCullingIndex_ = i + 1;
      WebGLCullingInfo& info = cullingInfos_[i];
      if (info.slotState == WebGLSlotState::Free) continue;
      if (info.cullingObserver && !info.cullingObserver->IsActive()) continue;
      const Vector3 d = info.center - cameraPos;
      const float distSq = glm::dot(d, d);
      bool visible;
      // A far distance of zero or less turns this cut-off off.
      if (far > 0 && distSq > farSq) {
        visible = false;
      } else if (distSq <= info.cullingNear * info.cullingNear) {
        // Within cullingNear the size test is left out, so a small box close to the camera is not
        // hidden for its size.
        visible = CPUCullingUtility::TestPlanesAABB(planes, info.center, info.extents);
      } else {
        visible = CPUCullingUtility::SizeTestInEvalute(cameraPos, fov, info.center, info.extents, info.sizeCulling) &&
                  CPUCullingUtility::TestPlanesAABB(planes, info.center, info.extents);
      }
      info.isActive = visible;
      info.TrySyncToObserver();
      budget -= cost;
      if (budget < 1) break;
    }
  }
  if (calcCullingIndex_ >= count) calcCullingIndex_ = 0;
}

int WebGLBoundsCullings::usedSlotCount() const {
  return static_cast<int>(std::count_if(cullingInfos_.begin(), cullingInfos_.end(), [](const WebGLCullingInfo& i) {
    return i.slotState == WebGLSlotState::Using;
  }));
}

// A slot whose observer is inactive keeps its last verdict and is counted by it; a new slot counts
// as visible until tested.
int WebGLBoundsCullings::invisibleSlotCount() const {
  return static_cast<int>(std::count_if(cullingInfos_.begin(), cullingInfos_.end(), [](const WebGLCullingInfo& i) {
    return i.slotState == WebGLSlotState::Using && !i.isActive;
  }));
}

}  // namespace Modules
}  // namespace SrpEngine
