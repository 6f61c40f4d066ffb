/*
 * Answers platform questions from one process-wide setting and builds the launch-query URLs from
 * it, the SDK and the saved fallback list. The setting source has to be given before Initialize;
 * until a setting is loaded, the answers come from a fixed substitute. Most channel duties branch
 * on NeedSDK, which takes values from the SDK instead of the setting. Fallback URLs are saved
 * under a channel-specific key and read back when URLs are collected. Navigation messages from the
 * SDK bridge end in the public event functions.
 */
#include "platform/webgl_channel_agent.h"

#include <memory>

#include "core/json_util.h"
#include "core/text_util/string_util.h"
#include "platform/channel_agent.h"
#include "platform/device_tool.h"
#include "platform/engine_facts.h"
#include "platform/query_content.h"
#include "platform/url_text.h"
#include "platform/viraz_manager_handler.h"
#include "platform/webgl_player_prefs.h"
#include "platform/wx_runtime.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

using SrpEngine::WebGL::WebGLPlatSetting;
using SrpEngine::WebGL::WebGLPlatType;

// Owns the loaded setting. Initialize and ResetForTests replace or drop it, so a pointer from
// platSetting() must not be kept across either call.
struct State {
  WebGLChannelAgent::SettingSource source;
  std::unique_ptr<WebGLPlatSetting> setting;
};

State& S() {
  static State state;
  return state;
}

// What the questions answer before (or without) a setting.
const WebGLPlatSetting& Missing() {
  static const WebGLPlatSetting missing = [] {
    WebGLPlatSetting s;
    // Only the query URL is emptied; the other fields keep the defaults of WebGLPlatSetting.
    s.queryUrl.clear();
    return s;
  }();
  return missing;
}

// Never null, unlike platSetting(), so readers of single fields need no check. The reference is
// valid only until the setting is next replaced.
const WebGLPlatSetting& Setting() {
  return S().setting ? *S().setting : Missing();
}

std::string WithoutBackslashes(std::string text) {
  std::erase(text, '\\');
  return text;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would match at the same place
// without end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. The pieces are views into
// the text, which must outlive them.
std::vector<std::string_view> SplitKeepingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t cut = text.find(separator, start);
    if (cut == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, cut - start));
    start = cut + 1;
  }
}

// The channel id that does not depend on the launch-query response.
std::string ChannelIdBeforeResponse() {
  if (WebGLChannelAgent::NeedSDK()) return Vantor::ChannelAgent::GetChannelID();
  return Setting().channelId;
}

}  // namespace

void WebGLChannelAgent::SetSettingSource(SettingSource source) {
  S().source = std::move(source);
}

void WebGLChannelAgent::Initialize() {
  // An unset source and a source that finds nothing end the same way, as a missing setting.
  std::optional<WebGLPlatSetting> loaded = S().source ? S().source() : std::nullopt;
  if (!loaded) {
    // Drops the setting of an earlier call too, so a failed reload does not leave the old answers
    // in force.
    S().setting.reset();
    Runtime::Debug::LogError("[WebGLChannelAgent] Error! 没有找到WebGLPlatSetting");
    return;
  }
  // Has to be stored before the callback is registered below: SetNavigaCallBack asks NeedSDK(),
  // which reads this setting and would otherwise answer false.
  S().setting = std::make_unique<WebGLPlatSetting>(std::move(*loaded));
  Runtime::Debug::LogFormat(Runtime::LogType::Log, "[WebGLChannelAgent] Initialize Scucess! {0}",
                            S().setting->GetInfo());
  if (ViRAZ::ViRAZManagerHandler* handler = ViRAZ::ViRAZManagerHandler::Instance())
    handler->SetNavigaCallBack([](const std::string& info) { OnNavigaCallBack(info); });
}

WebGLChannelAgent::WebGLPlatSetting* WebGLChannelAgent::platSetting() {
  return S().setting.get();
}

bool WebGLChannelAgent::IsWeb() {
  return S().setting && S().setting->platType == WebGLPlatType::Web;
}
bool WebGLChannelAgent::IsWeixin() {
  return S().setting && S().setting->platType == WebGLPlatType::Weixin;
}

bool WebGLChannelAgent::IsApp() {
  if (!S().setting) return false;
  const WebGLPlatType type = S().setting->platType;
  return type == WebGLPlatType::Android || type == WebGLPlatType::IOS || type == WebGLPlatType::Windows;
}

// False without a setting, so everything that depends on the SDK stays off until Initialize
// succeeds.
bool WebGLChannelAgent::NeedSDK() {
  return S().setting && S().setting->needSDK;
}
WebGLChannelAgent::WebGLPlatType WebGLChannelAgent::GetPlatType() {
  return Setting().platType;
}

void WebGLChannelAgent::SetTargetFramerate(int fps) {
  Runtime::Debug::LogFormat(Runtime::LogType::Log, "[WebGLChannelAgent] SetTargetFramerate {0}", fps);
  if (IsWeixin())
    Platform::WxRuntime::Current().preferredFramesPerSecond = fps;
  else
    Platform::EngineFacts::Current().targetFrameRate = fps;
}

std::string WebGLChannelAgent::GetUserDataPath() {
  if (IsWeixin()) return Platform::WxRuntime::Current().userDataPath;
  return Runtime::Paths::PersistentDataPath().string();
}

void WebGLChannelAgent::SetClipboardData(const std::string& msg) {
  if (!IsWeixin()) return;
  // The copied text may be private; the line tells only how long it is.
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "一键复制测试打印 option:{0}",
                            Runtime::Format("<{0} bytes>", msg.size()));
  Platform::WxRuntime::Current().clipboard = msg;
}

// ---- Channel duties ----

std::string WebGLChannelAgent::GetChannelID() {
  if (NeedSDK()) return Vantor::ChannelAgent::GetChannelID();
  // The local keeps the response alive while TextAt reads through the raw pointer.
  auto response = Platform::QueryContent::Get();
  std::string fromResponse = Platform::QueryContent::TextAt(response.get(), {"param_list", "channel_id"});
  if (!fromResponse.empty()) return fromResponse;
  return Setting().channelId;
}

std::string WebGLChannelAgent::GetPkg() {
  return NeedSDK() ? Platform::EngineFacts::Current().version : "";
}

std::string WebGLChannelAgent::GetSdkConfigData() {
  return NeedSDK() ? StringUtil::ToBase64Str(Vantor::ChannelAgent::GetInitData()) : "";
}

std::string WebGLChannelAgent::GetOSStr() {
  using Platform::RuntimePlatform;
  // Asks the engine, not the setting's platform type, so the two can differ. Both editors report
  // "windows", the OSX one included.
  switch (Platform::EngineFacts::Current().platform) {
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor: return "windows";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::WebGLPlayer: return "webgl";
    default: return "unknown";
  }
}

std::string WebGLChannelAgent::GetFallbackUrlSaveKey() {
  // With no setting loaded the key is "WebGLChannelAgent_QueryFallbackUrlsdev". Using
  // GetChannelID() here could change the key once a response names another channel, and the saved
  // list would not be found at the next start.
  return std::string(FALLBACK_URL_SAVE_KEY) + ChannelIdBeforeResponse();
}

void WebGLChannelAgent::SaveFallbackUrl(const Json::Analysis::JsonArray* fallbackUrlData) {
  if (!fallbackUrlData) return;
  std::string joined;
  int refused = 0;
  for (const auto& element : *fallbackUrlData) {
    std::string url = WithoutBackslashes(element ? element->ToString() : std::string());
    // The listable test also refuses ',' inside a URL, which would split the entry in two when the
    // list is read back.
    if (!Platform::UrlText::IsListableHttpUrl(url)) {
      ++refused;
      continue;
    }
    if (!joined.empty()) joined += ',';
    joined += url;
  }
  if (refused > 0)
    Runtime::Debug::LogFormat(Runtime::LogType::Warning,
                              "[WebGLChannelAgent] {0} fallback query URL(s) refused: not absolute http(s)",
                              refused);
  // A response whose entries were all refused says nothing usable: the
  // list that worked before stays. Only an empty array clears it.
  if (joined.empty() && refused > 0) return;
  // An empty text gets here only from an empty array, and CollectQueryUrls treats it as no saved
  // list.
  WebGLPlayerPrefs::SetString(GetFallbackUrlSaveKey(), joined);
}

// Either list may be null: pieces of that kind are then skipped without being completed. Saved
// URLs go in before the base ones, so callers see the fallbacks first and GetAuditQueryUrl prefers
// a saved template.
void WebGLChannelAgent::CollectQueryUrls(std::vector<std::string>* ordinary,
                                         std::vector<std::string>* audit) {
  const std::string saved = WebGLPlayerPrefs::GetString(GetFallbackUrlSaveKey(), "");
  // Both pieces lists are views into the saved and base texts, so these stay as locals until the
  // loops are done.
  const std::string base = NeedSDK() ? Vantor::ChannelAgent::GetInitUrl() : Setting().queryUrl;
  auto take = [&](std::string_view piece) {
    auto* list = piece.find('?') != std::string_view::npos ? audit : ordinary;
    if (list) list->push_back(QueryUrlFormat(piece));
  };
  // The saved list came from a server: only absolute http(s) pieces count.
  if (!saved.empty())
    for (std::string_view piece : SplitKeepingEmpty(saved, ','))
      if (Platform::UrlText::IsListableHttpUrl(piece)) take(piece);
  for (std::string_view piece : SplitKeepingEmpty(base, ',')) take(piece);
}

std::vector<std::string> WebGLChannelAgent::GetQueryUrls() {
  std::vector<std::string> ordinary;
  CollectQueryUrls(&ordinary, nullptr);
  return ordinary;
}

std::string WebGLChannelAgent::GetAuditQueryUrl() {
  std::vector<std::string> audit;
  CollectQueryUrls(nullptr, &audit);
  // The later templates are completed as well but not used.
  return audit.empty() ? std::string() : audit.front();
}

std::string WebGLChannelAgent::QueryUrlFormat(std::string_view url) {
  using Platform::UrlText::EscapeQueryValue;
  const std::string plat = EscapeQueryValue(GetChannelID());
  const std::string pkg = EscapeQueryValue(GetPkg());
  // Base64 can hold '+', '/' and '=', which have a meaning of their own in a query, so this value
  // needs the escaping as much as free text does.
  const std::string data = EscapeQueryValue(GetSdkConfigData());
  const std::string device = EscapeQueryValue(Vantor::DeviceTool::GetDeviceID());
  const std::string os = EscapeQueryValue(GetOSStr());
  if (url.find('?') != std::string_view::npos) {
    // Escaped values hold no braces, so one replacement cannot make another placeholder.
    std::string text(url);
    ReplaceAll(text, "{{plat}}", plat);
    ReplaceAll(text, "{{pkg}}", pkg);
    // No value is supplied for this placeholder or for the speed one; they are blanked so that no
    // braces remain in the URL.
    ReplaceAll(text, "{{asset}}", "");
    ReplaceAll(text, "{{device}}", device);
    ReplaceAll(text, "{{os}}", os);
    ReplaceAll(text, "{{speed}}", "");
    ReplaceAll(text, "{{data}}", data);
    return text;
  }
  return Runtime::Format("{0}?os={1}&plat={2}&pkg={3}&data={4}&device={5}", url, os, plat, pkg, data, device);
}

// Parses the message, logs it, then picks one receiver by its first text. ["LoginCallBack", "abc"]
// calls LoginEvent with "abc".
void WebGLChannelAgent::OnNavigaCallBack(const std::string& infoStr) {
  auto info = JsonUtil::FromJson<std::vector<std::string>>(infoStr);
  // The message may carry a login result: the line names its kind and size only.
  Runtime::Debug::LogFormat(
      Runtime::LogType::Log, "SDK OnNavigaCallBack:{0}",
      info ? Runtime::Format("{0} ({1} texts)", info->empty() ? "<empty>" : info->front(), info->size())
           : Runtime::Format("<not a list of texts, {0} bytes>", infoStr.size()));
  if (!info) return;
  const std::string first = info->empty() ? std::string() : info->front();
  // A pointer to the event, not a copy, tells an unknown name from a known event that nobody has
  // set. A known but unset event uses up the message, which does not go on to FromJSCallbackEvent.
  std::function<void(const std::string&)>* named = nullptr;
  if (first == "LoginCallBack")
    named = &LoginEvent;
  else if (first == "LoginCallBack2")
    named = &LoginEvent2;
  else if (first == "logoutCallBack")
    named = &LogoutEvent;
  if (!named) {
    // The general event gets the whole list, its first text included, and also an empty list, so
    // its receiver must check the size.
    if (FromJSCallbackEvent) FromJSCallbackEvent(*info);
    return;
  }
  // Guards the access to the second text below.
  if (info->size() < 2) {
    Runtime::Debug::LogFormat(Runtime::LogType::Warning, "SDK OnNavigaCallBack: {0} without its text ignored",
                              first);
    return;
  }
  if (*named) (*named)((*info)[1]);
}

void WebGLChannelAgent::Login(const std::string& userInfoJson) {
  // No callback is handed over, so the pending table gains no entry; a login result is delivered
  // through OnNavigaCallBack instead.
  if (NeedSDK()) {
    if (auto* handler = ViRAZ::ViRAZManagerHandler::Instance())
      handler->PostFunMessage("call_login", userInfoJson, {});
    return;
  }
  // Runs inside this call, so LoginEvent must be set beforehand and its receiver is done before
  // Login returns.
  if (LoginEvent) LoginEvent("{error: \"Interface is invalid at editor mode\"}");
}

void WebGLChannelAgent::Logout(const std::string& userInfo) {
  if (NeedSDK()) {
    if (auto* handler = ViRAZ::ViRAZManagerHandler::Instance())
      handler->PostFunMessage("call_logout", userInfo, {});
    return;
  }
  // Without an SDK the logout counts as done at once, and the event gets an empty text.
  if (LogoutEvent) LogoutEvent("");
}

// Leaves the saved fallback list and the callback registered with the SDK handler untouched, so a
// test that depends on those has to clear them itself.
void WebGLChannelAgent::ResetForTests() {
  S().setting.reset();
  S().source = {};
  LoginEvent = {};
  LoginEvent2 = {};
  LogoutEvent = {};
  FromJSCallbackEvent = {};
}
