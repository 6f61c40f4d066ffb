// UI canvases: the root of a UI hierarchy and how it is shown. Headless,
// nothing is drawn; the render mode, the camera and the sorting settings are
// kept so that callers can be checked, and the graphics below a canvas find
// it through their parents. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/render/camera.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"

namespace Runtime::UI {

enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Behaviour {
  RUNTIME_OBJECT(Canvas, Behaviour)
 public:
  Canvas() = default;
  Canvas(const Canvas&) = default;

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
  // The camera that shows the canvas in ScreenSpaceCamera and WorldSpace modes.
  Camera* worldCamera() const { return worldCamera_.Get(); }
  void SetWorldCamera(Camera* camera) { worldCamera_.Reset(camera); }
  float planeDistance() const { return planeDistance_; }
  void SetPlaneDistance(float distance) { planeDistance_ = distance; }
  std::int32_t sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(std::int32_t order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value) { overrideSorting_ = value; }

  // Snaps the canvas's vertices to whole pixels (kept, nothing is drawn).
  bool pixelPerfect() const { return pixelPerfect_; }
  void SetPixelPerfect(bool value) { pixelPerfect_ = value; }

  // No canvas above this one.
  bool isRootCanvas() const;
  // The outermost canvas of this hierarchy (this one when it is the root).
  Canvas* rootCanvas() const;

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "renderMode", renderMode_);
    Visit(v, "worldCamera", worldCamera_);
    Visit(v, "planeDistance", planeDistance_);
    Visit(v, "sortingOrder", sortingOrder_);
    Visit(v, "overrideSorting", overrideSorting_);
    Visit(v, "pixelPerfect", pixelPerfect_);
  }

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100.0f;
  std::int32_t sortingOrder_ = 0;
  bool overrideSorting_ = false;
  bool pixelPerfect_ = false;
};

}  // namespace Runtime::UI
