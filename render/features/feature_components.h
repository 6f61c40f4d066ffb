// Makes the feature components nameable by object templates and scenes.
#pragma once

namespace Qel::Rendering::SRP {

// OutlineCom, PlanarShadowCom, ScenePlanarShadowCom, RoleOcclusionCom,
// ProjectorCom, ProjectorStartup, ShadowProjector, DepthMapCom and
// DepthMapHelper and GeometryOutlineCom; registering again changes nothing.
void RegisterFeatureComponents();

}  // namespace Qel::Rendering::SRP
