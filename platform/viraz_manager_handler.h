// The game's side of the channel's JavaScript SDK: outgoing requests go to
// named page functions, every answer comes back as one message naming the
// request by its callback id, and the handler keeps the table of pending
// callbacks and the rules that decide when an answer is the last one. It
// also holds the SDK configuration. In app builds the page functions are
// empty, so only the table and the built-in configuration exist and no
// answer ever arrives. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/json/json_object.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"

namespace ViRAZ {

// One answer of the page.
struct TqJSCallback {
  std::string callbackId;
  std::string type;
  std::string res;
  void VisitFields(Runtime::FieldVisitor& v);
};

class ViRAZManagerHandler final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(ViRAZManagerHandler, Runtime::MonoBehaviour)
 public:
  using Callback = std::function<void(const std::string&)>;
  using CallbackTable = std::map<std::string, Callback, std::less<>>;

  static constexpr const char* kObjectName = "ViRAZManagerHandler";
  static constexpr std::string_view kNavigaCallBackId = "navigaCallBack";
  static constexpr std::string_view kCopyToClipboardId = "JS_Tq_CopyToClipboard";

  // The handler, created on first use on a persistent object of its name;
  // null when the application is not playing.
  static ViRAZManagerHandler* Instance();

  // With a channel SDK only: registers the navigation callback unless one is there.
  void SetNavigaCallBack(Callback option);
  // With a channel SDK only: registers `option`, when given, under a new id.
  void PostFunMessage(const std::string& funName, const std::string& arg, Callback option);
  // Registers `option`, when given, unless a clipboard callback is there.
  void copyToClipboard(const std::string& txt, Callback option);
  // Page calls; nothing in app builds.
  void SetQueryData(const std::string&) {}
  void OpenWebView(const std::string&) {}
  void SetBuglyMsg(const std::string&) {}

  // The configuration, parsed on the first call that finds a non-empty text
  // and kept; null (and an error line) for an empty text.
  std::shared_ptr<Json::Analysis::JsonObject> GetSdkConfig();
  // The built-in configuration text, what the page's configuration function gives in app builds.
  static std::string GetSdkConfigJsonStr();
  // "loginImgUrl" of the configuration; "" with the built-in one.
  std::string GetSdkLoginImgUrl();

  // One answer of the page: "complete" calls and keeps the entry, "delete"
  // drops it uncalled, any other type calls and drops it. Dropped silently
  // without an SDK, for an empty text, before the table exists, or for an
  // unknown id.
  void GetTqCallbackResult(const std::string& msg);
  // A fresh id: a random fraction plus a counter starting at the table's size.
  static std::string GetCallbackId(const CallbackTable& dict);

  // The pending callbacks; null until the first registration.
  const CallbackTable* TqCallbackResultList() const { return table_.get(); }

  // Where GetSdkConfig reads the configuration text (the page's function);
  // defaults to the built-in text. Tests replace it.
  static inline std::function<std::string()> JS_Tq_GetSdkConfig = [] { return GetSdkConfigJsonStr(); };

  ViRAZManagerHandler() = default;
  void OnDestroy() override;

 private:
  CallbackTable& Table();

  std::shared_ptr<Json::Analysis::JsonObject> sdkConfig_;
  std::unique_ptr<CallbackTable> table_;
};

}  // namespace ViRAZ
