// A scene stored in a bundle: its root objects, kept as hidden templates
// until the scene loader builds them into the scene being loaded.
#pragma once

#include <string>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"

namespace Runtime {

class SceneAsset final : public Object {
  RUNTIME_TYPE(SceneAsset, Object)
 public:
  explicit SceneAsset(std::string name = {}) : Object(std::move(name)) {}

  // The scene's name (the object's name).
  const std::string& sceneName() const { return name(); }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  // Copies every root, in order, into the current scene under its own name
  // (no "(Clone)"); their creation callbacks run as with Instantiate.
  std::vector<GameObject*> Build() const;
  // Takes ownership of a hidden root (used by the bundle reader).
  void AddRoot(GameObject* root) { roots_.emplace_back(root); }

  void VisitFields(FieldVisitor& v) override { Visit(v, "roots", roots_); }

 protected:
  // The hidden roots go with the asset.
  void OnObjectDestroy() override;

 private:
  std::vector<Ref<GameObject>> roots_;
};

}  // namespace Runtime
