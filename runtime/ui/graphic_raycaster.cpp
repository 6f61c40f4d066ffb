/*
 * Finds which graphics of one canvas lie under a screen point, topmost first. Enabling the
 * component registers it with the event system and disabling removes it. The pointer overload runs
 * the graphic overload into hits_ and turns each hit into a result with the values used for
 * sorting across raycasters.
 */
#include "runtime/ui/graphic_raycaster.h"

#include <algorithm>

#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/graphic.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/rect_transform_utility.h"

namespace Runtime::UI {

Canvas* GraphicRaycaster::canvas() const { return gameObject()->GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
  const Canvas* c = canvas();
  // Null means an overlay canvas, a missing canvas or no camera set; the facing test and the
  // distance are then left out.
  if (!c || c->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
  return c->worldCamera();
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<Graphic*>& results) const {
  results.clear();
  const Canvas* own = canvas();
  if (!own || !own->isActiveAndEnabled()) return;
  const Camera* camera = eventCamera();
  // Scratch storage kept between calls, overwritten by the next raycast.
  std::vector<Graphic*>& graphics = graphics_;
  graphics.clear();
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
      // With the camera looking along (0, 0, 1), a graphic turned 180 degrees about y faces (0, 0,
      // -1); the dot product is -1 and it is skipped. Edge-on graphics give 0 and are skipped too.
      if (glm::dot(camera->transform()->forward(), facing) <= 0) continue;
    }
    if (!CanvasGroup::BlocksRaycasts(g->gameObject())) continue;
    results.push_back(g);
  }
  // Hierarchy order is draw order: the last drawn is on top.
  std::reverse(results.begin(), results.end());
}

void GraphicRaycaster::OnEnable() { EventSystem::RegisterRaycaster(this); }
void GraphicRaycaster::OnDisable() { EventSystem::UnregisterRaycaster(this); }

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) const {
  Raycast(data.position, hits_);
  const Canvas* own = canvas();
  const Camera* camera = eventCamera();
  const int count = static_cast<int>(hits_.size());
  for (int i = 0; i < count; ++i) {
    Graphic* g = hits_[i];
    RaycastResult r;
    r.gameObject.Reset(g->gameObject());
    r.module = const_cast<GraphicRaycaster*>(this);
    // Three hits get depths 3, 2 and 1.
    r.depth = count - i;  // topmost first
    // Results are appended, unlike in the other overload, so with two hits already in the list the
    // numbering continues at 2.
    r.index = static_cast<int>(results.size());
    r.sortingOrder = own ? own->sortingOrder() : 0;
    r.screenPosition = data.position;
    if (camera)
      r.distance = glm::dot(g->transform()->position() - camera->transform()->position(), camera->transform()->forward());
    results.push_back(std::move(r));
  }
}

}  // namespace Runtime::UI
