// What a UI element hands to its canvas for drawing. Headless nothing is
// drawn: the renderer keeps the cull flag, the rectangular clip, the
// materials and the vertices of the last rebuild, so callers can be checked.
#pragma once

#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"
#include "runtime/ui/vertex_helper.h"

namespace Runtime {
class Material;
}

namespace Runtime::UI {

class CanvasRenderer final : public Component {
  RUNTIME_OBJECT(CanvasRenderer, Component)
 public:
  CanvasRenderer() = default;
  CanvasRenderer(const CanvasRenderer& other)
      : Component(other), cull_(other.cull_), popMaterialCount_(other.popMaterialCount_),
        hasPopInstruction_(other.hasPopInstruction_) {}

  // A culled element is not drawn.
  bool cull() const { return cull_; }
  void SetCull(bool cull) { cull_ = cull; }
  // Materials drawn after the children (a stencil mask's un-mask pass).
  int popMaterialCount() const { return popMaterialCount_; }
  void SetPopMaterialCount(int count) { popMaterialCount_ = count; }
  bool hasPopInstruction() const { return hasPopInstruction_; }
  void SetHasPopInstruction(bool value) { hasPopInstruction_ = value; }

  void EnableRectClipping(const Rect& rect) {
    clipRect_ = rect;
    hasRectClipping_ = true;
  }
  void DisableRectClipping() { hasRectClipping_ = false; }
  bool hasRectClipping() const { return hasRectClipping_; }
  Rect clipRect() const { return clipRect_; }
  Vector2 clippingSoftness() const { return softness_; }
  void SetClippingSoftness(Vector2 softness) { softness_ = softness; }
  // This system's four-float softness mask.
  Vector4 clippingSoftnessMask() const { return softnessMask_; }
  void SetClippingSoftnessMask(Vector4 mask) { softnessMask_ = mask; }

  void SetMaterial(Material* material, int index = 0) {
    if (index < 0) return;
    if (static_cast<int>(materials_.size()) <= index) materials_.resize(static_cast<std::size_t>(index) + 1);
    materials_[static_cast<std::size_t>(index)].Reset(material);
  }
  Material* GetMaterial(int index = 0) const {
    return index >= 0 && index < static_cast<int>(materials_.size())
               ? materials_[static_cast<std::size_t>(index)].Get() : nullptr;
  }
  // The vertices of the last geometry rebuild.
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  std::vector<UIVertex>& mutableVertices() { return vertices_; }

  void VisitFields(FieldVisitor& v) override { Visit(v, "cull", cull_); }

 private:
  bool cull_ = false;
  int popMaterialCount_ = 0;
  bool hasPopInstruction_ = false;
  bool hasRectClipping_ = false;
  Rect clipRect_{};
  Vector2 softness_{0, 0};
  Vector4 softnessMask_{0, 0, 0, 0};
  std::vector<Ref<Material>> materials_;
  std::vector<UIVertex> vertices_;
};

}  // namespace Runtime::UI
