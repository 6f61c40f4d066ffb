/*
 * Two components turn their wish for a depth map into the registration of a feature they own.
 * DepthMapCom decides anew on each Update by testing its camera's position against its boxes,
 * while DepthMapHelper changes state when OpenDepthMap is called. In both, isAddFeature records
 * whether the owned feature is registered, so repeated requests add it once and a removal runs
 * just when there is something to remove.
 */
#include "render/features/depth_map_requests.h"

#include <cmath>

#include "render/pipeline/cameras.h"
#include "render/pipeline/feature_settings.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

using namespace Qel::Rendering::SRP;

namespace {

// The registration both components make.
void Register(DepthMapFeature* feature, Runtime::Camera* camera) {
  Features::Instance().AddFeature(feature, camera, PassEvent::BeforeRenderingTransparents, FeaturesName::DepthMap, true,
                                  nullptr);
}

// Unregisters while the pointer is still held here, because the call after it gives the ownership
// away.
void LetGo(std::unique_ptr<DepthMapFeature>& feature) {
  Features::Instance().RemoveFeature(feature.get());
  Features::Instance().Retire(std::move(feature));
}

}  // namespace

bool DepthMapCom::Area::Contains(const Runtime::Vector3& p) const {
  // Half of extens reaches to each side: center.x 10 with extens.x 4 accepts x from 8 to 12, ends
  // included. A zero size accepts only the centre value on that axis.
  return std::abs(p.x - center.x) <= extens.x * 0.5f && std::abs(p.y - center.y) <= extens.y * 0.5f &&
         std::abs(p.z - center.z) <= extens.z * 0.5f;
}

DepthMapCom::~DepthMapCom() {
  if (depthMapFeature) LetGo(depthMapFeature);
}

void DepthMapCom::OnEnable() {
  if (!depthMapFeature) depthMapFeature = std::make_unique<DepthMapFeature>();
  Runtime::Camera* own = gameObject()->GetComponent<Runtime::Camera>();
  camera = own ? own : Cameras::mainCamera();
}

void DepthMapCom::OnDisable() {
  if (depthMapFeature && isAddFeature) {
    LetGo(depthMapFeature);
    isAddFeature = false;
  }
}

void DepthMapCom::Remove() {
  if (!isAddFeature) return;
  Features::Instance().RemoveFeature(depthMapFeature.get());
  isAddFeature = false;
}

void DepthMapCom::Update() {
  if (!camera) {
    // Registered for a camera that is gone: its replacement asks anew.
    Remove();
    camera = Cameras::mainCamera();
  }
  if (Runtime::Camera* cam = camera.Get(); cam && !areas.empty()) {
    const Runtime::Vector3 p = cam->transform()->position();
    for (const Area& area : areas) {
      if (!area.Contains(p)) continue;
      if (depthMapFeature && !isAddFeature) {
        Register(depthMapFeature.get(), cam);
        isAddFeature = true;
      }
      // Leaves with the registration standing; having no camera, no areas or no box around the
      // camera leads to the Remove below instead.
      return;
    }
  }
  Remove();
}

DepthMapHelper::~DepthMapHelper() {
  if (depthMapFeature) LetGo(depthMapFeature);
}

void DepthMapHelper::Awake() {
  if (!depthMapFeature) depthMapFeature = std::make_unique<DepthMapFeature>();
}

void DepthMapHelper::OpenDepthMap(bool open) {
  if (open) {
    if (isAddFeature) return;
    // Covers a call before Awake and one after OnDisable has handed the feature over.
    if (!depthMapFeature) depthMapFeature = std::make_unique<DepthMapFeature>();
    Features::Instance().AddFeatureForMainCamera(depthMapFeature.get(), PassEvent::BeforeRenderingTransparents,
                                                 FeaturesName::DepthMap, true);
    isAddFeature = true;
  } else if (isAddFeature) {
    Features::Instance().RemoveFeature(depthMapFeature.get());
    isAddFeature = false;
  }
}

void DepthMapHelper::OnDisable() {
  if (depthMapFeature && isAddFeature) {
    LetGo(depthMapFeature);
    isAddFeature = false;
  }
}
