#include "platform/device_tool.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/engine_facts.h"
#include "platform/java_bridge.h"

namespace Vantor {
namespace {

const Runtime::Jni::Class* Tool() {
  static Platform::JavaBridge::CachedClass* tool =
      new Platform::JavaBridge::CachedClass("com.vantor.android.DeviceTool");
  return tool->Get();
}

template <class R, class... A>
R Static(std::string_view method, std::string_view signature, R fallback, const A&... args) {
  const Runtime::Jni::Class* tool = Tool();
  if (!tool) return fallback;
  return tool->CallStatic<R>(method, signature, args...).value_or(std::move(fallback));
}

template <class... A>
void StaticVoid(std::string_view method, std::string_view signature, const A&... args) {
  if (const Runtime::Jni::Class* tool = Tool()) tool->CallStatic(method, signature, args...);
}

constexpr std::string_view kGetString = "()Ljava/lang/String;";

// The whole text as one number (from_chars: the same in every locale). "nan"
// and "inf" parse as floats, but no screen edge is one.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(value);
  return true;
}

}  // namespace

std::string DeviceTool::GetDeviceID() {
  return Static<std::string>("getDeviceID", kGetString, "");
}
std::string DeviceTool::GetVersion() {
  return Static<std::string>("getVersion", kGetString, "");
}
bool DeviceTool::GetNetworkAccessibility() {
  return Static<bool>("getNetworkAccessibility", "()Z", false);
}
void DeviceTool::Quit() {
  StaticVoid("finish", "()V");
}
void DeviceTool::SetScreenBrightness(float brightness) {
  StaticVoid("setScreenBrightness", "(F)V", brightness);
}
float DeviceTool::GetScreenBrightness() {
  return Static<float>("getScreenBrightness", "()F", 0.0f);
}
float DeviceTool::GetUserScreenBrightness() {
  return Static<float>("getUserScreenBrightness", "()F", 0.0f);
}

void DeviceTool::GetScreenSafeArea(Runtime::Rect& safeArea, int& resolutionWidth, int& resolutionHeight) {
  const float h = Static<float>("getNotchScreenHeight", "()F", 0.0f);
  const auto& facts = Platform::EngineFacts::Current();
  safeArea = {h, 0.0f, static_cast<float>(facts.screenWidth) - 2 * h, static_cast<float>(facts.screenHeight)};
  resolutionWidth = 0;
  resolutionHeight = 0;
}

void DeviceTool::GetScreenSafeAreaFix(Runtime::Rect& safeArea, int& resolutionWidth, int& resolutionHeight) {
  ParseNotchInfo(Static<std::string>("getNotchScreenInfo", kGetString, ""), safeArea, resolutionWidth,
                 resolutionHeight);
}

void DeviceTool::ParseNotchInfo(std::string_view info, Runtime::Rect& safeArea, int& resolutionWidth,
                                int& resolutionHeight) {
  safeArea = {};
  resolutionWidth = 0;
  resolutionHeight = 0;
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t cut = info.find('_', start);
    pieces.push_back(
        info.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  if (pieces.size() < 6) return;
  float edges[4];
  std::int32_t width = 0, height = 0;
  for (int i = 0; i < 4; ++i)
    if (!ParseWhole(pieces[i], edges[i])) return;
  if (!ParseWhole(pieces[4], width) || !ParseWhole(pieces[5], height)) return;
  safeArea = {edges[0], edges[1], edges[2], edges[3]};
  resolutionWidth = width;
  resolutionHeight = height;
}

std::string DeviceTool::GetObbFilePath() {
  return Static<std::string>("getObbFilePath", kGetString, "");
}
bool DeviceTool::IsEmulator() {
  return Static<bool>("isEmulator", "()Z", false);
}
std::string DeviceTool::IsEmulator2(const std::string& data) {
  return Static<std::string>("isEmulator2", "(Ljava/lang/String;)Ljava/lang/String;", "", data);
}
bool DeviceTool::IsAndroid64() {
  return Static<bool>("isART64", "()Z", false);
}
void DeviceTool::RestartApplication() {
  StaticVoid("restartApplication", "()V");
}
bool DeviceTool::UpdateApk(const std::string& data) {
  return Static<bool>("UpdateApk", "(Ljava/lang/String;)Z", false, data);
}
void DeviceTool::OpenWebView(const std::string& url, int type, const std::string& tileName) {
  StaticVoid("openWeb", "(Ljava/lang/String;ILjava/lang/String;)V", url, type, tileName);
}

}  // namespace Vantor
