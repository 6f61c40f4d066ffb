/*
 * Routes each answer of the page to the callback waiting under its id. Registrations fill a table
 * created on demand, and GetTqCallbackResult looks the id up there and lets the answer's type
 * decide whether the entry survives. One shared instance lives on a persistent object and is
 * released when that object's component is destroyed. The SDK configuration is independent of the
 * table and is kept once it has been read successfully.
 */
#include "platform/viraz_manager_handler.h"

#include <fmt/format.h>

#include "core/json/json_convert.h"
#include "core/json_util.h"
#include "platform/webgl_channel_agent.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace ViRAZ {
namespace {

Runtime::Ref<ViRAZManagerHandler>& TheInstance() {
  static Runtime::Ref<ViRAZManagerHandler> instance;
  return instance;
}

}  // namespace

void TqJSCallback::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "callbackId", callbackId);
  Runtime::Visit(v, "type", type);
  Runtime::Visit(v, "res", res);
}

ViRAZManagerHandler* ViRAZManagerHandler::Instance() {
  if (ViRAZManagerHandler* existing = TheInstance().Get()) return existing;
  // Callers must expect null here; no object is created outside play.
  if (!Runtime::Application::isPlaying()) return nullptr;
  Runtime::GameObject* go = Runtime::GameObject::Create(kObjectName);
  auto* handler = go->AddComponent<ViRAZManagerHandler>();
  Runtime::DontDestroyOnLoad(go);
  TheInstance().Reset(handler);
  return handler;
}

void ViRAZManagerHandler::OnDestroy() {
  // Only the shared instance clears the reference, so destroying another component of this type
  // leaves it in place.
  if (TheInstance().Get() == this) TheInstance().Reset();
}

ViRAZManagerHandler::CallbackTable& ViRAZManagerHandler::Table() {
  if (!table_) table_ = std::make_unique<CallbackTable>();
  return *table_;
}

void ViRAZManagerHandler::SetNavigaCallBack(Callback option) {
  if (!WebGLChannelAgent::NeedSDK() || !option) return;
  // The first callback wins: while the id is present, a later one is ignored, so registering again
  // at every initialization is harmless.
  Table().try_emplace(std::string(kNavigaCallBackId), std::move(option));
}

void ViRAZManagerHandler::PostFunMessage(const std::string&, const std::string&, Callback option) {
  if (!WebGLChannelAgent::NeedSDK() || !option) return;
  CallbackTable& table = Table();
  // The id is drawn from the same table it is stored in, so the entry cannot collide with a
  // pending one.
  table.emplace(GetCallbackId(table), std::move(option));
}

void ViRAZManagerHandler::copyToClipboard(const std::string&, Callback option) {
  if (!option) return;
  Table().try_emplace(std::string(kCopyToClipboardId), std::move(option));
}

std::shared_ptr<Json::Analysis::JsonObject> ViRAZManagerHandler::GetSdkConfig() {
  if (sdkConfig_) return sdkConfig_;
  const std::string text = JS_Tq_GetSdkConfig ? JS_Tq_GetSdkConfig() : std::string();
  if (text.empty()) {
    // The text cannot be null here, so the first flag is always False.
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[ViRAZManagerHandler] 获取到的Json为空，请检查{0}:{1}:{2}", false, true, text);
    return nullptr;
  }
  auto read = Json::Analysis::JsonConvert::AnalysisJson(text);
  // Only a successful result is kept. After a refusal sdkConfig_ is still null, so the next call
  // reads and parses the text again.
  sdkConfig_ = Json::Analysis::JsonCast<Json::Analysis::JsonObject>(read.root);
  if (!sdkConfig_)
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[ViRAZManagerHandler] SDK configuration refused: {0}",
                              read.Message());
  return sdkConfig_;
}

std::string ViRAZManagerHandler::GetSdkConfigJsonStr() {
  return R"({"pkg":"1.0","channelid":"zmt","queryUrl":"http://127.0.0.1:8000/zmt/query.php",)"
         R"("loadingImgUrl":"http://127.0.0.1:8000/loading.jpg","loginImgUrl":"","logoImgUrl":"",)"
         R"("data":{"quickChannelCode":"10001","abc":"20002"}})";
}

std::string ViRAZManagerHandler::GetSdkLoginImgUrl() {
  auto config = GetSdkConfig();
  if (!config) return {};
  auto element = config->Item("loginImgUrl");
  return element ? element->ToString() : std::string();
}

void ViRAZManagerHandler::GetTqCallbackResult(const std::string& msg) {
  // table_ is tested directly because Table() would create an empty table just to find nothing in
  // it.
  if (!WebGLChannelAgent::NeedSDK() || msg.empty() || !table_) return;
  auto answer = JsonUtil::FromJson<TqJSCallback>(msg);
  if (!answer) return;
  auto it = table_->find(answer->callbackId);
  if (it == table_->end()) return;
  if (answer->type == "complete") {
    // The entry stays: further answers for the id follow. Copied, as the callback may change the table.
    Callback callback = it->second;
    if (callback) callback(answer->res);
  } else if (answer->type == "delete") {
    table_->erase(it);
  } else {
    // Moved out and erased before the call, so the callback may register the same id again; with
    // the old entry still present, try_emplace would ignore it. It also keeps the erase from using
    // an iterator that the callback made invalid.
    Callback callback = std::move(it->second);
    table_->erase(it);
    if (callback) callback(answer->res);
  }
}

std::string ViRAZManagerHandler::GetCallbackId(const CallbackTable& dict) {
  // With two entries and a fraction of 0.25 the first try is "2.25". If that id is taken, the
  // counter goes to 3 and a new fraction is drawn, until an id is free.
  for (std::size_t counter = dict.size();; ++counter) {
    // In [0, 1), as the platform's random fraction is.
    const double fraction = Runtime::Random::Shared().NextUInt() / 4294967296.0;
    std::string id = fmt::format("{}", static_cast<double>(counter) + fraction);
    if (!dict.contains(id)) return id;
  }
}

}  // namespace ViRAZ
