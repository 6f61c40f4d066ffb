// A multicast callback list: Invoke calls every callback in insertion
// order; each Add returns a handle that removes exactly that callback.
// Main thread only.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <span>

#include "core/walk_list.h"

namespace Vantor {

// The untyped arguments of one Invoke.
using SignalArgs = std::span<const std::any>;
using SignalDelegate = std::function<void(SignalArgs)>;
using SignalList = Core::WalkList<SignalDelegate>;

class SignalHandle {
 public:
  SignalHandle() = default;
  // Removes its callback once, when the callback is still in its signal;
  // later calls (and calls after Signal::Clear) do nothing.
  void Dispose();
  // True until the handle has been used.
  bool valid() const { return static_cast<bool>(signalNode); }

 private:
  friend class Signal;
  std::weak_ptr<SignalList> signalList;
  SignalList::Handle signalNode;
};

class Signal {
 public:
  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Appends the callback (the list is made on the first Add).
  SignalHandle Add(SignalDelegate callback);
  // Calls every callback with `args`, taking the next one before each call:
  // a callback may dispose its own handle (or any other) during the walk;
  // see Core::WalkList for the rule. Callbacks are not guarded: a failure
  // ends the walk and reaches the caller.
  void Invoke(SignalArgs args = {});
  // Removes every callback; the list is kept.
  void Clear();

  std::size_t Count() const { return signalDelegates ? signalDelegates->Count() : 0; }

 private:
  std::shared_ptr<SignalList> signalDelegates;
};

}  // namespace Vantor
