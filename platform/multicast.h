// A typed multicast callback list, as the bridges' events are: Add appends
// and returns a handle that removes exactly that callback, Set replaces the
// whole list (a script assigning the event), Invoke calls every callback in
// insertion order. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

template <class... Args>
class Multicast {
 public:
  using Callback = std::function<void(Args...)>;
  // 0 is no handle.
  using Handle = std::uint64_t;

  // Appends the callback; an empty one is not added and gives 0.
  Handle Add(Callback callback) {
    if (!callback) return 0;
    entries_.push_back({++lastHandle_, std::move(callback)});
    return lastHandle_;
  }
  // Takes out the callback that Add returned the handle for; false when it is not in the list.
  bool Remove(Handle handle) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->handle != handle) continue;
      entries_.erase(it);
      return true;
    }
    return false;
  }
  // The callback alone (empty clears); returns its handle.
  Handle Set(Callback callback) {
    entries_.clear();
    return Add(std::move(callback));
  }
  void Clear() { entries_.clear(); }
  bool IsSet() const { return !entries_.empty(); }
  std::size_t Count() const { return entries_.size(); }

  // Calls the callbacks present when the call starts, in order; callbacks
  // added or removed meanwhile count from the next call. A callback that
  // throws ends the call and the failure reaches the caller.
  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) entry.callback(args...);
  }

 private:
  struct Entry {
    Handle handle;
    Callback callback;
  };
  std::vector<Entry> entries_;
  Handle lastHandle_ = 0;
};

}  // namespace Platform
