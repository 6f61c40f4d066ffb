// The drawable UI elements. Headless, nothing is drawn: a graphic keeps its
// colour, material and flags, counts the rebuilds it asked for, and finds its
// canvas through its parents. The canvas update (canvas_update.h) rebuilds a
// dirty graphic before the cameras render: its vertices through the mesh
// modifiers on its object, its material through the material modifiers. The
// draw-suppression switch and the forced material rebuild are this system's
// additions to every graphic. Main thread only.
#pragma once

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Material;
class RectTransform;
}

namespace Runtime::UI {

class Canvas;
class CanvasRenderer;
class VertexHelper;

class Graphic : public MonoBehaviour {
  RUNTIME_TYPE(Graphic, MonoBehaviour)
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
  // The canvas renderer on this object, or null.
  CanvasRenderer* canvasRenderer() const;
  RectTransform* rectTransform() const;

  // The UI's default material ("Default UI Material"), which graphics
  // without a material of their own draw with. Made on first use, and made
  // again after an engine has destroyed every object.
  static Material* defaultGraphicMaterial();
  // The material set on this graphic, else the default one.
  Material* material() const;
  // Null goes back to the default material.
  void SetMaterial(Material* material);
  // The material after every enabled material modifier on this object, in
  // component order.
  Material* materialForRendering() const;

  // While set, the graphic is not drawn.
  void SetIsForceRenderingOff(bool off) { forceRenderingOff_ = off; }
  bool isForceRenderingOff() const { return forceRenderingOff_; }
  // Marks the material for rebuilding.
  void ForceDirtyMaterial() { SetMaterialDirty(); }

  // Would be drawn this frame: enabled, on an active object, under a canvas
  // and not suppressed.
  bool IsDrawn() const;

  // Rebuild requests; each queues the graphic for the next canvas update.
  void SetVerticesDirty();
  void SetMaterialDirty();
  // Both rebuilds, as after a font change.
  void SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
  }
  bool isVerticesDirty() const { return verticesDirty_; }
  bool isMaterialDirty() const { return materialDirty_; }
  int vertexRebuildRequests() const { return vertexRebuildRequests_; }
  int materialRebuildRequests() const { return materialRebuildRequests_; }
  // Runs the pending rebuilds (the canvas update's call): the vertices, then
  // the material, then OnGraphicUpdateComplete.
  void Rebuild();

  void VisitFields(FieldVisitor& v) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Graphic() = default;
  Graphic(const Graphic& other);

  // Fills the element's vertices: by default one quad over its rectangle in
  // the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  virtual void UpdateGeometry();
  virtual void UpdateMaterial();
  virtual void OnGraphicUpdateComplete() {}

 private:
  friend class CanvasUpdateRegistry;
  Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  Ref<Material> material_;
  bool raycastTarget_ = true;
  bool forceRenderingOff_ = false;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  bool queued_ = false;  // in the canvas update's list
  int vertexRebuildRequests_ = 0;
  int materialRebuildRequests_ = 0;
};

// Makes the images, canvases and masks available to templates read from bundles.
void RegisterUIComponents();

}  // namespace Runtime::UI
