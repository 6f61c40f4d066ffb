// The event trigger: a component that answers the pointer, drag and
// selection notifications by running the entries set up for each kind.
// Subclasses replace the handlers (each is virtual). Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/ui/event_system.h"
#include "runtime/ui/ui_event.h"

namespace Runtime::UI {

// Each handler passes its event to Run, which picks out the entries of that kind, so a subclass
// that replaces a handler loses those entries unless it calls the base method. The interfaces, not
// the entries, make the component a handler: an enabled trigger with an empty list is still the
// object found for a click, and its parents are not asked. Scroll, Submit and
// InitializePotentialDrag have no handler here, so this class runs no entry set to one of them.
class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IDragHandler,
                     public IDropHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public IUpdateSelectedHandler,
                     public IBeginDragHandler,
                     public IEndDragHandler,
                     public ICancelHandler {
  RUNTIME_OBJECT(EventTrigger, MonoBehaviour)
 public:
  struct Entry {
    EventKind eventID = EventKind::PointerClick;
    UIEvent<BaseEventData&> callback;
  };
  EventTrigger() = default;
  // The copy takes over the base part only and starts with an empty entry list.
  EventTrigger(const EventTrigger& other) : MonoBehaviour(other) {}

  std::vector<Entry>& triggers() { return triggers_; }

  void OnPointerEnter(PointerEventData& e) override { Run(EventKind::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Run(EventKind::PointerExit, e); }
  void OnDrag(PointerEventData& e) override { Run(EventKind::Drag, e); }
  void OnDrop(PointerEventData& e) override { Run(EventKind::Drop, e); }
  void OnPointerDown(PointerEventData& e) override { Run(EventKind::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Run(EventKind::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Run(EventKind::PointerClick, e); }
  void OnSelect(BaseEventData& e) override { Run(EventKind::Select, e); }
  void OnDeselect(BaseEventData& e) override { Run(EventKind::Deselect, e); }
  void OnMove(AxisEventData& e) override { Run(EventKind::Move, e); }
  void OnUpdateSelected(BaseEventData& e) override { Run(EventKind::UpdateSelected, e); }
  void OnBeginDrag(PointerEventData& e) override { Run(EventKind::BeginDrag, e); }
  void OnEndDrag(PointerEventData& e) override { Run(EventKind::EndDrag, e); }
  void OnCancel(BaseEventData& e) override { Run(EventKind::Cancel, e); }

 private:
  // Matching entries run in list order, and two entries of one kind both run. Callbacks receive
  // the base type, so a Drag callback must cast to reach the pointer data. A callback must not add
  // or remove entries of this trigger, as that invalidates the loop's iterators.
  void Run(EventKind kind, BaseEventData& e) {
    for (Entry& entry : triggers_)
      if (entry.eventID == kind) entry.callback.Invoke(e);
  }
  std::vector<Entry> triggers_;
};

}  // namespace Runtime::UI
