// The UI event system, headless. Pointer input comes from the input module
// (runtime/ui/input_module.h) reading runtime/input, or by injection: a
// click on an object goes, like a pointer click, to the nearest object at or
// above it that has an enabled click handler. The raycast of all registered
// raycasters may be skipped for a finger that a gesture marked as swiping.
// Main thread only.
#pragma once

#include <array>
#include <vector>

#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

namespace Runtime {
class Camera;
}  // namespace Runtime

namespace Runtime::UI {

class EventSystem;
class GraphicRaycaster;
class BaseInputModule;

enum class MoveDirection : int { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class BaseEventData {
 public:
  explicit BaseEventData(EventSystem* system = nullptr) : eventSystem_(system) {}
  virtual ~BaseEventData() = default;
  EventSystem* eventSystem() const { return eventSystem_; }
  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  GameObject* selectedObject() const;

 private:
  EventSystem* eventSystem_;
  bool used_ = false;
};

class AxisEventData : public BaseEventData {
 public:
  using BaseEventData::BaseEventData;
  Vector2 moveVector{0, 0};
  MoveDirection moveDir = MoveDirection::None;
};

struct RaycastResult {
  Ref<GameObject> gameObject;
  GraphicRaycaster* module = nullptr;
  float distance = 0;
  int index = 0;
  int depth = 0;
  int sortingLayer = 0;
  int sortingOrder = 0;
  Vector2 screenPosition{0, 0};
  bool isValid() const { return gameObject.Get() != nullptr; }
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton : int { Left = 0, Right = 1, Middle = 2 };
  using BaseEventData::BaseEventData;

  int pointerId = -1;
  // The touch that made the event; -1 for the mouse.
  int fingerId = -1;
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerDrag;
  std::vector<Ref<GameObject>> hovered;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;
  Vector2 scrollDelta{0, 0};
  InputButton button = InputButton::Left;

  Camera* pressEventCamera() const;
  Camera* enterEventCamera() const;
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

// --- handlers: one interface per notification ---
#define RUNTIME_UI_HANDLER(Name, Method, Data)      \
  class Name {                                       \
   public:                                           \
    virtual void Method(Data& eventData) = 0;        \
                                                     \
   protected:                                        \
    ~Name() = default;                               \
  };
RUNTIME_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData)
RUNTIME_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData)
RUNTIME_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData)
RUNTIME_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData)
RUNTIME_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData)
RUNTIME_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
RUNTIME_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData)
RUNTIME_UI_HANDLER(IDragHandler, OnDrag, PointerEventData)
RUNTIME_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData)
RUNTIME_UI_HANDLER(IDropHandler, OnDrop, PointerEventData)
RUNTIME_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData)
RUNTIME_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
RUNTIME_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData)
RUNTIME_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData)
RUNTIME_UI_HANDLER(IMoveHandler, OnMove, AxisEventData)
RUNTIME_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData)
RUNTIME_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData)
#undef RUNTIME_UI_HANDLER

enum class EventKind : int {
  PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, InitializePotentialDrag, BeginDrag, Drag,
  EndDrag, Drop, Scroll, UpdateSelected, Select, Deselect, Move, Submit, Cancel
};

// Delivery of one notification kind. The data must be of the kind's type
// (pointer data for pointer kinds, axis data for Move).
class ExecuteEvents {
 public:
  // Runs the kind's enabled handlers on `target`'s components only (no
  // bubbling); true when one ran.
  static bool Execute(GameObject* target, BaseEventData& data, EventKind kind);
  // The nearest object at or above `target` with an enabled handler of the kind.
  static GameObject* GetEventHandler(GameObject* target, EventKind kind);
  // Executes on GetEventHandler's object; returns it, or null.
  static GameObject* ExecuteHierarchy(GameObject* target, BaseEventData& data, EventKind kind);
  static bool CanHandle(GameObject* target, EventKind kind);
};

// The standard order of raycast hits: higher sorting layer, then order,
// then (same raycaster) depth first, then nearer, then the raycaster's own order.
bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

class EventSystem final : public MonoBehaviour {
  RUNTIME_OBJECT(EventSystem, MonoBehaviour)
 public:
  EventSystem() = default;
  EventSystem(const EventSystem& other) : MonoBehaviour(other), dragThreshold_(other.dragThreshold_) {}

  // The most recently enabled event system.
  static EventSystem* current();

  int pixelDragThreshold() const { return dragThreshold_; }
  void SetPixelDragThreshold(int pixels) { dragThreshold_ = pixels; }
  bool sendNavigationEvents() const { return sendNavigation_; }
  void SetSendNavigationEvents(bool value) { sendNavigation_ = value; }
  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  // Deselects the old object and selects the new one (each told once).
  void SetSelectedGameObject(GameObject* selected, BaseEventData* data = nullptr);

  // Raises the raycast-stop frame counter, then ticks the input modules.
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  // Replaces `results` with the hits of every registered, active raycaster,
  // sorted; a finger marked as swiping for more than a frame finds nothing
  // unless `isForceRaycast`.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results, bool isForceRaycast = false);

  static void RegisterRaycaster(GraphicRaycaster* raycaster);
  static void UnregisterRaycaster(GraphicRaycaster* raycaster);

  // --- swipe raycast stops (process-wide) ---
  static constexpr int kRaycastStopSlots = 5;
  static bool ignoreMouseEventProcess;
  static bool isRaycastIsStopOptimize;
  static bool s_raycastIsStopInSwipe;
  static std::array<int, kRaycastStopSlots> s_raycastStopFigerids;
  static std::array<int, kRaycastStopSlots> s_raycastStopFrameCounts;
  static int s_raycastStopFrameCount;
  static void BeginSwipeRaycastStop(int fingerId);
  static void EndSwipeRaycastStop(int fingerId);
  static void ClearSwipeRaycastStops();
  static void SetRaycastStopOptimize(bool value) { isRaycastIsStopOptimize = value; }
  // Back to the start-up values (tests).
  static void ResetSwipeState();

  // Clicks `target` without a pointer; false when it is missing, inactive in
  // the hierarchy, or nothing at or above it handles clicks.
  static bool InjectClick(GameObject* target);
  // Clicks handled since start-up, injected or by the input modules.
  static int clickCount();
  static void CountClick();

 private:
  std::vector<BaseInputModule*> modulesScratch_;
  int dragThreshold_ = 10;
  bool sendNavigation_ = true;
  Ref<GameObject> selected_;
  bool selecting_ = false;
};

}  // namespace Runtime::UI
