/*
 * Stores the handlers of a message client and raises its events. Adding or removing a handler
 * builds a new list and swaps the pointer, while a raise holds the list it began with, so handlers
 * may subscribe or unsubscribe from inside a call.
 */
#include "net/base_net_client.h"

#include <algorithm>
#include <exception>

#include "runtime/log.h"

namespace SrpEngine::WebGL {

namespace {
// Returns the same list, uncopied, when it is null or lacks the handle. Handles compare by
// pointer, so one function added twice has two handles and each is removed on its own.
template <class List, class Handle>
std::shared_ptr<const List> Without(const std::shared_ptr<const List>& list, const Handle& handle, bool* found) {
  *found = false;
  if (!list) return list;
  auto copy = std::make_shared<List>(*list);
  auto it = std::find(copy->begin(), copy->end(), handle);
  if (it == copy->end()) return list;
  copy->erase(it);
  *found = true;
  return copy;
}
}  // namespace

void BaseNetClient::Connect(const std::string&, int, bool, ConnectDelegate delegate) {
  connectDelegate = std::move(delegate);
}

void BaseNetClient::Clear() {
  // One by one, as the handlers were added; an empty list stays untouched.
  while (disconnectEvent_ && !disconnectEvent_->empty()) RemoveDisconnectHandler(disconnectEvent_->front());
  while (receiveEvent_ && !receiveEvent_->empty()) RemoveReceiveHandler(receiveEvent_->front());
}

BaseNetClient::ReceiveHandle BaseNetClient::AddReceiveHandler(ReceiveDelegate handler) {
  auto handle = std::make_shared<const ReceiveDelegate>(std::move(handler));
  auto copy = receiveEvent_ ? std::make_shared<ReceiveList>(*receiveEvent_) : std::make_shared<ReceiveList>();
  copy->push_back(handle);
  receiveEvent_ = std::move(copy);
  return handle;
}

bool BaseNetClient::RemoveReceiveHandler(const ReceiveHandle& handle) {
  bool found = false;
  receiveEvent_ = Without(receiveEvent_, handle, &found);
  return found;
}

BaseNetClient::DisconnectHandle BaseNetClient::AddDisconnectHandler(DisconnectDelegate handler) {
  auto handle = std::make_shared<const DisconnectDelegate>(std::move(handler));
  auto copy =
      disconnectEvent_ ? std::make_shared<DisconnectList>(*disconnectEvent_) : std::make_shared<DisconnectList>();
  copy->push_back(handle);
  disconnectEvent_ = std::move(copy);
  return handle;
}

bool BaseNetClient::RemoveDisconnectHandler(const DisconnectHandle& handle) {
  bool found = false;
  disconnectEvent_ = Without(disconnectEvent_, handle, &found);
  return found;
}

void BaseNetClient::ExecuteConnectEvent(bool isCompleted) {
  if (!connectDelegate) return;
  ConnectDelegate callback = connectDelegate;  // the callback may replace it
  callback(isCompleted);
}

void BaseNetClient::ExecuteDisconnectEvent() {
  // This copy keeps the list alive during the raise. A handler removed meanwhile is still called
  // this time.
  std::shared_ptr<const DisconnectList> list = disconnectEvent_;
  if (!list) return;
  for (const DisconnectHandle& handler : *list) {
    if (*handler) (*handler)();
  }
}

void BaseNetClient::ExecuteReceiveEvent(std::span<const std::uint8_t> message, int length) {
  std::shared_ptr<const ReceiveList> list = receiveEvent_;
  if (!list) return;
  for (const ReceiveHandle& handler : *list) {
    // The try block is inside the loop, so a std::exception ends only the handler that threw it.
    try {
      if (*handler) (*handler)(message, length);
    } catch (const std::exception& e) {
      Runtime::Debug::LogError(Runtime::Format("[NetClient]ProcessReadBuffer, Exception, {0}", e.what()));
    }
  }
}

// With bounds 5 and 20, 60 waiting gives 60 / 5 = 12 and 200 gives 40, cut to 20. With 3 waiting
// the fifth is 0, below the minimum, and min(5, 3) = 3 keeps the result within the backlog.
int BaseNetClient::DeliveryCount(int waiting, int minPerFrame, int maxPerFrame) {
  const int q = waiting / 5;
  if (q < minPerFrame) return std::min(minPerFrame, waiting);
  return std::min(maxPerFrame, q);
}

}  // namespace SrpEngine::WebGL
