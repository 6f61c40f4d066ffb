/*
 * Keeps one list of subscriptions for three gesture kinds and delivers each injected event to the
 * handlers of that kind. Instance finds or creates the component, which registers itself in Awake
 * and withdraws in OnDestroy. Handlers may subscribe, unsubscribe or raise further events while
 * one is being delivered, so entries are removed only when no delivery is running.
 */
#include "runtime/input/gestures.h"

#include <algorithm>

#include "runtime/scene/game_object.h"

namespace Runtime {
namespace {
// Weak: an engine that goes takes its gesture object with it.
Ref<TouchGestures>& Live() {
  static Ref<TouchGestures> live;
  return live;
}
}  // namespace

TouchGestures* TouchGestures::Existing() { return Live().Get(); }

TouchGestures* TouchGestures::Instance() {
  if (TouchGestures* live = Live().Get()) return live;
  GameObject* go = GameObject::Create("TouchGestures");
  DontDestroyOnLoad(go);
  return go->AddComponent<TouchGestures>();
}

void TouchGestures::Awake() {
  // The first component to wake wins; a later one does not replace it.
  if (!Live()) Live() = this;
}

void TouchGestures::OnDestroy() {
  // A component that never became the live one must not clear the reference to the one that did.
  if (Live().Get() == this) Live() = nullptr;
}

int TouchGestures::Add(Object* owner, Entry entry) {
  // 0 means refused; real handles start at 1.
  if (!owner) return 0;
  entry.handle = nextHandle_++;
  entry.owner = owner;
  entries_.push_back(std::move(entry));
  return entries_.back().handle;
}

int TouchGestures::SubscribeSimpleTap(Object* owner, TapHandler handler) {
  Entry e;
  e.tap = std::move(handler);
  return Add(owner, std::move(e));
}
int TouchGestures::SubscribeSwipe(Object* owner, SwipeHandler handler) {
  Entry e;
  e.swipe = std::move(handler);
  return Add(owner, std::move(e));
}
int TouchGestures::SubscribePinch(Object* owner, PinchHandler handler) {
  Entry e;
  e.pinch = std::move(handler);
  return Add(owner, std::move(e));
}

void TouchGestures::Unsubscribe(int handle) {
  for (Entry& e : entries_) {
    // Cleared in place while an event is being raised; swept afterwards.
    if (e.handle == handle) e.owner = nullptr;
  }
  if (raising_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
}

int TouchGestures::subscriberCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.owner); }));
}

template <class Call>
void TouchGestures::Raise(Call&& call) {
  // A depth, not a flag: a tap handler that calls Swipe takes it from 1 to 2 and back to 1, and
  // only the return to 0 sweeps the list under the outer loop.
  ++raising_;
  // By index: a handler may subscribe more (they hear the next event).
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
    if (!entries_[i].owner) continue;
    call(entries_[i]);
  }
  if (--raising_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
}

void TouchGestures::SimpleTap(Vector2 position) {
  Raise([&](Entry& e) {
    if (e.tap) {
      auto handler = e.tap;  // the handler may unsubscribe itself
      handler(position);
    }
  });
}

void TouchGestures::Swipe(Vector2 swipeVector) {
  Raise([&](Entry& e) {
    if (e.swipe) {
      // Copied because a handler that subscribes can make entries_ grow and move the stored
      // function while it runs.
      auto handler = e.swipe;
      handler(swipeVector);
    }
  });
}

void TouchGestures::Pinch(float delta) {
  Raise([&](Entry& e) {
    if (e.pinch) {
      auto handler = e.pinch;
      handler(delta);
    }
  });
}

}  // namespace Runtime
