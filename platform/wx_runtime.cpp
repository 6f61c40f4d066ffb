#include "platform/wx_runtime.h"

namespace Platform {

void WxUserInfo::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "nickName", nickName);
  Runtime::Visit(v, "avatarUrl", avatarUrl);
  Runtime::Visit(v, "gender", gender);
  Runtime::Visit(v, "country", country);
  Runtime::Visit(v, "province", province);
  Runtime::Visit(v, "city", city);
  Runtime::Visit(v, "language", language);
}

void WxUserInfoResponse::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "userInfo", userInfo);
  Runtime::Visit(v, "rawData", rawData);
  Runtime::Visit(v, "signature", signature);
  Runtime::Visit(v, "encryptedData", encryptedData);
  Runtime::Visit(v, "iv", iv);
  Runtime::Visit(v, "cloudID", cloudID);
}

void WxInnerAudioContext::Play() {
  if (destroyed_) return;
  ++plays_;
  playing_ = true;
}

void WxInnerAudioContext::Stop() {
  if (destroyed_) return;
  ++stops_;
  playing_ = false;
}

void WxInnerAudioContext::Destroy() {
  destroyed_ = true;
  playing_ = false;
  canplay_.clear();
  ended_.clear();
}

void WxInnerAudioContext::Raise(const std::vector<std::function<void()>>& handlers) {
  // A copy: a handler may remove the handlers while they run.
  const std::vector<std::function<void()>> now = handlers;
  for (const auto& h : now) {
    // Calling an empty std::function would throw, so such handlers are skipped.
    if (h) h();
  }
}

void WxInnerAudioContext::RaiseCanplay() {
  if (!destroyed_) Raise(canplay_);
}

void WxInnerAudioContext::RaiseEnded() {
  if (destroyed_) return;
  // Cleared before the handlers run, so one that calls Play leaves the context playing.
  playing_ = false;
  Raise(ended_);
}

WxInnerAudioContext* WxRuntime::CreateInnerAudioContext(const WxInnerAudioContextParam& param) {
  // The list may reallocate, but each context has its own heap block, so earlier pointers still
  // hold.
  innerAudioContexts.push_back(std::make_unique<WxInnerAudioContext>(param));
  return innerAudioContexts.back().get();
}

int WxRuntime::innerAudioContextsDestroyed() const {
  int n = 0;
  for (const auto& c : innerAudioContexts) n += c->destroyed() ? 1 : 0;
  return n;
}

WxRuntime& WxRuntime::Current() {
  static WxRuntime runtime;
  return runtime;
}

}  // namespace Platform
