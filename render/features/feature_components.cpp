/*
 * One template call per component type enters the render features' components into the asset type
 * registry. The types are passed as template arguments alone, which is why the header of each
 * component is included here.
 */
#include "render/features/feature_components.h"

#include "render/features/background_dome.h"
#include "render/features/depth_map_requests.h"
#include "render/features/grab.h"
#include "render/features/gradient_sky.h"
#include "render/features/height_fog.h"
#include "render/features/geometry_outline.h"
#include "render/features/layer_draw_components.h"
#include "render/features/post_effect_helper.h"
#include "render/features/projector_components.h"
#include "render/features/reflection.h"
#include "render/features/shadow_project.h"
#include "render/features/water_wave.h"
#include "render/features/snapshot.h"
#include "render/features/water_reflection.h"
#include "render/features/underwater.h"
#include "runtime/assets/asset_types.h"

namespace Qel::Rendering::SRP {

// The calls take no arguments and return nothing that is used here, so no line depends on the
// result of another. A new component needs its header above and a line here before asset data can
// name it.
void RegisterFeatureComponents() {
  Runtime::AssetTypes::RegisterComponent<OutlineCom>();
  Runtime::AssetTypes::RegisterComponent<PlanarShadowCom>();
  Runtime::AssetTypes::RegisterComponent<ScenePlanarShadowCom>();
  Runtime::AssetTypes::RegisterComponent<RoleOcclusionCom>();
  Runtime::AssetTypes::RegisterComponent<ProjectorCom>();
  Runtime::AssetTypes::RegisterComponent<ProjectorStartup>();
  Runtime::AssetTypes::RegisterComponent<ShadowProjector>();
  // The one field DepthMapCom visits is areas; its camera and feature are set up in OnEnable.
  Runtime::AssetTypes::RegisterComponent<DepthMapCom>();
  // RegisterDepthMapHelper separately offers this type to scripts; this line serves templates and
  // scenes, so neither call stands in for the other.
  Runtime::AssetTypes::RegisterComponent<DepthMapHelper>();
  Runtime::AssetTypes::RegisterComponent<PostEffectHelper>();
  Runtime::AssetTypes::RegisterComponent<MipmapControl>();
  Runtime::AssetTypes::RegisterComponent<WaterWaveCom>();
  Runtime::AssetTypes::RegisterComponent<ReflectionCom>();
  Runtime::AssetTypes::RegisterComponent<ReflectionHelper>();
  Runtime::AssetTypes::RegisterComponent<GrabCom>();
  Runtime::AssetTypes::RegisterComponent<WaterReflection>();
  Runtime::AssetTypes::RegisterComponent<SnapshotCom>();
  Runtime::AssetTypes::RegisterComponent<HightFogStartup>();
  Runtime::AssetTypes::RegisterComponent<HightFogCom>();
  Runtime::AssetTypes::RegisterComponent<HightFogController>();
  Runtime::AssetTypes::RegisterComponent<UnderWaterCom>();
  Runtime::AssetTypes::RegisterComponent<UnderWaterStartup>();
  Runtime::AssetTypes::RegisterComponent<TqBubbleBehaviour>();
  Runtime::AssetTypes::RegisterComponent<TqSmallBubbleBehaviour>();
  Runtime::AssetTypes::RegisterComponent<TqGrassPos>();
  Runtime::AssetTypes::RegisterComponent<Sky>();
  Runtime::AssetTypes::RegisterComponent<BackgroundDome>();
  Runtime::AssetTypes::RegisterComponent<Cloud>();
  // Visits its settings and edge list, while its material, bake mesh and buffers are made when it
  // first draws.
  Runtime::AssetTypes::RegisterComponent<GeometryOutlineCom>();
}

}  // namespace Qel::Rendering::SRP
