/*
 * Registers the scene's camera, click, decal, light and rotation components with the asset types
 * through one call, which hands the click ones to RegisterClickComponents and names the others
 * itself.
 */
#include "runtime/assets/asset_types.h"
#include "world/camera_follow.h"
#include "world/click_manager.h"
#include "world/decal_texture.h"
#include "world/minimap_camera.h"
#include "world/scene_components.h"
#include "world/scene_light_switch.h"

void RegisterWalkComponents() {
  Runtime::AssetTypes::RegisterComponent<CameraFollow>();
  RegisterClickComponents();
  Runtime::AssetTypes::RegisterComponent<Vantor::MinimapCamera>();
  Runtime::AssetTypes::RegisterComponent<DecalTexture>();
  Runtime::AssetTypes::RegisterComponent<SceneLightSwitch>();
  Runtime::AssetTypes::RegisterComponent<SelfRotate>();
}
