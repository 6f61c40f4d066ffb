// The touch-gesture library, headless: a gesture component on a scene
// object raises simple-tap (screen position), swipe (swipe vector) and pinch
// (delta) events to any number of subscribers. Each subscriber names the
// engine object it belongs to: once that object is destroyed its handler is
// skipped (and dropped), so a subscription that outlives its owner is
// harmless. Events are injected by tests and tools. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Runtime {

class TouchGestures final : public MonoBehaviour {
  RUNTIME_OBJECT(TouchGestures, MonoBehaviour)
 public:
  using TapHandler = std::function<void(Vector2 position)>;
  using SwipeHandler = std::function<void(Vector2 swipeVector)>;
  using PinchHandler = std::function<void(float delta)>;

  TouchGestures() = default;
  TouchGestures(const TouchGestures& other) : MonoBehaviour(other) {}

  // The first live gesture component, created on an object of its own
  // ("TouchGestures", kept across scene loads) when there is none.
  static TouchGestures* Instance();
  // The live one or null; never creates.
  static TouchGestures* Existing();

  // Each returns a handle for Unsubscribe; owner may not be null.
  int SubscribeSimpleTap(Object* owner, TapHandler handler);
  int SubscribeSwipe(Object* owner, SwipeHandler handler);
  int SubscribePinch(Object* owner, PinchHandler handler);
  // Unknown handles are ignored.
  void Unsubscribe(int handle);
  int subscriberCount() const;

  // --- injection: delivered at once, in subscription order ---
  void SimpleTap(Vector2 position);
  void Swipe(Vector2 swipeVector);
  void Pinch(float delta);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Entry {
    int handle = 0;
    Ref<Object> owner;
    TapHandler tap;
    SwipeHandler swipe;
    PinchHandler pinch;
  };
  int Add(Object* owner, Entry entry);
  template <class Call>
  void Raise(Call&& call);

  std::vector<Entry> entries_;
  int nextHandle_ = 1;
  int raising_ = 0;
};

}  // namespace Runtime
