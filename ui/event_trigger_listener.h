// The scripts' listener on a UI element: one multicast callback list per
// pointer, drag and selection notification. Its handlers replace the
// trigger's own, so entries set up on the trigger never run.
#pragma once

#include <functional>

#include "runtime/ui/event_trigger.h"

namespace Vantor {

using Runtime::UI::AxisEventData;
using Runtime::UI::BaseEventData;
using Runtime::UI::PointerEventData;

// The adders below append to the public lists; when the event system calls an override, Raise runs
// the list that belongs to it. Nothing here removes a callback or looks for duplicates, so adding
// the same one twice runs it twice.
class EventTriggerListener final : public Runtime::UI::EventTrigger {
  RUNTIME_OBJECT(EventTriggerListener, Runtime::UI::EventTrigger)
 public:
  using PointerEventDelegate = std::function<void(PointerEventData&)>;
  using BaseEventDelegate = std::function<void(BaseEventData&)>;
  using AxisEventDelegate = std::function<void(AxisEventData&)>;

  // A list that runs its callbacks in the order they were added.
  template <class D>
  struct Multicast {
    // The run order is the order in this vector. An empty std::function stored here throws
    // std::bad_function_call when its turn comes.
    std::vector<std::function<void(D&)>> callbacks;
    bool empty() const { return callbacks.empty(); }
    void operator()(D& data) const {
      // Additions made during a run take effect at the next notification. The std::function
      // objects are copied too, so a callback that changes its own by-value captures changes just
      // the copy; state that must last belongs behind a pointer or reference.
      const auto copy = callbacks;  // a callback may add or replace callbacks
      for (const auto& c : copy) c(data);
    }
  };

  // The copy constructor below suppresses the implicit default constructor, so it is asked for
  // here.
  EventTriggerListener() = default;
  // Callbacks belong to the scripts that added them: a copy starts without.
  EventTriggerListener(const EventTriggerListener& other) : EventTrigger(other) {}

  // The adders name these members directly, so a renamed list must be renamed in the macro calls
  // as well.
  Multicast<PointerEventData> BeginDragEvent;
  Multicast<BaseEventData> CancelEvent;
  Multicast<PointerEventData> DragEvent;
  Multicast<PointerEventData> DropEvent;
  Multicast<PointerEventData> EndDragEvent;
  Multicast<PointerEventData> PointerClickEvent;
  Multicast<PointerEventData> PointerDownEvent;
  Multicast<PointerEventData> PointerEnterEvent;
  Multicast<PointerEventData> PointerExitEvent;
  Multicast<PointerEventData> PointerUpEvent;
  Multicast<BaseEventData> SelectEvent;
  Multicast<BaseEventData> DeselectEvent;
  Multicast<BaseEventData> UpdateSelectedEvent;
  Multicast<AxisEventData> MoveEvent;

  void OnBeginDrag(PointerEventData& e) override { Raise(BeginDragEvent, e); }
  void OnCancel(BaseEventData& e) override { Raise(CancelEvent, e); }
  void OnDrag(PointerEventData& e) override { Raise(DragEvent, e); }
  void OnDrop(PointerEventData& e) override { Raise(DropEvent, e); }
  void OnEndDrag(PointerEventData& e) override { Raise(EndDragEvent, e); }
  void OnPointerClick(PointerEventData& e) override { Raise(PointerClickEvent, e); }
  void OnPointerDown(PointerEventData& e) override { Raise(PointerDownEvent, e); }
  void OnPointerEnter(PointerEventData& e) override { Raise(PointerEnterEvent, e); }
  void OnPointerExit(PointerEventData& e) override { Raise(PointerExitEvent, e); }
  void OnPointerUp(PointerEventData& e) override { Raise(PointerUpEvent, e); }
  void OnSelect(BaseEventData& e) override { Raise(SelectEvent, e); }
  void OnDeselect(BaseEventData& e) override { Raise(DeselectEvent, e); }
  void OnUpdateSelected(BaseEventData& e) override { Raise(UpdateSelectedEvent, e); }
  void OnMove(AxisEventData& e) override { Raise(MoveEvent, e); }

 private:
  // One template serves the pointer, base and axis lists. The empty test spares the vector copy
  // for notifications without a callback, which matters for frequent ones such as drags.
  template <class D>
  static void Raise(const Multicast<D>& list, D& e) {
    if (!list.empty()) list(e);
  }
};

// The adders the scripts and the widgets use.
struct EventTriggerListenerExtensions {
// Makes one static function per list that moves the callback to the list's end. The listener
// pointer is dereferenced unchecked, so callers must pass a live one.
#define VANTOR_LISTENER_ADDER(Name, List, D) \
  static void Name(EventTriggerListener* l, std::function<void(D&)> f) { l->List.callbacks.push_back(std::move(f)); }
  // The third argument must be the data type of the named list, since it fixes the callback's
  // signature: MoveEvent goes with AxisEventData.
  VANTOR_LISTENER_ADDER(AddBeginDragListener, BeginDragEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddCancelListener, CancelEvent, BaseEventData)
  VANTOR_LISTENER_ADDER(AddDeselectListener, DeselectEvent, BaseEventData)
  VANTOR_LISTENER_ADDER(AddDragListener, DragEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddDropListener, DropEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddEndDragListener, EndDragEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddMoveListener, MoveEvent, AxisEventData)
  VANTOR_LISTENER_ADDER(AddPointerClickListener, PointerClickEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddPointerDownListener, PointerDownEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddPointerEnterListener, PointerEnterEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddPointerExitListener, PointerExitEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddPointerUpListener, PointerUpEvent, PointerEventData)
  VANTOR_LISTENER_ADDER(AddSelectListener, SelectEvent, BaseEventData)
  VANTOR_LISTENER_ADDER(AddUpdateSelectedListener, UpdateSelectedEvent, BaseEventData)
#undef VANTOR_LISTENER_ADDER
};

}  // namespace Vantor
