// The device facade: fixes, once at start-up, the platform string and from
// it the memory class that sizes the asset pipeline's caches; answers the
// safe area and the platform-string questions; and fronts the WeChat
// mini-game runtime (system and battery information, show and hide, the
// file cache, buttons, clipboard). On the Android app the platform string,
// the memory class, the safe area (through the device bridge) and the
// questions are live; the guarded mini-game operations give their neutral
// answer elsewhere. All state is process-wide; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wx_runtime.h"
#include "runtime/math.h"

class WebGLDevice {
 public:
  // The platform strings, compared exactly (case included).
  struct PlatformName {
    static constexpr std::string_view WxWindows = "windows";
    static constexpr std::string_view WxDevTools = "WxDevTools";
    static constexpr std::string_view WxIOS = "ios";
    static constexpr std::string_view WxAndroid = "android";
    static constexpr std::string_view Android = "android";
    static constexpr std::string_view iOS = "iOS";
    static constexpr std::string_view WindowsEditor = "WindowsEditor";
    static constexpr std::string_view androidWeb = "androidWeb";
    static constexpr std::string_view iosWeb = "iosWeb";
    static constexpr std::string_view pcWeb = "pcWeb";
    static constexpr std::string_view WindowsPlayer = "WindowsPlayer";
  };

  // The memory class, with the asset pipeline's values.
  enum class MemoryCapacity : std::int32_t { Big = 0, Normal = 1, Low = 2 };

  // Set by Initialize; the scripts may overwrite it, which changes the
  // questions' answers but not the memory class already decided.
  static inline std::string platform;
  static inline bool isInitialized = false;
  // Low until Initialize has decided it, as the asset pipeline's own class
  // starts, so nothing is sized for more memory than the device may have.
  static inline MemoryCapacity memoryCapacity = MemoryCapacity::Low;
  // Told the class every time CalcMemoryCapacity decides it, the first
  // decision included even when it is Low again; the host points it at the
  // asset pipeline's memory budget (which sits above this layer) before
  // Initialize runs.
  static inline std::function<void(MemoryCapacity)> memoryCapacitySink;

  // Marks initialised; on WeChat takes the platform from the system
  // information, logs the safe area and registers show/hide, elsewhere takes
  // the engine's platform name; then decides the memory class.
  static void Initialize();
  // Decides the class from `platform` and tells the sink.
  static MemoryCapacity CalcMemoryCapacity();
  // "ios", "WxDevTools", "iosWeb": Low; "windows", "android", "iOS",
  // "androidWeb", "WindowsPlayer": Big; anything else (the Android app's
  // "Android" included): Normal.
  static MemoryCapacity MemoryCapacityOf(std::string_view platformName);

  static bool IsInitialized() { return isInitialized; }
  static bool IsLowMem() { return memoryCapacity == MemoryCapacity::Low; }
  // WeChat on the PC client.
  static bool IsUseDXT();
  static bool IsWxPC() { return IsUseDXT(); }
  static bool IsWeb();
  static bool IsMobileWeb();
  static bool IsIosWeb() { return platform == PlatformName::iosWeb; }
  static bool IsPCWeb() { return platform == PlatformName::pcWeb; }
  static bool IsWxAndroid() { return platform == PlatformName::WxAndroid; }
  static bool IsCloudTest();

  // WeChat: from the system information; a mobile browser: (80, 0, w - 160,
  // h) on the engine's screen; otherwise the device bridge's notch area.
  static void GetScreenSafeArea(Runtime::Rect& rect, int& resolutionWidth, int& resolutionHeight);
  // The WeChat rule alone: inset 40 in portrait, else the safe area's left
  // edge (on phones a 0 inset becomes screen width - right edge).
  static void WxSafeArea(const Platform::WxSystemInfo& info, bool pcClient, Runtime::Rect& rect,
                         int& resolutionWidth, int& resolutionHeight);

  // --- Mini-game operations (unguarded ones call the runtime on any platform) ---
  static const Platform::WxSystemInfo& GetWxSystemInfo();
  static const Platform::WxDeviceInfo& GetDeviceInfo();
  static std::string GetWxPlatform() { return GetWxSystemInfo().platform; }
  static std::string GetWxSDKVersion() { return GetWxSystemInfo().SDKVersion; }
  static std::string GetWxDeviceModel() { return GetWxSystemInfo().model; }
  static std::string GetWxSystem() { return GetWxSystemInfo().system; }
  static std::int32_t GetBenchmarkLevel();
  static std::int32_t GetWxSysScreenWidth();
  static std::int32_t GetWxSysScreenHeight();
  // "k1=v1&k2=v2" of the launch options on WeChat, else ""; the log line
  // names the keys only, as the values may carry tokens.
  static std::string GetQueryOptionsStrSync();
  // "k1=v1&k2=v2" of the pairs, unescaped.
  static std::string JoinQueryPairs(const std::vector<std::pair<std::string, std::string>>& pairs);
  static void SetKeepScrennOn();
  static void SetLuaFocusFunction(std::function<void(bool)> fun) { luaFocus = std::move(fun); }
  static std::int32_t GetWxSystemBattery();
  static void GetWxSystemBatteryAsync(std::function<void(double)> callback);
  static void OnBatteryAsyncCallback(double level);
  static void WX_SetClipboardData(const std::string& copyStr, std::function<void(bool)> fun);
  // "{0}/{1}" under GetUserDataPath on WeChat; elsewhere under the
  // persistent data folder. The name is confined to that folder.
  static void SaveFile(std::string_view fileName, std::string_view content);
  static void DelFile(std::string_view fileName);
  static void SetDataCDN(std::string_view url);
  static bool IsExistABInWxCache(std::string_view abName, std::string_view md5);
  // The cached bytes of "LuaAssetBundle/{0}_{1}{2}" (isLua) or "{0}_{1}{2}";
  // nullopt off WeChat or when nothing was read. The caller opens the bundle.
  static std::optional<std::string> TryLoadABInWxCache(std::string_view abName, std::string_view md5,
                                                       std::string_view extension, bool isLua,
                                                       std::int32_t size);
  static std::optional<std::string> TryLoadBytesInWxCache(std::string_view path);

  static void CreateGameClubBtn(double left, double top, double width, double height,
                                const std::string& imageUrl);
  static void DestoryGameClubBtn();
  static void ShowGameClubBtn();
  static void HideGameClubBtn();
  static const std::optional<Platform::WxButton>& gameClubBtn() { return gameClubBtn_; }

  using AuthorizeCallback = std::function<void(const std::vector<std::string>&)>;
  static void CreateAuthorizeButton(double x, double y, double width, double height,
                                    AuthorizeCallback callback);
  static void DestoryAuthorizeButton();
  static void ShowAuthorizeButton();
  static void HideAuthorizeButton();
  static bool HasAuthorizeButton() { return authorizeButton_.has_value(); }
  // The seven texts: the response, the user record (both as JSON), iv,
  // encrypted data, signature, cloud id and raw data.
  static void OnAuthorizeButtonClick(const Platform::WxUserInfoResponse& response);
  static void TryGetWXAuthorizeState(std::function<void(bool)> fun);

  // Back to the start state (tests).
  static void ResetForTests();

 private:
  static void OnShow();
  static void OnHide();

  static inline std::function<void(bool)> luaFocus;
  static inline std::function<void(double)> GetBatteryCallback;
  static inline bool batteryOptionReady_ = false;
  static inline std::optional<Platform::WxButton> gameClubBtn_;
  static inline std::optional<Platform::WxButton> authorizeButton_;
  static inline AuthorizeCallback AuthorizeEvent;
  static inline bool systemInfoCached_ = false;
  static inline bool deviceInfoCached_ = false;
  static inline Platform::WxSystemInfo systemInfo_;
  static inline Platform::WxDeviceInfo deviceInfo_;
};

// The browser functions the facade and the scripts use; their page side is
// not part of this system.
class WebGLJSUtility {
 public:
  static std::string GetPlatformName() { return "pcWeb"; }
  static std::int32_t WebJS_GetPlatformNameId() { return 0; }
  static double WebJS_GetDevicePixelRatio() { return 0; }
  static void WebJS_Copy(const std::string&) {}
  static void WebJS_SetDevicePixelRatio(double) {}
  static void WebJS_ConsoleProfileBegin(const std::string&) {}
  static void WebJS_ConsoleProfileEnd(const std::string&) {}
};
