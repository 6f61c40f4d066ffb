// The UI input modules: the base the event system ticks, and the standalone
// module that turns touches and the mouse into pointer events (press,
// release, click, drag past the threshold, drop, enter and exit) and the
// axes and buttons into move and submit. The device is read through a base
// input source that an override may replace. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/input/input.h"
#include "runtime/scene/component.h"
#include "runtime/ui/event_system.h"

namespace Runtime::UI {

// What the module reads of the device; the default reads runtime/input.
class BaseInput : public MonoBehaviour {
  RUNTIME_OBJECT(BaseInput, MonoBehaviour)
 public:
  BaseInput() = default;
  BaseInput(const BaseInput&) = default;
  virtual bool touchSupported() const { return Input::touchSupported(); }
  virtual int touchCount() const { return Input::touchCount(); }
  virtual Touch GetTouch(int index) const { return Input::GetTouch(index); }
  virtual bool mousePresent() const { return Input::mousePresent(); }
  virtual Vector2 mousePosition() const { return Vector2(Input::mousePosition()); }
  virtual Vector2 mouseScrollDelta() const { return {0, 0}; }
  virtual bool GetMouseButtonDown(int button) const { return Input::GetMouseButtonDown(button); }
  virtual bool GetMouseButtonUp(int button) const { return Input::GetMouseButtonUp(button); }
  virtual bool GetMouseButton(int button) const { return Input::GetMouseButton(button); }
  virtual float GetAxisRaw(const std::string& axis) const { return Input::GetAxisRaw(axis); }
  virtual bool GetButtonDown(const std::string& button) const { return Input::GetButtonDown(button); }
};

class BaseInputModule : public MonoBehaviour {
  RUNTIME_TYPE(BaseInputModule, MonoBehaviour)
 public:
  EventSystem* eventSystem() const;
  // The source read: the override when set, else a default one.
  BaseInput* input() const;
  BaseInput* inputOverride() const { return override_.Get(); }
  void SetInputOverride(BaseInput* input) { override_.Reset(input); }

  virtual void UpdateModule() {}
  virtual bool IsModuleSupported() const { return true; }
  virtual void Process() = 0;

 protected:
  BaseInputModule() = default;
  BaseInputModule(const BaseInputModule& other) : MonoBehaviour(other) {}
  // Exit up the old hover chain and enter down the new one, up to their common parent.
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
  std::vector<RaycastResult> raycastResults_;

 private:
  Ref<BaseInput> override_;
  mutable Ref<BaseInput> default_;
};

class StandaloneInputModule final : public BaseInputModule {
  RUNTIME_OBJECT(StandaloneInputModule, BaseInputModule)
 public:
  StandaloneInputModule() = default;
  StandaloneInputModule(const StandaloneInputModule& other) : BaseInputModule(other) {}

  void Process() override;
  // Whether any UI lies under `position`; ignores the swipe stops. Reuses one
  // event and one result list.
  bool IsRaycastHitAny(Vector2 position);
  // The pointer event of a finger, while it is held (tests, tools).
  PointerEventData* touchPointerData(int fingerId);

 private:
  bool SendUpdateEventToSelectedObject();
  bool ProcessTouchEvents();
  void ProcessMouseEvent();
  bool SendMoveEventToSelectedObject();
  bool SendSubmitEventToSelectedObject();
  PointerEventData& PointerData(int id, bool& created);
  void Cast(PointerEventData& data);
  void ProcessPress(PointerEventData& data, bool pressed, bool released);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);

  std::map<int, std::unique_ptr<PointerEventData>> pointers_;
  std::unique_ptr<PointerEventData> hitAnyEvent_;
  std::vector<RaycastResult> hitAnyResults_;
};

}  // namespace Runtime::UI
