#include "runtime/ui/graphic_raycaster.h"

#include <algorithm>

#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/graphic.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/rect_transform_utility.h"

namespace Runtime::UI {

Canvas* GraphicRaycaster::canvas() const { return gameObject()->GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
  const Canvas* c = canvas();
  if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
  return c->worldCamera();
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<Graphic*>& results) const {
  results.clear();
  const Canvas* own = canvas();
  if (!own || !own->isActiveAndEnabled()) return;
  const Camera* camera = eventCamera();
  std::vector<Graphic*> graphics;
  gameObject()->GetComponentsInChildren(graphics);
  for (Graphic* g : graphics) {
    // Each canvas casts for its own graphics; nested canvases have their raycasters.
    if (g->canvas() != own || !g->raycastTarget() || !g->IsDrawn()) continue;
    const CanvasRenderer* cr = g->canvasRenderer();
    if (cr && cr->cull()) continue;
    const RectTransform* rt = g->rectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, camera)) continue;
    if (ignoreReversed_ && camera) {
      const Vector3 facing = g->transform()->rotation() * Vector3(0, 0, 1);
      if (glm::dot(camera->transform()->forward(), facing) <= 0) continue;
    }
    if (!CanvasGroup::BlocksRaycasts(g->gameObject())) continue;
    results.push_back(g);
  }
  // Hierarchy order is draw order: the last drawn is on top.
  std::reverse(results.begin(), results.end());
}

}  // namespace Runtime::UI
