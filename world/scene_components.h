// Small scene-side components and helpers: the announcement a scene makes
// when its objects come into being, the detail-scene check, the logic-grid
// cell to world conversion, and marker classes that only carry data.
#pragma once

#include <functional>
#include <string>

#include "assets/asset_id.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Transform;
}

// Tells the scripts, once, that its scene is in (the host's "SceneLoadSucc"
// Lua function with the component and its key).
class SceneLoadSucc final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SceneLoadSucc, Runtime::MonoBehaviour)
 public:
  SceneLoadSucc() = default;
  SceneLoadSucc(const SceneLoadSucc& other) : Runtime::MonoBehaviour(other), scene_key(other.scene_key) {}

  // Set by the host: calls the scripts' function when it is bound; null
  // (nothing happens) without a host.
  static inline std::function<void(SceneLoadSucc*, const std::string&)> announce;

  void Awake() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "scene_key", scene_key); }

  std::string scene_key;
};

// Names a detail scene and only reports whether the engine knows it.
class SceneDetails final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SceneDetails, Runtime::MonoBehaviour)
 public:
  SceneDetails() = default;
  SceneDetails(const SceneDetails& other) : Runtime::MonoBehaviour(other), detailScene(other.detailScene) {}

  void Awake() override;
  void LoadScene(const Vantor::AssetID& asset);
  // Looks at this component's own detail scene (the argument is not used):
  // logs "<valid>, <loaded>" and answers whether the scene is valid.
  bool IsLoaded(const Vantor::AssetID& asset);
  void VisitFields(Runtime::FieldVisitor& v) override;

  Vantor::AssetID detailScene;
};

class SceneLogicCheckMap final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SceneLogicCheckMap, Runtime::MonoBehaviour)
};
class SceneLogicCheckMapSize final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SceneLogicCheckMapSize, Runtime::MonoBehaviour)
};

class SceneLogicUtil {
 public:
  // The centre of cell (x, y) on the ground plane, at the fixed height 100.
  static Runtime::Vector3 LogicToWorld(const Runtime::Transform* sceneLogicTrans, std::int32_t x, std::int32_t y,
                                       float scene_tile_width, float scene_tile_height);
};

// Registers the world's components with the bundle reader (once).
void RegisterWorldComponents();
// The follow camera, the clicking parts, the minimap camera and the small
// scene components (walk_components.cpp).
void RegisterWalkComponents();
