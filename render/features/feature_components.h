// Makes the feature components nameable by object templates and scenes.
#pragma once

namespace Qel::Rendering::SRP {

// OutlineCom, PlanarShadowCom, ScenePlanarShadowCom, RoleOcclusionCom,
// ProjectorCom, ProjectorStartup, ShadowProjector, DepthMapCom,
// DepthMapHelper, PostEffectHelper, MipmapControl, WaterWaveCom,
// ReflectionCom, ReflectionHelper, GrabCom, WaterReflection, SnapshotCom,
// the height-fog, underwater and bubble components, Sky, BackgroundDome,
// Cloud and GeometryOutlineCom; registering again changes nothing.
void RegisterFeatureComponents();

}  // namespace Qel::Rendering::SRP
