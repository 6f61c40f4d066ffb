// The small bridges to the Java support classes of com.vantor.android:
// clipboard, network state, web page view, dialogs, image picking, the photo
// album and local notifications; and two pieces that work on the app
// directly, the activity's window brightness and the launch marker.
//
// Each Java class is looked up on first use and kept. Java answers through
// listener proxies that never act on the Java thread: each answer is posted
// with Vantor::SdkScheduler::PostTask and handled on the main thread at the
// scheduler's next pass, in the order Java called. Like DeviceTool, the
// bridges call Java only when a JVM runs; callbacks, the stored network
// state and the photo-album callback are touched only on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runtime/scene/component.h"

namespace Vantor {

class ClipboardTool {
 public:
  static void CopyTextToClipboard(const std::string& text);
  static std::string GetTextClipboard();
};

class WebView {
 public:
  // GameWebView.open(url).
  static void Open(const std::string& url);
};

class NetWorkState {
 public:
  using CompleteDelegate = std::function<void(std::int32_t state, const std::string& msg)>;

  // Calls the callback at once with the last reported pair, makes it the
  // listener's callback (null clears it), and hands the listener to Java
  // (on every call). Each later report stores the pair and calls it.
  static void SetNetWorkStateListener(CompleteDelegate callback);
  // The last pair Java reported: 0 and "" until the first report.
  static std::int32_t curState();
  static const std::string& curMsg();
  // Back to 0 and "" with no callback and no listener (tests).
  static void ResetForTests();
};

class DialogManager {
 public:
  using ButtonListener = std::function<void()>;
  // Each button gets its own listener proxy; pressing one posts its callback, when given.
  static void ShowMessage(const std::string& title, const std::string& message,
                          const std::string& buttonLabel, ButtonListener buttonListener);
  static void ShowConfirm(const std::string& title, const std::string& message,
                          const std::string& confirmLabel, ButtonListener confirmListener,
                          const std::string& cancelLabel, ButtonListener cancelListener);
};

class ImagePicker {
 public:
  // (picked path, scaled path); an absent path is nullopt.
  using Complete = std::function<void(const std::optional<std::string>&, const std::optional<std::string>&)>;
  static void PickFromCamera(std::int32_t pickSize, std::int32_t scaleSize, Complete complete);
  static void PickFromPhoto(std::int32_t pickSize, std::int32_t scaleSize, Complete complete);
};

// One request at a time: a second request before the first is answered
// replaces the callback, so the first answer reaches the second callback.
class ImageTool {
 public:
  using CompleteDelegate = std::function<void(bool status, const std::string& json)>;
  static bool IsPhotoPurview();
  static void RequestPhotoPurview(CompleteDelegate callBack);
  static void AddToPhoto(const std::string& filePath, CompleteDelegate callBack);
  static void ResetForTests();
};

class LocalNotification {
 public:
  enum class CalendarUnit : std::int32_t {
    Era = 0,
    Year = 1,
    Month = 2,
    Day = 3,
    Hour = 4,
    Minute = 5,
    Second = 6,
    Week = 7,
    Quarter = 8,  // a quarter of an hour
  };
  // The repeat interval in milliseconds; 0 for a value outside the table.
  static std::int64_t RepeatIntervalMillis(CalendarUnit unit);

  // The message goes to Java twice (message and ticker).
  static void SendNotification(std::int32_t id, std::int64_t triggerAtMillis, const std::string& title,
                               const std::string& message);
  static void SendRepeatingNotification(std::int32_t id, std::int64_t triggerAtMillis,
                                        CalendarUnit repeatInterval, const std::string& title,
                                        const std::string& message);
  static void CancelNotification(std::int32_t id);
  static void CancelAllNotifications(std::int32_t maxID);
};

// The brightness of the app's own window, through the current activity the
// engine's player class publishes.
class ApplicationBrightness {
 public:
  // Applied later, on the activity's UI thread; the activity stays
  // referenced until then. Nothing without an activity.
  static void SetApplicationBrightnessTo(float brightness);
  // The window's current value, read on this thread without waiting for a
  // pending change; -1 (the system's) without an activity.
  static float GetApplicationBrightness();
};

// The launch marker: a persistent object "HideLoadingPage" carrying this
// component, which has no behaviour of its own.
class HideLoadingPage final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(HideLoadingPage, Runtime::MonoBehaviour)
 public:
  static constexpr const char* kObjectName = "HideLoadingPage";
  // Places the marker; the host calls it once at launch, before the first scene loads.
  static HideLoadingPage* Place();
};

}  // namespace Vantor
