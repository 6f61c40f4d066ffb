/*
 * Enters four asset types in the runtime's type registry, behind a function-local flag that turns
 * later calls into no-ops.
 */
#include "assets/pools/pool_asset_types.h"

#include "assets/actor_anim_controller_setting.h"
#include "assets/actor_part_data_asset.h"
#include "assets/skeleton_data_asset.h"
#include "runtime/assets/asset_types.h"

namespace SrpEngine::WebGL {

void RegisterPoolAssetTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the registrations, so a call made from inside one returns at once.
  registered = true;
  Runtime::AssetTypes::Register<ActorPartDataAsset>();
  Runtime::AssetTypes::Register<ActorAnimControllerSetting>();
  Runtime::AssetTypes::Register<Skeleton2D::SkeletonAtlasAsset>();
  Runtime::AssetTypes::Register<Skeleton2D::SkeletonDataAsset>();
}

}  // namespace SrpEngine::WebGL
