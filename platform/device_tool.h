// Device facts and actions of the Android app, each one static call on the
// Java class com.vantor.android.DeviceTool. Like every Android bridge it
// calls Java only when a JVM runs in the process; without one the getters
// answer "", false or 0 and the actions do nothing. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "runtime/math.h"

namespace Vantor {

class DeviceTool {
 public:
  static std::string GetDeviceID();
  static std::string GetVersion();
  static bool GetNetworkAccessibility();
  // Java's finish.
  static void Quit();
  static void SetScreenBrightness(float brightness);
  static float GetScreenBrightness();
  static float GetUserScreenBrightness();
  // The notch height h: rectangle (h, 0, screen width - 2h, screen height), resolution 0 x 0.
  static void GetScreenSafeArea(Runtime::Rect& safeArea, int& resolutionWidth, int& resolutionHeight);
  // The notch information text, parsed by ParseNotchInfo.
  static void GetScreenSafeAreaFix(Runtime::Rect& safeArea, int& resolutionWidth, int& resolutionHeight);
  // "x_y_width_height_resolutionWidth_resolutionHeight": with fewer than six
  // '_'-separated pieces, or a piece that is not a finite number, the
  // rectangle is empty and the resolution 0 x 0. Further pieces are ignored.
  static void ParseNotchInfo(std::string_view info, Runtime::Rect& safeArea, int& resolutionWidth,
                             int& resolutionHeight);
  static int GetHomeSafeHeight() { return 0; }
  static std::string GetObbFilePath();
  static bool IsEmulator();
  static std::string IsEmulator2(const std::string& data);
  static bool IsAndroid64();
  static void RestartApplication();
  // Hands the package description (JSON) to Java; true when the upgrade started.
  static bool UpdateApk(const std::string& data);
  // Java's openWeb(url, type, title).
  static void OpenWebView(const std::string& url, int type, const std::string& tileName);
};

}  // namespace Vantor
