// A persistent-listener list as UI controls carry them (a button's click, a
// slider's value change). Listeners run in the order they were added; a
// listener added or removed while the event runs takes effect with the next
// invocation. A throwing listener is logged and the others still run.
// Main thread only.
#pragma once

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "runtime/log.h"

namespace Runtime::UI {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) {
    // A copy: a listener may change the list (or destroy the control).
    std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      try {
        e.listener(args...);
      } catch (const std::exception& ex) {
        Debug::LogException("Exception", ex.what());
      }
    }
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

}  // namespace Runtime::UI
