/*
 * Routes input events to components. Enabled systems, raycasters and swipe stops are kept in
 * process-wide state; the system enabled last is the current one, and only its Update does any
 * work, running the first supported input module. RaycastAll gathers and sorts hits. ExecuteEvents
 * finds a handler by walking up the parents, then calls the matching components through Dispatch,
 * which maps an event kind to its handler interface.
 */
#include "runtime/ui/event_system.h"

#include <algorithm>

#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/ui/graphic_raycaster.h"
#include "runtime/ui/input_module.h"

namespace Runtime::UI {
namespace {

int g_clicks = 0;

std::vector<EventSystem*>& Systems() {
  static std::vector<EventSystem*> systems;
  return systems;
}

std::vector<GraphicRaycaster*>& Raycasters() {
  static std::vector<GraphicRaycaster*> raycasters;
  return raycasters;
}

// Tests by dynamic_cast whether the component implements H. The static_cast of the data is
// unchecked, so the caller must pass the event data type that the handler method takes; with
// `call` false the data is not touched.
template <class H, class D>
bool Run(Component* c, BaseEventData& data, void (H::*method)(D&), bool call) {
  auto* h = dynamic_cast<H*>(c);
  if (!h) return false;
  if (call) (h->*method)(static_cast<D&>(data));
  return true;
}

// Whether `c` handles `kind`, and when `call`, runs its handler.
bool Dispatch(Component* c, BaseEventData& d, EventKind kind, bool call) {
  switch (kind) {
    case EventKind::PointerEnter: return Run(c, d, &IPointerEnterHandler::OnPointerEnter, call);
    case EventKind::PointerExit: return Run(c, d, &IPointerExitHandler::OnPointerExit, call);
    case EventKind::PointerDown: return Run(c, d, &IPointerDownHandler::OnPointerDown, call);
    case EventKind::PointerUp: return Run(c, d, &IPointerUpHandler::OnPointerUp, call);
    case EventKind::PointerClick: return Run(c, d, &IPointerClickHandler::OnPointerClick, call);
    case EventKind::InitializePotentialDrag:
      return Run(c, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag, call);
    case EventKind::BeginDrag: return Run(c, d, &IBeginDragHandler::OnBeginDrag, call);
    case EventKind::Drag: return Run(c, d, &IDragHandler::OnDrag, call);
    case EventKind::EndDrag: return Run(c, d, &IEndDragHandler::OnEndDrag, call);
    case EventKind::Drop: return Run(c, d, &IDropHandler::OnDrop, call);
    case EventKind::Scroll: return Run(c, d, &IScrollHandler::OnScroll, call);
    case EventKind::UpdateSelected: return Run(c, d, &IUpdateSelectedHandler::OnUpdateSelected, call);
    case EventKind::Select: return Run(c, d, &ISelectHandler::OnSelect, call);
    case EventKind::Deselect: return Run(c, d, &IDeselectHandler::OnDeselect, call);
    case EventKind::Move: return Run(c, d, &IMoveHandler::OnMove, call);
    case EventKind::Submit: return Run(c, d, &ISubmitHandler::OnSubmit, call);
    case EventKind::Cancel: return Run(c, d, &ICancelHandler::OnCancel, call);
  }
  return false;
}

// The shared dummy data is enough because `call` is false and no handler runs.
bool Receives(Component* c, EventKind kind) {
  static BaseEventData none;
  return c->isActiveAndEnabled() && Dispatch(c, none, kind, false);
}

}  // namespace

GameObject* BaseEventData::selectedObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

Camera* PointerEventData::pressEventCamera() const {
  return pointerPressRaycast.module ? pointerPressRaycast.module->eventCamera() : nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
  return pointerCurrentRaycast.module ? pointerCurrentRaycast.module->eventCamera() : nullptr;
}

bool ExecuteEvents::CanHandle(GameObject* target, EventKind kind) {
  if (!target || !target->activeInHierarchy()) return false;
  for (Component* c : target->components())
    if (Receives(c, kind)) return true;
  return false;
}

bool ExecuteEvents::Execute(GameObject* target, BaseEventData& data, EventKind kind) {
  if (!target || !target->activeInHierarchy()) return false;
  std::vector<Ref<Component>> handlers;
  // The list is fixed before the first call, so a component added by a handler does not get this
  // event.
  for (Component* c : target->components())
    if (Receives(c, kind)) handlers.emplace_back(c);
  bool ran = false;
  // A handler may destroy or disable the others: each is asked again.
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    if (c && Receives(c, kind)) {
      Dispatch(c, data, kind, true);
      ran = true;
    }
  }
  // Counted once per event, however many components on the object handled it.
  if (ran && kind == EventKind::PointerClick) EventSystem::CountClick();
  return ran;
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* target, EventKind kind) {
  if (!target) return nullptr;
  for (Transform* t = target->transform(); t; t = t->parent())
    if (CanHandle(t->gameObject(), kind)) return t->gameObject();
  return nullptr;
}

// Only the nearest object that can handle the event gets it, with no retry further up; null means
// that no handler ran.
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* target, BaseEventData& data, EventKind kind) {
  GameObject* handler = GetEventHandler(target, kind);
  if (handler && Execute(handler, data, kind)) return handler;
  return nullptr;
}

bool RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  // Depth is compared only between hits from the same module; otherwise the distance decides next.
  if (a.module == b.module && a.depth != b.depth) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}

// --- swipe stops ---
bool EventSystem::ignoreMouseEventProcess = false;
bool EventSystem::isRaycastIsStopOptimize = false;
bool EventSystem::s_raycastIsStopInSwipe = false;
// The two arrays run in parallel: a slot holds a finger and the frame its stop began, and -1 marks
// it free.
std::array<int, EventSystem::kRaycastStopSlots> EventSystem::s_raycastStopFigerids{-1, -1, -1, -1, -1};
std::array<int, EventSystem::kRaycastStopSlots> EventSystem::s_raycastStopFrameCounts{-1, -1, -1, -1, -1};
int EventSystem::s_raycastStopFrameCount = 0;

// When every slot is taken by other fingers, the loop ends without recording this one, so
// RaycastAll does not hold back its rays.
void EventSystem::BeginSwipeRaycastStop(int fingerId) {
  s_raycastIsStopInSwipe = true;
  for (int i = 0; i < kRaycastStopSlots; ++i) {
    if (s_raycastStopFigerids[i] == fingerId || s_raycastStopFigerids[i] == -1) {
      s_raycastStopFigerids[i] = fingerId;
      s_raycastStopFrameCounts[i] = s_raycastStopFrameCount;
      return;
    }
  }
}

void EventSystem::EndSwipeRaycastStop(int fingerId) {
  s_raycastIsStopInSwipe = false;
  for (int i = 0; i < kRaycastStopSlots; ++i) {
    if (s_raycastStopFigerids[i] == fingerId) {
      s_raycastStopFigerids[i] = -1;
      s_raycastStopFrameCounts[i] = -1;
      return;
    }
  }
}

void EventSystem::ClearSwipeRaycastStops() {
  s_raycastStopFigerids.fill(-1);
  s_raycastStopFrameCounts.fill(-1);
}

void EventSystem::ResetSwipeState() {
  ignoreMouseEventProcess = false;
  isRaycastIsStopOptimize = false;
  s_raycastIsStopInSwipe = false;
  ClearSwipeRaycastStops();
  s_raycastStopFrameCount = 0;
}

// --- the system ---
EventSystem* EventSystem::current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() {
  // Erasing first keeps one entry per system and moves a re-enabled one to the back. With A and
  // then B enabled, B is current; disabling B makes A current again.
  std::erase(Systems(), this);
  Systems().push_back(this);
}

void EventSystem::OnDisable() { std::erase(Systems(), this); }

void EventSystem::Update() {
  if (current() != this) return;
  // Frame clock for the swipe stops; it advances once per Update of the current system, so it
  // stands still while none is enabled.
  ++s_raycastStopFrameCount;
  // Kept between frames: the idle frame must not allocate.
  std::vector<BaseInputModule*>& modules = modulesScratch_;
  modules.clear();
  gameObject()->GetComponents(modules);
  for (BaseInputModule* m : modules)
    if (m->isActiveAndEnabled()) m->UpdateModule();
  // Every enabled module was updated above, but only the first supported one processes input.
  // Enabled is asked again because an update may have switched a module off.
  for (BaseInputModule* m : modules) {
    if (m->isActiveAndEnabled() && m->IsModuleSupported()) {
      m->Process();
      break;
    }
  }
}

// Null clears the selection. The old object gets Deselect while selected_ still refers to it, then
// the new one gets Select; Execute does nothing for a null or inactive object.
void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* data) {
  if (selecting_) return;  // a select handler that selects again is ignored
  if (selected_.Get() == selected) return;
  BaseEventData own(this);
  BaseEventData& d = data ? *data : own;
  selecting_ = true;
  ExecuteEvents::Execute(selected_.Get(), d, EventKind::Deselect);
  selected_.Reset(selected);
  ExecuteEvents::Execute(selected, d, EventKind::Select);
  selecting_ = false;
}

void EventSystem::RegisterRaycaster(GraphicRaycaster* raycaster) {
  if (std::find(Raycasters().begin(), Raycasters().end(), raycaster) == Raycasters().end())
    Raycasters().push_back(raycaster);
}

void EventSystem::UnregisterRaycaster(GraphicRaycaster* raycaster) { std::erase(Raycasters(), raycaster); }

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results, bool isForceRaycast) {
  results.clear();
  // Both flags must be set for a stop to apply, and a forced raycast passes it. A stop begun at
  // frame 10 lets rays through in frames 10 and 11 and gives no hits from frame 12 on.
  if (isRaycastIsStopOptimize && s_raycastIsStopInSwipe && !isForceRaycast) {
    for (int i = 0; i < kRaycastStopSlots; ++i)
      if (s_raycastStopFigerids[i] == data.fingerId && s_raycastStopFrameCount - s_raycastStopFrameCounts[i] > 1)
        return;
  }
  for (GraphicRaycaster* r : Raycasters())
    if (r && r->isActiveAndEnabled()) r->Raycast(data, results);
  // Stable, so hits that compare equal keep the order in which they were gathered.
  std::stable_sort(results.begin(), results.end(), RaycastComparer);
}

// Sends a click without a raycast and without down or up events. The handler may be a parent of
// the target: pointerPress names the handler, rawPointerPress the target. The result is false if
// the target is null or inactive, or nothing handles the click.
bool EventSystem::InjectClick(GameObject* target) {
  if (!target || !target->activeInHierarchy()) return false;
  PointerEventData data(current());
  data.position = Vector2(0, 0);
  data.pointerCurrentRaycast.gameObject.Reset(target);
  GameObject* handler = ExecuteEvents::GetEventHandler(target, EventKind::PointerClick);
  if (!handler) return false;
  data.pointerPress.Reset(handler);
  data.rawPointerPress.Reset(target);
  data.eligibleForClick = true;
  data.clickCount = 1;
  return ExecuteEvents::Execute(handler, data, EventKind::PointerClick);
}

int EventSystem::clickCount() { return g_clicks; }
void EventSystem::CountClick() { ++g_clicks; }

}  // namespace Runtime::UI
