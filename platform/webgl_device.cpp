/*
 * Decides the platform string and the memory class at start-up, then answers queries and carries
 * out operations by branching on the channel type, the platform string, or both. Initialize has to
 * run first: the safe area, the DXT answer and the screen-awake rule compare `platform`, and the
 * battery callback waits for a flag set there. On WeChat, data comes from the shared WxRuntime
 * object, through one-time copies for system and device information and directly for files,
 * battery and settings. Show and hide events come back through the two handlers Initialize
 * registers and end in the script's focus function.
 */
#include "platform/webgl_device.h"

#include <cmath>

#include "core/device/system_infos.h"
#include "core/file_util/files_utility.h"
#include "core/json_util.h"
#include "platform/device_tool.h"
#include "platform/engine_facts.h"
#include "platform/webgl_channel_agent.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace {

using Platform::WxRuntime;
using Name = WebGLDevice::PlatformName;

// NaN and infinities become 0, and values beyond the range are clamped before the cast, because
// casting an out-of-range double to an integer is undefined. In range the fraction is dropped
// toward zero: 3.9 gives 3, -3.9 gives -3.
std::int32_t Truncate(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}

// The name confined to a folder: no "..", absolute part, backslash or control byte.
std::optional<std::string> ConfinedName(std::string_view name) {
  // The name is confined under "/" and then made relative to it again, so the result is a plain
  // relative name that SaveFile can put behind either of its two folders.
  auto confined = Runtime::ConfinePath("/", name);
  if (!confined) return std::nullopt;
  return confined->lexically_relative("/").generic_string();
}

// With "ui", "ab12", ".bundle" and isLua set, the key is "LuaAssetBundle/ui_ab12.bundle". The hash
// is part of the name, so a bundle with a different hash is looked up under a different key.
std::string CacheName(std::string_view abName, std::string_view md5, std::string_view extension, bool isLua) {
  return Runtime::Format(isLua ? "LuaAssetBundle/{0}_{1}{2}" : "{0}_{1}{2}", abName, md5, extension);
}

// Non-empty bytes of a file of the mini-game's file system.
std::optional<std::string> ReadWxFile(std::string_view path) {
  auto& files = WxRuntime::Current().files;
  auto it = files.find(path);
  if (it == files.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

}  // namespace

void WebGLDevice::Initialize() {
  // Set before the work below, so IsInitialized already answers true while the memory sink is
  // being called.
  isInitialized = true;
  if (WebGLChannelAgent::IsWeixin()) {
    const Platform::WxSystemInfo& info = GetWxSystemInfo();
    // Has to precede the safe area and the DXT log value, since both compare `platform` with the
    // PC client's name.
    platform = info.platform;
    Runtime::Rect rect;
    int width = 0, height = 0;
    GetScreenSafeArea(rect, width, height);
    Runtime::Debug::LogFormat(
        Runtime::LogType::Error,
        "safeWidth={0},safeHeight={1},left={2},right={3},screenWidth={4},screenHeight={5},"
        "landscape={6}",
        info.safeArea.width, info.safeArea.height, info.safeArea.left, info.safeArea.right, width, height,
        info.deviceOrientation);
    Runtime::Debug::LogFormat(
        Runtime::LogType::Error,
        "[WebGLDevice] Weixin Initialize, platform={0}, {1}, {2}, {3}, dxt={4}, lowmen={5}", platform,
        Runtime::ToString(rect), width, height, IsUseDXT(), IsLowMem());
    WxRuntime::Current().onShow = [] { OnShow(); };
    WxRuntime::Current().onHide = [] { OnHide(); };
    // The PC client is told to keep running in the background; the other WeChat platforms ask for
    // the screen to stay awake instead.
    if (platform != Name::WxWindows)
      SetKeepScrennOn();
    else
      Platform::EngineFacts::Current().runInBackground = true;
    batteryOptionReady_ = true;
  } else if (WebGLChannelAgent::GetPlatType() == SrpEngine::WebGL::WebGLPlatType::Web) {
    platform = WebGLJSUtility::GetPlatformName();
  } else {
    platform = Platform::RuntimePlatformName(Platform::EngineFacts::Current().platform);
  }
  // Comes last because the class is derived from `platform`, which the branches above have just
  // set.
  CalcMemoryCapacity();
}

WebGLDevice::MemoryCapacity WebGLDevice::MemoryCapacityOf(std::string_view name) {
  // Case decides here: "ios" is the WeChat name and gives Low, while "iOS" matches the next test
  // and gives Big. WxAndroid and Android are the same text, "android".
  if (name == Name::WxIOS || name == Name::WxDevTools || name == Name::iosWeb) return MemoryCapacity::Low;
  if (name == Name::WxWindows || name == Name::WxAndroid || name == Name::Android || name == Name::iOS ||
      name == Name::androidWeb || name == Name::WindowsPlayer)
    return MemoryCapacity::Big;
  return MemoryCapacity::Normal;
}

WebGLDevice::MemoryCapacity WebGLDevice::CalcMemoryCapacity() {
  memoryCapacity = MemoryCapacityOf(platform);
  if (memoryCapacitySink) memoryCapacitySink(memoryCapacity);
  return memoryCapacity;
}

bool WebGLDevice::IsUseDXT() {
  return WebGLChannelAgent::IsWeixin() && platform == Name::WxWindows;
}

bool WebGLDevice::IsWeb() {
  return platform == Name::iosWeb || platform == Name::androidWeb || platform == Name::pcWeb;
}

bool WebGLDevice::IsMobileWeb() {
  return platform == Name::iosWeb || platform == Name::androidWeb;
}

bool WebGLDevice::IsCloudTest() {
  return WebGLChannelAgent::IsWeixin() && WxRuntime::Current().cloudTest;
}

void WebGLDevice::WxSafeArea(const Platform::WxSystemInfo& info, bool pcClient, Runtime::Rect& rect,
                             int& resolutionWidth, int& resolutionHeight) {
  resolutionWidth = Truncate(info.screenWidth);
  resolutionHeight = Truncate(info.screenHeight);
  const bool portrait = info.safeArea.width < info.safeArea.height;
  // Portrait ignores the reported edges and uses 40. Landscape starts from the left edge.
  double inset = portrait ? 40.0 : info.safeArea.left;
  const auto w = static_cast<float>(resolutionWidth);
  const auto h = static_cast<float>(resolutionHeight);
  if (!pcClient) {
    // A landscape phone whose cut-out is on the right reports a left edge of 0, so the right
    // margin is used: width 812 and right edge 778 give an inset of 34.
    if (!portrait && inset == 0) inset = info.screenWidth - info.safeArea.right;
    const auto i = static_cast<float>(inset);
    // Phones lose the inset on both sides, so the area stays centred: width 812 with inset 34
    // gives x 34 and width 744.
    rect = {i, 0.0f, w - 2 * i, h};
  } else {
    const auto i = static_cast<float>(inset);
    // The PC client loses the inset on the left only: width 812 with inset 34 gives x 34 and width
    // 778.
    rect = {i, 0.0f, w - i, h};
  }
}

void WebGLDevice::GetScreenSafeArea(Runtime::Rect& rect, int& resolutionWidth, int& resolutionHeight) {
  if (WebGLChannelAgent::IsWeixin()) {
    WxSafeArea(GetWxSystemInfo(), platform == Name::WxWindows, rect, resolutionWidth, resolutionHeight);
  } else if (IsMobileWeb()) {
    const auto& facts = Platform::EngineFacts::Current();
    resolutionWidth = facts.screenWidth;
    resolutionHeight = facts.screenHeight;
    // The 160 is the 80 margin taken from both sides, so a 1000 wide screen leaves x 80 and width
    // 840.
    rect = {80.0f, 0.0f, static_cast<float>(facts.screenWidth) - 160.0f,
            static_cast<float>(facts.screenHeight)};
  } else {
    Vantor::DeviceTool::GetScreenSafeAreaFix(rect, resolutionWidth, resolutionHeight);
  }
}

const Platform::WxSystemInfo& WebGLDevice::GetWxSystemInfo() {
  // The runtime's record is copied on the first call and then reused, so later changes to it are
  // not seen until ResetForTests clears the flag. The fetch counter rises only when a copy is
  // made. The returned reference points at static storage and stays valid.
  if (!systemInfoCached_) {
    systemInfo_ = WxRuntime::Current().systemInfo;
    ++WxRuntime::Current().systemInfoFetches;
    systemInfoCached_ = true;
  }
  return systemInfo_;
}

const Platform::WxDeviceInfo& WebGLDevice::GetDeviceInfo() {
  if (!deviceInfoCached_) {
    deviceInfo_ = WxRuntime::Current().deviceInfo;
    ++WxRuntime::Current().deviceInfoFetches;
    deviceInfoCached_ = true;
  }
  return deviceInfo_;
}

std::int32_t WebGLDevice::GetBenchmarkLevel() {
  return WebGLChannelAgent::IsWeixin() ? Truncate(GetWxSystemInfo().benchmarkLevel) : 0;
}

std::int32_t WebGLDevice::GetWxSysScreenWidth() {
  return WebGLChannelAgent::IsWeixin() ? Truncate(GetWxSystemInfo().screenWidth) : 0;
}

std::int32_t WebGLDevice::GetWxSysScreenHeight() {
  return WebGLChannelAgent::IsWeixin() ? Truncate(GetWxSystemInfo().screenHeight) : 0;
}

std::string WebGLDevice::JoinQueryPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // Testing the output is enough to place the separator: every pair adds at least '=', so after
    // the first pair the text is never empty, even with an empty key and value.
    if (!out.empty()) out += '&';
    out += key;
    out += '=';
    out += value;
  }
  return out;
}

std::string WebGLDevice::GetQueryOptionsStrSync() {
  std::string result;
  std::string keys;
  if (WebGLChannelAgent::IsWeixin()) {
    const auto& pairs = WxRuntime::Current().launchQuery;
    result = JoinQueryPairs(pairs);
    for (const auto& pair : pairs) keys += (keys.empty() ? "" : ",") + pair.first;
  }
  // Share links can carry tokens in the values: the line names the keys only.
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "LaunchOptionsGame GetLaunchOptionsSync: {0}",
                            Runtime::Format("<keys: {0}>", keys));
  return result;
}

void WebGLDevice::SetKeepScrennOn() {
  WxRuntime& wx = WxRuntime::Current();
  // A non-empty error text stands for a failed request: it is logged and keepScreenOn keeps its
  // earlier value.
  if (!wx.keepScreenOnError.empty()) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDevice] SetKeepScreenOn Fail, {0}",
                              wx.keepScreenOnError);
    return;
  }
  wx.keepScreenOn = true;
}

std::int32_t WebGLDevice::GetWxSystemBattery() {
  // Both the shared system information and the caller get the truncated level, unlike the
  // asynchronous path, whose callback receives the raw double.
  const std::int32_t level = Truncate(WxRuntime::Current().batteryLevel);
  SrpEngine::SystemInfos::SetBatteryLevel(level);
  return level;
}

void WebGLDevice::GetWxSystemBatteryAsync(std::function<void(double)> callback) {
  // Stored even when the query cannot run yet, replacing any earlier callback. It is kept after
  // use, so a later OnBatteryAsyncCallback calls it again.
  GetBatteryCallback = std::move(callback);
  // The query's options exist only after a WeChat Initialize.
  if (batteryOptionReady_) OnBatteryAsyncCallback(WxRuntime::Current().batteryLevel);
}

void WebGLDevice::OnBatteryAsyncCallback(double level) {
  // A level of 87.6 is published as 87 while the callback gets 87.6.
  SrpEngine::SystemInfos::SetBatteryLevel(Truncate(level));
  if (GetBatteryCallback) GetBatteryCallback(level);
}

void WebGLDevice::WX_SetClipboardData(const std::string& copyStr, std::function<void(bool)> fun) {
  WxRuntime& wx = WxRuntime::Current();
  const bool ok = !wx.clipboardFails;
  if (ok) wx.clipboard = copyStr;
  // The result is reported before this method returns. An empty function has to be skipped, as
  // calling one throws.
  if (fun) fun(ok);
}

void WebGLDevice::SaveFile(std::string_view fileName, std::string_view content) {
  const auto name = ConfinedName(fileName);
  if (!name) return;  // ConfinePath has logged the refusal
  if (WebGLChannelAgent::IsWeixin()) {
    const std::string path = Runtime::Format("{0}/{1}", WebGLChannelAgent::GetUserDataPath(), *name);
    // An existing file of the same path is replaced whole.
    WxRuntime::Current().files.insert_or_assign(path, std::string(content));
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLChannelAgent] 保存文件成功 {0}", path);
    return;
  }
  const std::string path = Runtime::Format("{0}/{1}", Runtime::Paths::PersistentDataPath().string(), *name);
  // Success is logged only if the write reports it; a failed write gives the caller no sign.
  if (SrpEngine::FilesUtility::WriteAllText(path, content))
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLChannelAgent] 保存文件成功 {0}", path);
}

void WebGLDevice::DelFile(std::string_view fileName) {
  if (!WebGLChannelAgent::IsWeixin()) return;
  Runtime::Debug::LogFormat(Runtime::LogType::Error, "[WebGLDevice] DelFile 删除异常文件: {0}", fileName);
  auto& files = WxRuntime::Current().files;
  // The name is used as the key unchanged, without the user data folder that SaveFile puts in
  // front, so a saved file is found only by its full path. A missing file is ignored.
  if (auto it = files.find(fileName); it != files.end()) files.erase(it);
}

void WebGLDevice::SetDataCDN(std::string_view url) {
  if (WebGLChannelAgent::IsWeixin()) WxRuntime::Current().dataCdn = std::string(url);
}

bool WebGLDevice::IsExistABInWxCache(std::string_view abName, std::string_view md5) {
  if (!WebGLChannelAgent::IsWeixin()) return false;
  return WxRuntime::Current().files.contains(Runtime::Format("{0}_{1}", abName, md5));
}

std::optional<std::string> WebGLDevice::TryLoadABInWxCache(std::string_view abName, std::string_view md5,
                                                           std::string_view extension, bool isLua,
                                                           std::int32_t) {
  if (!WebGLChannelAgent::IsWeixin()) return std::nullopt;
  // A missing entry and an empty one both come back as nullopt, so callers need only one check.
  return ReadWxFile(CacheName(abName, md5, extension, isLua));
}

std::optional<std::string> WebGLDevice::TryLoadBytesInWxCache(std::string_view path) {
  if (!WebGLChannelAgent::IsWeixin()) return std::nullopt;
  return ReadWxFile(path);
}

void WebGLDevice::CreateGameClubBtn(double left, double top, double width, double height,
                                    const std::string& imageUrl) {
  // Removing the old button first keeps liveButtons balanced: creating twice in a row still counts
  // one button.
  DestoryGameClubBtn();
  gameClubBtn_ = Platform::WxButton{left, top, width, height, imageUrl, true};
  ++WxRuntime::Current().liveButtons;
}

void WebGLDevice::DestoryGameClubBtn() {
  if (!gameClubBtn_) return;
  gameClubBtn_.reset();
  --WxRuntime::Current().liveButtons;
}

void WebGLDevice::ShowGameClubBtn() {
  if (gameClubBtn_) gameClubBtn_->shown = true;
}

void WebGLDevice::HideGameClubBtn() {
  if (gameClubBtn_) gameClubBtn_->shown = false;
}

void WebGLDevice::CreateAuthorizeButton(double x, double y, double width, double height,
                                        AuthorizeCallback callback) {
  // Must come before the new callback is stored, because destroying an existing button also clears
  // AuthorizeEvent.
  DestoryAuthorizeButton();
  authorizeButton_ = Platform::WxButton{x, y, width, height, {}, true};
  ++WxRuntime::Current().liveButtons;
  AuthorizeEvent = std::move(callback);
}

void WebGLDevice::DestoryAuthorizeButton() {
  // Returning early keeps a repeated destroy from lowering the button count twice.
  if (!authorizeButton_) return;
  authorizeButton_.reset();
  AuthorizeEvent = {};
  --WxRuntime::Current().liveButtons;
}

void WebGLDevice::ShowAuthorizeButton() {
  if (authorizeButton_) authorizeButton_->shown = true;
}

void WebGLDevice::HideAuthorizeButton() {
  if (authorizeButton_) authorizeButton_->shown = false;
}

void WebGLDevice::OnAuthorizeButtonClick(const Platform::WxUserInfoResponse& response) {
  // Clicks that arrive before a callback is set, or after the button was destroyed, are dropped.
  if (!AuthorizeEvent) return;
  // The receiver tells the texts apart by position alone, so their order is part of the contract
  // with the callback.
  AuthorizeEvent({JsonUtil::ToJson(&response), JsonUtil::ToJson(&response.userInfo), response.iv,
                  response.encryptedData, response.signature, response.cloudID, response.rawData});
}

void WebGLDevice::TryGetWXAuthorizeState(std::function<void(bool)> fun) {
  if (!fun) return;
  const auto& settings = WxRuntime::Current().settings;
  // Settings that are absent count as not authorised, as does a missing scope entry; only a stored
  // true answers true.
  if (!settings) {
    fun(false);
    return;
  }
  auto it = settings->find("scope.userInfo");
  fun(it != settings->end() && it->second);
}

void WebGLDevice::OnShow() {
  // The request is repeated on each return to the foreground, except on the PC client, which
  // Initialize leaves out as well.
  if (platform != Name::WxWindows) SetKeepScrennOn();
  if (luaFocus) luaFocus(true);
}

void WebGLDevice::OnHide() {
  if (luaFocus) luaFocus(false);
}

void WebGLDevice::ResetForTests() {
  platform.clear();
  isInitialized = false;
  memoryCapacity = MemoryCapacity::Low;
  memoryCapacitySink = {};
  luaFocus = {};
  GetBatteryCallback = {};
  batteryOptionReady_ = false;
  gameClubBtn_.reset();
  authorizeButton_.reset();
  AuthorizeEvent = {};
  // Clearing the flags is enough to drop the cached records, since the next getter call overwrites
  // them. What WxRuntime itself holds, such as the fetch counters and the registered handlers, is
  // not touched.
  systemInfoCached_ = false;
  deviceInfoCached_ = false;
}
