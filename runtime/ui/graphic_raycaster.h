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
class PointerEventData;
struct RaycastResult;

class GraphicRaycaster final : public MonoBehaviour {
  RUNTIME_OBJECT(GraphicRaycaster, MonoBehaviour)
 public:
  enum class BlockingObjects : int { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

  GraphicRaycaster() = default;
  GraphicRaycaster(const GraphicRaycaster& other)
      : MonoBehaviour(other), ignoreReversed_(other.ignoreReversed_), blocking_(other.blocking_) {}

  bool ignoreReversedGraphics() const { return ignoreReversed_; }
  void SetIgnoreReversedGraphics(bool value) { ignoreReversed_ = value; }
  BlockingObjects blockingObjects() const { return blocking_; }
  void SetBlockingObjects(BlockingObjects value) { blocking_ = value; }

  Canvas* canvas() const;
  // The canvas's camera, null for a screen-space overlay.
  Camera* eventCamera() const;
  // Replaces `results` with the hits.
  void Raycast(Vector2 screenPoint, std::vector<Graphic*>& results) const;
  // Appends the hits at the event's position for the event system.
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) const;

  // Registered with the event system while enabled.
  void OnEnable() override;
  void OnDisable() override;

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "ignoreReversedGraphics", ignoreReversed_);
    Visit(v, "blockingObjects", blocking_);
  }

 private:
  bool ignoreReversed_ = true;
  BlockingObjects blocking_ = BlockingObjects::None;
  mutable std::vector<Graphic*> graphics_, hits_;  // reused: a raycast a frame allocates nothing
};

}  // namespace Runtime::UI
