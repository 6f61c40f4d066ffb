#include "platform/empty_hooks.h"

WatchException::~WatchException() {
  Unsubscribe();
}

void WatchException::Start() {
  if (subscribed_) return;
  Runtime::Debug::AddSink(&sink_);
  subscribed_ = true;
}

void WatchException::OnDestroy() {
  Unsubscribe();
}

void WatchException::Unsubscribe() {
  if (!subscribed_) return;
  Runtime::Debug::RemoveSink(&sink_);
  subscribed_ = false;
}
