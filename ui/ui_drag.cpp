/*
 * Carries a drag from start to release: the start lifts the item above other UI with an overriding
 * canvas and records its position, each move puts it under the pointer, and the end undoes both
 * through Resume. The drop runs on the receiving slot, which reads the data from the dragged
 * item's own UIDrag.
 */
#include "ui/ui_drag.h"

#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/rect_transform_utility.h"

namespace Vantor {

using Runtime::UI::Canvas;

void UIDrag::OnBeginDrag(Runtime::UI::PointerEventData&) {
  if (!isCanDrag) return;
  Canvas* canvas = gameObject()->GetComponent<Canvas>();
  if (!canvas) canvas = gameObject()->AddComponent<Canvas>();
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(kDragSortingOrder);
  // Recorded before the callbacks run, so one that moves the item does not change where it
  // returns.
  orginalPos = transform()->position();
  // Looping over a copy lets a callback add or remove listeners without breaking the loop.
  const auto callbacks = beginDrag_;
  for (const auto& [id, c] : callbacks) c();
  Runtime::Debug::Log("OnBeginDrag");
}

void UIDrag::OnDrag(Runtime::UI::PointerEventData& e) {
  if (!isCanDrag) return;
  auto* rt = gameObject()->GetComponent<Runtime::RectTransform>();
  Runtime::Vector3 world;
  if (rt && Runtime::UI::RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, e.position, e.pressEventCamera(),
                                                                                  world))
    transform()->SetPosition(world);
}

void UIDrag::OnEndDrag(Runtime::UI::PointerEventData&) {
  if (!isCanDrag) return;
  // Comes first, so the end callbacks run after the item has been put back.
  Resume();
  const auto callbacks = endDrag_;
  for (const auto& [id, c] : callbacks) c();
  Runtime::Debug::Log("OnEndDrag");
}

void UIDrag::Resume() {
  // The zero position stands for "not recorded": such an item stays where it was dropped.
  if (orginalPos != Runtime::Vector3(0, 0, 0)) transform()->SetPosition(orginalPos);
  if (Canvas* canvas = gameObject()->GetComponent<Canvas>()) Runtime::Object::Destroy(canvas);
}

void UIDrag::OnDrop(Runtime::UI::PointerEventData& e) {
  Runtime::GameObject* dragged = e.pointerDrag.Get();
  UIDrag* source = dragged ? dragged->GetComponent<UIDrag>() : nullptr;
  // isCanDrop is the slot's own switch; a dragged object without a UIDrag is ignored.
  if (!isCanDrop || !source) return;
  const auto callbacks = drop_;
  for (const auto& [id, c] : callbacks) c(source->GetDragData(), dragged);
  Runtime::Debug::Log("OnDrop");
}

}  // namespace Vantor
