// Finds the graphics of a canvas under a screen point: raycast targets that
// are drawn, not culled, not under a canvas group that lets rays through,
// whose rectangle holds the point. Topmost (last drawn) first.
#pragma once

#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime {
class Camera;
}

namespace Runtime::UI {

class Canvas;
class Graphic;

class GraphicRaycaster final : public MonoBehaviour {
  RUNTIME_OBJECT(GraphicRaycaster, MonoBehaviour)
 public:
  enum class BlockingObjects : int { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

  GraphicRaycaster() = default;
  GraphicRaycaster(const GraphicRaycaster&) = default;

  bool ignoreReversedGraphics() const { return ignoreReversed_; }
  void SetIgnoreReversedGraphics(bool value) { ignoreReversed_ = value; }
  BlockingObjects blockingObjects() const { return blocking_; }
  void SetBlockingObjects(BlockingObjects value) { blocking_ = value; }

  Canvas* canvas() const;
  // The canvas's camera, null for a screen-space overlay.
  Camera* eventCamera() const;
  // Replaces `results` with the hits.
  void Raycast(Vector2 screenPoint, std::vector<Graphic*>& results) const;

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "ignoreReversedGraphics", ignoreReversed_);
    Visit(v, "blockingObjects", blocking_);
  }

 private:
  bool ignoreReversed_ = true;
  BlockingObjects blocking_ = BlockingObjects::None;
};

}  // namespace Runtime::UI
