/*
 * Gives the small scene components their behaviour and registers the world's component types with
 * the asset layer. On waking, one component hands itself and its key to the host's callback, and
 * another looks its scene up and logs the outcome. The cell conversion keeps no state of its own.
 */
#include "world/scene_components.h"

#include "world/camera_shake.h"
#include "world/camera_snapshot.h"
#include "world/cut_scene_controller.h"

#include "runtime/assets/asset_types.h"
#include "runtime/log.h"
#include "runtime/scene/scene.h"
#include "runtime/scene/transform.h"
#include "world/scene_optimize.h"

void SceneLoadSucc::Awake() {
  if (announce) announce(this, scene_key);
}

void SceneDetails::Awake() {
  // The answer is dropped here; on waking only the log line matters.
  if (!detailScene.IsEmpty()) IsLoaded(detailScene);
}

void SceneDetails::LoadScene(const Vantor::AssetID& asset) {
  if (!asset.IsEmpty()) IsLoaded(asset);
}

bool SceneDetails::IsLoaded(const Vantor::AssetID&) {
  // The scene's name is the asset name without its folder and extension.
  std::string_view name = detailScene.AssetName();
  // The folder goes first, so a dot in a folder name cannot cut the result short:
  // "v1.2/Town.unity" becomes "Town.unity" and then "Town".
  if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  const Runtime::Scene scene = Runtime::SceneManager::GetSceneByName(name);
  Runtime::Debug::Log(Runtime::Format("{0}, {1}", scene.IsValid(), scene.isLoaded));
  return scene.IsValid();
}

void SceneDetails::VisitFields(Runtime::FieldVisitor& v) { Runtime::Visit(v, "detailScene", detailScene); }

Runtime::Vector3 SceneLogicUtil::LogicToWorld(const Runtime::Transform* sceneLogicTrans, std::int32_t x,
                                              std::int32_t y, float scene_tile_width, float scene_tile_height) {
  const Runtime::Vector3 origin = sceneLogicTrans ? sceneLogicTrans->position() : Runtime::Vector3(0.0f);
  // Half a tile moves the point from the cell's corner to its centre: origin 10, x = 3 and width 2
  // give 10 + 6 + 1 = 17. A null transform counts as an origin at zero, and the origin's own
  // height is ignored.
  return {origin.x + static_cast<float>(x) * scene_tile_width + scene_tile_width / 2, 100.0f,
          origin.z + static_cast<float>(y) * scene_tile_height + scene_tile_height / 2};
}

void RegisterWorldComponents() {
  // The initialiser of a local static runs once, so later calls register nothing again.
  static const bool registered = [] {
    Runtime::AssetTypes::RegisterComponent<SceneLoadSucc>();
    Runtime::AssetTypes::RegisterComponent<SceneDetails>();
    Runtime::AssetTypes::RegisterComponent<SceneLogicCheckMap>();
    Runtime::AssetTypes::RegisterComponent<SceneLogicCheckMapSize>();
    RegisterWalkComponents();
    Runtime::AssetTypes::RegisterComponent<CameraShake>();
    Runtime::AssetTypes::RegisterComponent<CameraSnapshot>();
    RegisterCutSceneController();
    Runtime::AssetTypes::RegisterComponent<SceneOptimize>();
    Runtime::AssetTypes::RegisterComponent<CameraCullObj>();
    Runtime::AssetTypes::RegisterComponent<OcclusionObject>();
    return true;
  }();
  (void)registered;
}
