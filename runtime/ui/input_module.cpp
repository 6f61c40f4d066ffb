/*
 * Turns device state into events on game objects, once per Process call. Touches and the mouse
 * each own a pointer event that lives across frames in one map. A pointer is positioned, cast
 * against the UI, then run through press or release, hover and drag, and these steps share the
 * press, drag and hover fields of that event. Keyboard-like input goes to the selected object
 * instead, as update, move, submit and cancel events, where a used event stops the later ones.
 */
#include "runtime/ui/input_module.h"

#include <algorithm>
#include <cmath>

#include "runtime/clock.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace Runtime::UI {
namespace {

// Key of the mouse's event in the map that finger ids also index.
constexpr int kMouseLeftId = -1;
constexpr float kClickInterval = 0.3f;

const RaycastResult* FirstHit(const std::vector<RaycastResult>& results) {
  for (const RaycastResult& r : results)
    if (r.isValid()) return &r;
  return nullptr;
}

// Compares squared lengths, which needs no square root. With a threshold of 10, a move of (6, 8)
// gives 36 + 64 = 100 and just starts the drag.
bool ShouldStartDrag(Vector2 press, Vector2 current, float threshold, bool useThreshold) {
  if (!useThreshold) return true;
  const Vector2 d = press - current;
  return d.x * d.x + d.y * d.y >= threshold * threshold;
}

}  // namespace

// The module must sit on the event system's own object; callers handle null.
EventSystem* BaseInputModule::eventSystem() const { return gameObject()->GetComponent<EventSystem>(); }

// The override wins each time it is set. Otherwise the object's own BaseInput is looked up once
// and kept, and one is added if there is none.
BaseInput* BaseInputModule::input() const {
  if (BaseInput* o = override_.Get()) return o;
  if (!default_.Get()) {
    default_.Reset(gameObject()->GetComponent<BaseInput>());
    if (!default_.Get()) default_.Reset(gameObject()->AddComponent<BaseInput>());
  }
  return default_.Get();
}

// Hover covers the object under the pointer and its ancestors. Moving from a child A to its
// sibling B exits A and enters B, while their parent gets neither event.
void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
  if (!newEnter || !data.pointerEnter.Get()) {
    // Walks a copy, because a handler may change the hovered list while it runs.
    for (const Ref<GameObject>& h : std::vector<Ref<GameObject>>(data.hovered))
      ExecuteEvents::Execute(h.Get(), data, EventKind::PointerExit);
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter.Reset(nullptr);
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnter) return;
  // The common parent of the old and the new object stays entered.
  GameObject* common = nullptr;
  if (GameObject* old = data.pointerEnter.Get()) {
    // Finds the nearest ancestor of the old object that is also the new object or one of its
    // ancestors. It stays null when the two share no root, and then both chains are walked to the
    // top.
    for (Transform* t = old->transform(); t && !common; t = t->parent())
      for (Transform* n = newEnter->transform(); n; n = n->parent())
        if (n == t) {
          common = t->gameObject();
          break;
        }
    for (Transform* t = old->transform(); t && t->gameObject() != common; t = t->parent()) {
      ExecuteEvents::Execute(t->gameObject(), data, EventKind::PointerExit);
      std::erase_if(data.hovered, [&](const Ref<GameObject>& h) { return h.Get() == t->gameObject(); });
    }
  }
  data.pointerEnter.Reset(newEnter);
  // Runs from the new object upwards and stops below the common parent, so moving from a child to
  // its own parent enters nothing.
  for (Transform* t = newEnter->transform(); t && t->gameObject() != common; t = t->parent()) {
    ExecuteEvents::Execute(t->gameObject(), data, EventKind::PointerEnter);
    data.hovered.emplace_back(t->gameObject());
  }
}

PointerEventData* StandaloneInputModule::touchPointerData(int fingerId) {
  auto it = pointers_.find(fingerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& StandaloneInputModule::PointerData(int id, bool& created) {
  // Indexing inserts an empty slot for an unknown id, so a null slot marks a new pointer. Callers
  // use `created` to avoid a delta from a position that was never set.
  auto& slot = pointers_[id];
  created = !slot;
  if (created) {
    slot = std::make_unique<PointerEventData>(eventSystem());
    slot->pointerId = id;
  }
  return *slot;
}

void StandaloneInputModule::Cast(PointerEventData& data) {
  EventSystem* system = eventSystem();
  if (system)
    system->RaycastAll(data, raycastResults_);
  else
    raycastResults_.clear();
  const RaycastResult* hit = FirstHit(raycastResults_);
  // A miss stores an empty result, so the object hit last frame does not linger as the current
  // one.
  data.pointerCurrentRaycast = hit ? *hit : RaycastResult{};
  raycastResults_.clear();
}

void StandaloneInputModule::Process() {
  bool used = SendUpdateEventToSelectedObject();
  const bool touched = ProcessTouchEvents();
  // The mouse is skipped in a frame with touches, so one gesture is not handled as two pointers.
  if (!EventSystem::ignoreMouseEventProcess && !touched && input()->mousePresent()) ProcessMouseEvent();
  EventSystem* system = eventSystem();
  if (system && system->sendNavigationEvents()) {
    // Navigation yields to the selected object: a used update event skips move and submit, and a
    // used move skips submit.
    if (!used) used |= SendMoveEventToSelectedObject();
    if (!used) SendSubmitEventToSelectedObject();
  }
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject() {
  EventSystem* system = eventSystem();
  if (!system || !system->currentSelectedGameObject()) return false;
  BaseEventData data(system);
  ExecuteEvents::Execute(system->currentSelectedGameObject(), data, EventKind::UpdateSelected);
  return data.used();
}

bool StandaloneInputModule::ProcessTouchEvents() {
  BaseInput* in = input();
  const int count = in->touchCount();
  for (int i = 0; i < count; ++i) {
    const Touch touch = in->GetTouch(i);
    // Indirect touches send no pointer events, but they still count in the return value and so
    // hold back the mouse.
    if (touch.type == TouchType::Indirect) continue;
    bool created = false;
    PointerEventData& data = PointerData(touch.fingerId, created);
    data.Reset();
    data.fingerId = touch.fingerId;
    // Must come before the position is overwritten, as it needs last frame's value.
    data.delta = created ? Vector2(0, 0) : touch.position - data.position;
    data.position = touch.position;
    data.button = PointerEventData::InputButton::Left;
    // A finger first seen in a later phase still gets a press, so its release never comes without
    // one. If that phase is Ended, press and release both run in this frame.
    const bool pressed = created || touch.phase == TouchPhase::Began;
    const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (pressed) data.delta = Vector2(0, 0);
    Cast(data);
    ProcessPress(data, pressed, released);
    if (!released) {
      ProcessMove(data);
      ProcessDrag(data);
    } else {
      // Ends the finger's event; `data` dangles from here on, so nothing may use it after this.
      pointers_.erase(touch.fingerId);
    }
  }
  return count > 0;
}

void StandaloneInputModule::ProcessMouseEvent() {
  BaseInput* in = input();
  bool created = false;
  PointerEventData& data = PointerData(kMouseLeftId, created);
  data.Reset();
  data.fingerId = -1;
  const Vector2 pos = in->mousePosition();
  data.delta = created ? Vector2(0, 0) : pos - data.position;
  data.position = pos;
  data.scrollDelta = in->mouseScrollDelta();
  Cast(data);
  ProcessPress(data, in->GetMouseButtonDown(0), in->GetMouseButtonUp(0));
  // A release has just exited everything, so this enters the object under the mouse again.
  ProcessMove(data);
  ProcessDrag(data);
  // BaseInput itself reports no scrolling, so this needs a source that overrides mouseScrollDelta.
  if (data.scrollDelta.x != 0 || data.scrollDelta.y != 0)
    ExecuteEvents::ExecuteHierarchy(data.pointerCurrentRaycast.gameObject.Get(), data, EventKind::Scroll);
}

// Press and release may both arrive in one call, and the press must run first because the release
// reads the fields it sets.
void StandaloneInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released) {
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = Vector2(0, 0);
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    EventSystem* system = eventSystem();
    // Pressing anywhere that does not lead to the selected object clears the selection.
    if (system && system->currentSelectedGameObject() &&
        ExecuteEvents::GetEventHandler(over, EventKind::Select) != system->currentSelectedGameObject())
      system->SetSelectedGameObject(nullptr, &data);
    if (data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);
    GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over, data, EventKind::PointerDown);
    // An object that handles clicks but not presses still becomes the pressed object, or its click
    // could not be matched on release.
    if (!newPressed) newPressed = ExecuteEvents::GetEventHandler(over, EventKind::PointerClick);
    const float now = Time::unscaledTime();
    if (newPressed && newPressed == data.pointerPress.Get() && now - data.clickTime < kClickInterval)
      ++data.clickCount;
    else
      data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress.Reset(newPressed);
    data.rawPointerPress.Reset(over);
    data.pointerDrag.Reset(ExecuteEvents::GetEventHandler(over, EventKind::Drag));
    if (data.pointerDrag.Get())
      ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventKind::InitializePotentialDrag);
  }
  if (released) {
    ExecuteEvents::Execute(data.pointerPress.Get(), data, EventKind::PointerUp);
    GameObject* upHandler = ExecuteEvents::GetEventHandler(over, EventKind::PointerClick);
    // A click needs the release to land on the same click handler as the press: pressing A and
    // releasing over B sends A a PointerUp only. A drop is tried only when there is no click.
    if (data.pointerPress.Get() && data.pointerPress.Get() == upHandler && data.eligibleForClick)
      ExecuteEvents::Execute(data.pointerPress.Get(), data, EventKind::PointerClick);
    else if (data.pointerDrag.Get() && data.dragging)
      ExecuteEvents::ExecuteHierarchy(over, data, EventKind::Drop);
    data.eligibleForClick = false;
    data.pointerPress.Reset(nullptr);
    data.rawPointerPress.Reset(nullptr);
    // EndDrag comes after Drop and while `dragging` is still true; the flag and the drag object
    // are cleared only afterwards.
    if (data.pointerDrag.Get() && data.dragging) ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventKind::EndDrag);
    data.dragging = false;
    data.pointerDrag.Reset(nullptr);
    HandlePointerExitAndEnter(data, nullptr);
  }
}

void StandaloneInputModule::ProcessMove(PointerEventData& data) {
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  if (data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);
}

void StandaloneInputModule::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag.Get()) return;
  EventSystem* system = eventSystem();
  const float threshold = system ? static_cast<float>(system->pixelDragThreshold()) : 10.0f;
  if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
    // BeginDrag is sent once per drag, and the first Drag follows in the same call.
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventKind::BeginDrag);
    data.dragging = true;
  }
  if (!data.dragging) return;
  // When the drag belongs to another object than the press, such as a list dragged by a button in
  // it, the press is ended and can no longer click. An object that handles both keeps its press.
  if (data.pointerPress.Get() != data.pointerDrag.Get()) {
    ExecuteEvents::Execute(data.pointerPress.Get(), data, EventKind::PointerUp);
    data.eligibleForClick = false;
    data.pointerPress.Reset(nullptr);
    data.rawPointerPress.Reset(nullptr);
  }
  ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventKind::Drag);
}

// Needs an event system, which Process has checked.
bool StandaloneInputModule::SendMoveEventToSelectedObject() {
  EventSystem* system = eventSystem();
  BaseInput* in = input();
  const Vector2 move(in->GetAxisRaw("Horizontal"), in->GetAxisRaw("Vertical"));
  if (move.x == 0 && move.y == 0) return false;
  AxisEventData data(system);
  data.moveVector = move;
  // The larger axis wins and a tie goes to the vertical one: (-0.8, 0.3) is Left, (0.5, 0.5) is
  // Up.
  if (std::abs(move.x) > std::abs(move.y))
    data.moveDir = move.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  else
    data.moveDir = move.y > 0 ? MoveDirection::Up : MoveDirection::Down;
  ExecuteEvents::Execute(system->currentSelectedGameObject(), data, EventKind::Move);
  return data.used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject() {
  EventSystem* system = eventSystem();
  GameObject* selected = system->currentSelectedGameObject();
  if (!selected) return false;
  BaseEventData data(system);
  BaseInput* in = input();
  // Both buttons in one frame send both events, on the same data.
  if (in->GetButtonDown("Submit")) ExecuteEvents::Execute(selected, data, EventKind::Submit);
  if (in->GetButtonDown("Cancel")) ExecuteEvents::Execute(selected, data, EventKind::Cancel);
  return data.used();
}

bool StandaloneInputModule::IsRaycastHitAny(Vector2 position) {
  EventSystem* system = eventSystem();
  if (!system) return false;
  if (!hitAnyEvent_) hitAnyEvent_ = std::make_unique<PointerEventData>(system);
  hitAnyEvent_->position = position;
  // Uses its own event and list, so a query leaves the pointers' state alone.
  system->RaycastAll(*hitAnyEvent_, hitAnyResults_, true);
  const bool any = !hitAnyResults_.empty();
  hitAnyResults_.clear();
  return any;
}

}  // namespace Runtime::UI
