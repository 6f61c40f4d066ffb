// The hooks a component offers a graphic on its object while the graphic is
// rebuilt: mesh modifiers rewrite the vertices, material modifiers swap the
// material. Only enabled behaviours take part.
#pragma once

#include "runtime/scene/component.h"

namespace Runtime {
class Material;
}

namespace Runtime::UI {

class Graphic;
class VertexHelper;

class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class IMaterialModifier {
 public:
  virtual ~IMaterialModifier() = default;
  // Returns the material to draw with instead of `baseMaterial` (or it).
  virtual Material* GetModifiedMaterial(Material* baseMaterial) = 0;
};

// A mesh modifier that asks its graphic to rebuild when it is switched on or
// off.
class BaseMeshModifier : public MonoBehaviour, public IMeshModifier {
  RUNTIME_TYPE(BaseMeshModifier, MonoBehaviour)
 public:
  // The graphic on the same object, or null.
  Graphic* graphic() const;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  BaseMeshModifier() = default;
  BaseMeshModifier(const BaseMeshModifier& other) : MonoBehaviour(other) {}
  void MarkGraphicDirty();
};

}  // namespace Runtime::UI
