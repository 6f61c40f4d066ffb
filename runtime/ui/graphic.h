// The drawable UI elements. Headless, nothing is drawn: a graphic keeps its
// colour and flags, counts the rebuilds it asked for, and finds its canvas
// through its parents. The draw-suppression switch and the forced material
// rebuild are this system's additions to every graphic. Main thread only.
#pragma once

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"

namespace Runtime {
class Material;
}

namespace Runtime::UI {

class Canvas;

class Graphic : public Behaviour {
  RUNTIME_TYPE(Graphic, Behaviour)
 public:
  Color color() const { return color_; }
  void SetColor(Color color) {
    color_ = color;
    SetVerticesDirty();
  }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }

  // The nearest canvas at or above this object, or null.
  Canvas* canvas() const;

  // The UI's default material ("Default UI Material"), which graphics
  // without a material of their own draw with. Made on first use, and made
  // again after an engine has destroyed every object.
  static Material* defaultGraphicMaterial();

  // While set, the graphic is not drawn.
  void SetIsForceRenderingOff(bool off) { forceRenderingOff_ = off; }
  bool isForceRenderingOff() const { return forceRenderingOff_; }
  // Marks the material for rebuilding.
  void ForceDirtyMaterial() { SetMaterialDirty(); }

  // Would be drawn this frame: enabled, on an active object, under a canvas
  // and not suppressed.
  bool IsDrawn() const;

  // Rebuild requests: the layout grows from these.
  void SetVerticesDirty() {
    verticesDirty_ = true;
    ++vertexRebuildRequests_;
  }
  void SetMaterialDirty() {
    materialDirty_ = true;
    ++materialRebuildRequests_;
  }
  // Both rebuilds, as after a font change.
  void SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
  }
  bool isVerticesDirty() const { return verticesDirty_; }
  bool isMaterialDirty() const { return materialDirty_; }
  int vertexRebuildRequests() const { return vertexRebuildRequests_; }
  int materialRebuildRequests() const { return materialRebuildRequests_; }
  // Takes the pending requests (the canvas update's call).
  void Rebuild() { verticesDirty_ = materialDirty_ = false; }

  void VisitFields(FieldVisitor& v) override {
    glm::vec4 c(color_.r, color_.g, color_.b, color_.a);
    Visit(v, "color", c);
    color_ = Color{c.x, c.y, c.z, c.w};
    Visit(v, "raycastTarget", raycastTarget_);
  }

 protected:
  Graphic() = default;
  Graphic(const Graphic& other)
      : Behaviour(other), color_(other.color_), raycastTarget_(other.raycastTarget_),
        forceRenderingOff_(other.forceRenderingOff_) {}

 private:
  Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget_ = true;
  bool forceRenderingOff_ = false;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  int vertexRebuildRequests_ = 0;
  int materialRebuildRequests_ = 0;
};

// Makes the image and raw image available to templates read from bundles.
void RegisterUIComponents();

}  // namespace Runtime::UI
