// Bakes a scene for the distance culling and mesh streaming: a scene whose
// root "Main" carries a SceneOptimize gets one class per object and renderer
// of its four groups, bounds per object, and its meshes stripped into the
// scene's mesh bundles. Described in runtime/assets/FORMAT.md.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace BundlePack {

struct BakedMeshBundle {
  std::string name;                                    // "<folder>/base" or "<folder>/<type>_<id>"
  std::vector<std::pair<std::string, std::string>> meshes;  // asset name, mesh description (JSON)
};

struct SceneBake {
  bool baked = false;
  std::vector<BakedMeshBundle> meshBundles;
  std::vector<std::string> strippedMeshes;  // asset names of the scene bundle taken out of it
};

// `scene` is the scene's description (changed in place); `meshes` the mesh
// descriptions of the bundle by asset name. Throws std::runtime_error naming
// `where` for a scene that cannot be baked.
SceneBake BakeScene(nlohmann::json& scene, const std::string& sceneBundleName,
                    const std::map<std::string, nlohmann::json>& meshes, const std::string& where);

}  // namespace BundlePack
