// The platform switch and the channel-facing duties of the boot: loads the
// built-in platform setting and answers the platform questions every adapter
// branches on; tells the channel id, builds the launch-query URL lists the
// boot loader tries, keeps the fallback query URLs a launch-query response
// hands out, and forwards the JavaScript SDK's navigation messages and
// login/logout requests. All state is process-wide; main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_array.h"
#include "platform/webgl_plat_setting.h"

class WebGLChannelAgent {
 public:
  using WebGLPlatSetting = SrpEngine::WebGL::WebGLPlatSetting;
  using WebGLPlatType = SrpEngine::WebGL::WebGLPlatType;
  // Gives the built-in setting, or nothing when the application has none.
  using SettingSource = std::function<std::optional<WebGLPlatSetting>()>;

  // The prefix of the fallback-URL preference key; the channel id follows it directly.
  static constexpr std::string_view FALLBACK_URL_SAVE_KEY = "WebGLChannelAgent_QueryFallbackUrls";

  // Where Initialize finds the built-in setting (the application's
  // resources). Without a source the setting counts as missing.
  static void SetSettingSource(SettingSource source);

  // Loads the setting and logs it, then registers the navigation handler
  // with the JavaScript SDK bridge. A missing setting logs one error line
  // and stops there. A second call loads again.
  static void Initialize();
  // The loaded setting (the scripts may write its channelId); null before
  // Initialize found one. Without it the platform questions answer false,
  // the type is Editor, the channel id "dev" and the query URL empty.
  static WebGLPlatSetting* platSetting();

  static bool IsWeb();
  static bool IsWeixin();
  // Android, IOS or Windows.
  static bool IsApp();
  static bool NeedSDK();
  static WebGLPlatType GetPlatType();

  // Logs the rate, then sets the mini-game's preferred rate on WeChat, the engine's elsewhere.
  static void SetTargetFramerate(int fps);
  // The mini-game's user folder on WeChat, the persistent data folder elsewhere.
  static std::string GetUserDataPath();
  // WeChat only: sets the mini-game clipboard; the log line names the text's length only.
  static void SetClipboardData(const std::string& msg);

  // --- Channel duties ---
  // Invoked, when set, by navigation messages and by login/logout without an SDK.
  static inline std::function<void(const std::string&)> LoginEvent;
  static inline std::function<void(const std::string&)> LoginEvent2;
  static inline std::function<void(const std::string&)> LogoutEvent;
  static inline std::function<void(const std::vector<std::string>&)> FromJSCallbackEvent;

  // With an SDK its channel id; else the launch-query response's
  // param_list/channel_id when not empty; else the setting's. Worked out on every call.
  static std::string GetChannelID();
  // With an SDK the application's version text, else "".
  static std::string GetPkg();
  // With an SDK the Base64 of the SDK's init data, else "".
  static std::string GetSdkConfigData();
  // "windows", "ios", "android", "webgl" or "unknown", from the run-time platform.
  static std::string GetOSStr();
  // The prefix followed by the channel id known before any launch-query
  // response (the SDK's or the setting's), so the list saved after a
  // response is read back under the same key at the next start.
  static std::string GetFallbackUrlSaveKey();
  // Stores the array's texts, backslashes removed, joined by ','. Null keeps
  // the saved list. Only absolute http(s) URLs are kept (a warning counts
  // the others), so one bad response cannot steer later starts elsewhere;
  // when every entry is refused the saved list stays as it was.
  static void SaveFallbackUrl(const Json::Analysis::JsonArray* fallbackUrlData);
  // The saved fallback URLs (absolute http(s) ones only), then the SDK's or
  // the setting's URL(s), each without '?', completed with the query part.
  // Rebuilt on every call.
  static std::vector<std::string> GetQueryUrls();
  // The first completed URL that carries '?' (a template), or "".
  static std::string GetAuditQueryUrl();
  // Completes one URL: a template's placeholders, or the standard query
  // part; every value inserted is URL-escaped.
  static std::string QueryUrlFormat(std::string_view url);
  // A navigation message of the JavaScript SDK: a JSON array of texts.
  static void OnNavigaCallBack(const std::string& infoStr);
  // SDK login and logout requests of the JavaScript SDK.
  static void Login(const std::string& userInfoJson);
  static void Logout(const std::string& userInfo);

  // Forgets the setting, the source and the events (tests).
  static void ResetForTests();

 private:
  // Splits the combined list into URLs with '?' (audit) and without.
  static void CollectQueryUrls(std::vector<std::string>* ordinary, std::vector<std::string>* audit);
};
