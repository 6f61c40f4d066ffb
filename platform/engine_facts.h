// What the engine reports about the app and the device it runs on: the
// run-time platform, the operating-system description, the device model,
// the application version, the screen size and the frame-rate and
// background switches the bridges set. Headless, these are a settable
// record (the host and tests choose the device); the defaults describe the
// Android app on a phone. Main thread only.
#pragma once

#include <string>

namespace Platform {

// The engine's run-time platforms that the bridges tell apart.
enum class RuntimePlatform {
  OSXEditor,
  OSXPlayer,
  WindowsPlayer,
  WindowsEditor,
  IPhonePlayer,
  Android,
  LinuxPlayer,
  LinuxEditor,
  WebGLPlayer,
};

// The engine's name of the platform: "Android", "WindowsPlayer", "WindowsEditor", ...
const char* RuntimePlatformName(RuntimePlatform platform);

struct EngineFacts {
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string operatingSystem = "Android OS 13 / API-33 (headless)";
  std::string deviceModel = "Headless Phone";
  // The application's version text.
  std::string version = "1.0.0";
  int screenWidth = 2400;
  int screenHeight = 1080;
  // Written by the bridges; -1 is the platform default.
  int targetFrameRate = -1;
  bool runInBackground = false;

  // The process-wide record.
  static EngineFacts& Current();
  // Back to the defaults (tests).
  static void Reset() { Current() = EngineFacts(); }
};

}  // namespace Platform
