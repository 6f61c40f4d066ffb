/*
 * Signal and handles share one callback list: the signal holds it strongly, handles only weakly,
 * so a handle may outlive its signal.
 */
#include "core/signal.h"

namespace Vantor {

void SignalHandle::Dispose() {
  if (std::shared_ptr<SignalList> list = signalList.lock(); list && signalNode) list->Remove(signalNode);
  // Clearing both references turns a second Dispose into a no-op and makes valid() false, even
  // when the signal was already gone.
  signalList.reset();
  signalNode.reset();
}

SignalHandle Signal::Add(SignalDelegate callback) {
  if (!signalDelegates) signalDelegates = std::make_shared<SignalList>();
  SignalHandle handle;
  handle.signalList = signalDelegates;
  handle.signalNode = signalDelegates->PushBack(std::move(callback));
  return handle;
}

void Signal::Invoke(SignalArgs args) {
  if (!signalDelegates) return;
  // Keeps the list alive should a callback destroy this signal.
  std::shared_ptr<SignalList> list = signalDelegates;
  list->Walk([args](SignalDelegate& callback, SignalList::Node*) { callback(args); });
}

void Signal::Clear() {
  if (signalDelegates) signalDelegates->Clear();
}

}  // namespace Vantor
