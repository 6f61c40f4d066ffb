// Drag and drop of UI items between slots: a dragged item draws above
// everything, follows the pointer and goes back when released; a slot that
// accepts drops hands the dragged item's data to its callback.
#pragma once

#include <functional>
#include <vector>

#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/ui/event_system.h"

namespace Vantor {

// One component can play both parts: isCanDrag gates begin, drag and end on the item, isCanDrop
// gates the drop on the slot. Both start false, so nothing reacts until a switch is set.
class UIDrag final : public Runtime::MonoBehaviour,
                     public Runtime::UI::IBeginDragHandler,
                     public Runtime::UI::IDragHandler,
                     public Runtime::UI::IEndDragHandler,
                     public Runtime::UI::IDropHandler {
  RUNTIME_OBJECT(UIDrag, Runtime::MonoBehaviour)
 public:
  static constexpr int kDragSortingOrder = 999999;
  using Callback = std::function<void()>;
  using DropCallBackAction = std::function<void(Runtime::Object* dragData, Runtime::GameObject* dragGo)>;

  UIDrag() = default;
  // A copy takes over just the two switches. Callbacks, drag data, recorded position and id
  // counter start fresh, so a cloned item does not call the original's listeners.
  UIDrag(const UIDrag& other)
      : MonoBehaviour(other), isCanDrag(other.isCanDrag), isCanDrop(other.isCanDrop) {}

  bool isCanDrag = false;
  bool isCanDrop = false;
  // Read from the dragged item by the slot's OnDrop; a slot's callbacks get null when none was
  // set.
  Runtime::Ref<Runtime::Object> dragData;
  // World position at the start of the last drag, written by OnBeginDrag and read by Resume.
  Runtime::Vector3 orginalPos{0, 0, 0};

  void SetDragData(Runtime::Object* data) { dragData.Reset(data); }
  Runtime::Object* GetDragData() const { return dragData.Get(); }
  void SetIsCanDrag(bool value) { isCanDrag = value; }
  void SetIsCanDrop(bool value) { isCanDrop = value; }
  // Listen appends; unlisten removes the callbacks added under that id.
  int ListenBeginDragCallback(Callback c) { return Add(beginDrag_, std::move(c)); }
  void UnListenBeginDragCallback(int id) { Remove(beginDrag_, id); }
  int ListenEndDragCallback(Callback c) { return Add(endDrag_, std::move(c)); }
  void UnListenEndDragCallback(int id) { Remove(endDrag_, id); }
  int ListenDropCallback(DropCallBackAction c) { return Add(drop_, std::move(c)); }
  void UnListenDropCallback(int id) { Remove(drop_, id); }

  void OnBeginDrag(Runtime::UI::PointerEventData& e) override;
  void OnDrag(Runtime::UI::PointerEventData& e) override;
  void OnEndDrag(Runtime::UI::PointerEventData& e) override;
  void OnDrop(Runtime::UI::PointerEventData& e) override;

 private:
  template <class F>
  using List = std::vector<std::pair<int, F>>;
  template <class F>
  int Add(List<F>& list, F f) {
    // The three lists share one counter that is raised before use, so ids start at 1 and an id
    // from one list matches no entry in another.
    list.emplace_back(++lastId_, std::move(f));
    return lastId_;
  }
  template <class F>
  static void Remove(List<F>& list, int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(list, [id](const auto& e) { return e.first == id; });
  }
  void Resume();

  List<Callback> beginDrag_, endDrag_;
  List<DropCallBackAction> drop_;
  int lastId_ = 0;
};

}  // namespace Vantor
