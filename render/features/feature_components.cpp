#include "render/features/feature_components.h"

#include "render/features/depth_map_requests.h"
#include "render/features/geometry_outline.h"
#include "render/features/layer_draw_components.h"
#include "render/features/projector_components.h"
#include "render/features/shadow_project.h"
#include "runtime/assets/asset_types.h"

namespace Qel::Rendering::SRP {

void RegisterFeatureComponents() {
  Runtime::AssetTypes::RegisterComponent<OutlineCom>();
  Runtime::AssetTypes::RegisterComponent<PlanarShadowCom>();
  Runtime::AssetTypes::RegisterComponent<ScenePlanarShadowCom>();
  Runtime::AssetTypes::RegisterComponent<RoleOcclusionCom>();
  Runtime::AssetTypes::RegisterComponent<ProjectorCom>();
  Runtime::AssetTypes::RegisterComponent<ProjectorStartup>();
  Runtime::AssetTypes::RegisterComponent<ShadowProjector>();
  Runtime::AssetTypes::RegisterComponent<DepthMapCom>();
  Runtime::AssetTypes::RegisterComponent<DepthMapHelper>();
  Runtime::AssetTypes::RegisterComponent<GeometryOutlineCom>();
}

}  // namespace Qel::Rendering::SRP
