// A decal quad kept on the walkable ground (re-placed once it has moved more
// than 0.1) with its own material's main texture. Needs a mesh renderer on
// its object; without one the texture is only stored.
#pragma once

#include <array>

#include "runtime/math.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {
class MeshRenderer;
class Texture;
}  // namespace Runtime

class DecalTexture final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(DecalTexture, Runtime::MonoBehaviour)
 public:
  DecalTexture() = default;
  DecalTexture(const DecalTexture& other)
      : Runtime::MonoBehaviour(other), autoToGronud(other.autoToGronud), mainTexture_(other.mainTexture_) {}

  Runtime::Texture* MainTexture() const { return mainTexture_.Get(); }
  void SetMainTexture(Runtime::Texture* texture);

  // Highest ground hit under p (the object's position when p is at the
  // origin) on the mask's layers; -infinity when nothing is hit.
  float GroundHeight(int layerMask, const Runtime::Vector3& p);
  void PlaceOnGround();
  Runtime::Vector3 oldPos() const { return oldPos_; }

  bool autoToGronud = true;

  void VisitFields(Runtime::FieldVisitor& v) override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  Runtime::MeshRenderer* Renderer();

  static inline std::array<Runtime::RaycastHit, 8> hits_{};
  Runtime::Ref<Runtime::Texture> mainTexture_;
  Runtime::Vector3 oldPos_{0.0f};
  Runtime::Ref<Runtime::MeshRenderer> renderer_;
};
