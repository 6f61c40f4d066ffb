/*
 * Calls static Java methods by name and signature through cached class handles, and brings Java's
 * answers back to C++ callbacks. A listener proxy receives the Java call, copies its arguments out
 * and posts a task to SdkScheduler, which runs the callback. Network state and ImageTool keep one
 * listener each for the process, while dialogs and image picks make new ones per call. Brightness
 * instead goes through the current activity's window, and setting it runs on the UI thread. Where
 * the class or proxy cannot be had, requests do nothing and getters return a default.
 */
#include "platform/android_bridges.h"

#include "core/vantor_scheduler.h"
#include "platform/java_bridge.h"
#include "runtime/android/java_names.h"
#include "runtime/android/java_proxy.h"
#include "runtime/scene/game_object.h"

namespace Vantor {
namespace {

using Platform::JavaBridge::CachedClass;
using Runtime::Jni::Args;
using Runtime::Jni::Class;
using Runtime::Jni::Object;
using Runtime::Jni::Proxy;
namespace names = Runtime::Android;

// Class handles for the process; never destroyed, as Java may call in at exit.
CachedClass& Cached(std::string_view name) {
  // The two vectors run in parallel: keys[i] names classes[i]. The handles sit behind unique_ptr,
  // so a reference returned earlier stays valid when the vector grows. There is no lock, so
  // lookups have to stay on one thread.
  static auto* classes = new std::vector<std::unique_ptr<CachedClass>>();
  static auto* keys = new std::vector<std::string>();
  for (std::size_t i = 0; i < keys->size(); ++i)
    if ((*keys)[i] == name) return *(*classes)[i];
  keys->emplace_back(name);
  classes->push_back(std::make_unique<CachedClass>(name));
  return *classes->back();
}

const Class* Find(std::string_view name) {
  return Cached(name).Get();
}

// A new listener proxy, or an invalid one without Java.
Proxy NewProxy(std::string_view interfaceName) {
  if (!Platform::JavaBridge::Available()) return {};
  // A failed creation gives the same invalid proxy as a missing Java side, so callers need only
  // one test.
  auto created = Proxy::Create(interfaceName);
  return created ? std::move(created).value() : Proxy();
}

}  // namespace

// ---- ClipboardTool, WebView ----

void ClipboardTool::CopyTextToClipboard(const std::string& text) {
  if (const Class* tool = Find("com.vantor.android.ClipboardTool"))
    tool->CallStatic("copyTextToClipboard", "(Ljava/lang/String;)V", text);
}

std::string ClipboardTool::GetTextClipboard() {
  const Class* tool = Find("com.vantor.android.ClipboardTool");
  // A failed call also ends as an empty string, which the caller cannot tell from an empty
  // clipboard.
  return tool ? tool->CallStatic<std::string>("getTextClipboard", "()Ljava/lang/String;").value_or("")
              : std::string();
}

void WebView::Open(const std::string& url) {
  if (const Class* view = Find("com.vantor.android.GameWebView"))
    view->CallStatic("open", "(Ljava/lang/String;)V", url);
}

// ---- NetWorkState ----

namespace {

struct NetState {
  std::int32_t curState = 0;
  std::string curMsg;
  NetWorkState::CompleteDelegate completeDelegate;
  Proxy listener;  // one for the process
};

NetState& Net() {
  static NetState* state = new NetState();
  return *state;
}

const Proxy& NetListener() {
  NetState& net = Net();
  // The handler is attached once, when the proxy is made. It captures no delegate and looks up the
  // current one when its task runs, so a new delegate needs no new proxy. If creation fails, the
  // next call tries again.
  if (net.listener) return net.listener;
  net.listener = NewProxy("com.vantor.android.NetWorkStateReceiverListener");
  if (net.listener)
    net.listener.On("onComplete", [](const Args& a) {
      SdkScheduler::PostTask([state = a.Int(0), msg = a.String(1)] {
        NetState& main = Net();
        // Stored before the delegate runs, so that one reading curState() or curMsg() sees the new
        // report.
        main.curState = state;
        main.curMsg = msg;
        if (main.completeDelegate) main.completeDelegate(state, msg);
      });
    });
  return net.listener;
}

}  // namespace

void NetWorkState::SetNetWorkStateListener(CompleteDelegate callback) {
  NetState& net = Net();
  // A new listener hears the last known state at once; before the first report that is 0 and an
  // empty message. An empty callback just removes the current one.
  if (callback) callback(net.curState, net.curMsg);
  net.completeDelegate = std::move(callback);
  const Class* type = Find("com.vantor.android.NetWorkState");
  if (!type) return;
  if (const Proxy& listener = NetListener())
    type->CallStatic("setListener", "(Lcom/vantor/android/NetWorkStateReceiverListener;)V",
                     listener.object());
}

std::int32_t NetWorkState::curState() {
  return Net().curState;
}
const std::string& NetWorkState::curMsg() {
  return Net().curMsg;
}

void NetWorkState::ResetForTests() {
  NetState& net = Net();
  net.curState = 0;
  net.curMsg.clear();
  net.completeDelegate = {};
  // Closed and emptied, so that the next SetNetWorkStateListener builds a new proxy and attaches
  // the handler again.
  net.listener.Close();
  net.listener = Proxy();
}

// ---- DialogManager ----

namespace {

constexpr std::string_view kDialogListener = "com.vantor.android.DialogListener";

// The handler keeps the callback and each posted task takes its own copy, so the task does not
// depend on the proxy. An empty callback still gives a valid proxy; the pick then does nothing.
Proxy ButtonProxy(DialogManager::ButtonListener callback) {
  Proxy proxy = NewProxy(kDialogListener);
  if (proxy)
    proxy.On("onPick", [callback = std::move(callback)](const Args&) {
      SdkScheduler::PostTask([callback] {
        if (callback) callback();
      });
    });
  return proxy;
}

}  // namespace

void DialogManager::ShowMessage(const std::string& title, const std::string& message,
                                const std::string& buttonLabel, ButtonListener buttonListener) {
  const Class* type = Find("com.vantor.android.DialogManager");
  if (!type) return;
  Proxy button = ButtonProxy(std::move(buttonListener));
  if (!button) return;
  type->CallStatic(
      "showMessage",
      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Lcom/vantor/android/DialogListener;)V", title,
      message, buttonLabel, button.object());
}

void DialogManager::ShowConfirm(const std::string& title, const std::string& message,
                                const std::string& confirmLabel, ButtonListener confirmListener,
                                const std::string& cancelLabel, ButtonListener cancelListener) {
  const Class* type = Find("com.vantor.android.DialogManager");
  if (!type) return;
  Proxy confirm = ButtonProxy(std::move(confirmListener));
  Proxy cancel = ButtonProxy(std::move(cancelListener));
  // Java takes both listeners in one call, so without either proxy no dialog is shown and neither
  // callback runs.
  if (!confirm || !cancel) return;
  type->CallStatic(
      "showConfirm",
      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Lcom/vantor/android/DialogListener;"
      "Ljava/lang/String;Lcom/vantor/android/DialogListener;)V",
      title, message, confirmLabel, confirm.object(), cancelLabel, cancel.object());
}

// ---- ImagePicker ----

namespace {

void Pick(std::string_view method, std::int32_t pickSize, std::int32_t scaleSize,
          ImagePicker::Complete complete) {
  const Class* type = Find("com.vantor.android.ImagePicker");
  if (!type) return;
  // Each pick has its own listener holding its own callback, so picks that overlap do not mix up
  // their results. Without the class or the proxy, complete is not called.
  Proxy listener = NewProxy("com.vantor.android.ImagePickListener");
  if (!listener) return;
  listener.On("onPick", [complete = std::move(complete)](const Args& a) {
    // Paths may come as Java strings or as other objects (their toString()).
    SdkScheduler::PostTask([complete, picked = a.Text(0), scaled = a.Text(1)] {
      if (complete) complete(picked, scaled);
    });
  });
  type->CallStatic(method, "(IILcom/vantor/android/ImagePickListener;)V", pickSize, scaleSize,
                   listener.object());
}

}  // namespace

void ImagePicker::PickFromCamera(std::int32_t pickSize, std::int32_t scaleSize, Complete complete) {
  Pick("pickFromCamera", pickSize, scaleSize, std::move(complete));
}

void ImagePicker::PickFromPhoto(std::int32_t pickSize, std::int32_t scaleSize, Complete complete) {
  Pick("pickFromPhoto", pickSize, scaleSize, std::move(complete));
}

// ---- ImageTool ----

namespace {

// RequestPhotoPurview and AddToPhoto share this one callback slot. A new request replaces a
// callback still waiting, so start one only after the last has answered.
struct ImageToolState {
  ImageTool::CompleteDelegate completeDelegate;  // the request in progress
  Proxy listener;                                // shared by every request
};

ImageToolState& Images() {
  static ImageToolState* state = new ImageToolState();
  return *state;
}

const Proxy& ImageListener() {
  ImageToolState& images = Images();
  if (images.listener) return images.listener;
  images.listener = NewProxy("com.vantor.android.CallBack");
  if (images.listener)
    images.listener.On("onCallback", [](const Args& a) {
      SdkScheduler::PostTask([status = a.Bool(0), json = a.String(1)] {
        // The slot is emptied before the call, so the callback may start the next request without
        // having that request's callback wiped afterwards. A second answer to the same request
        // finds the slot empty and does nothing.
        ImageTool::CompleteDelegate callback = std::move(Images().completeDelegate);
        Images().completeDelegate = {};
        if (callback) callback(status, json);
      });
    });
  return images.listener;
}

}  // namespace

bool ImageTool::IsPhotoPurview() {
  const Class* type = Find("com.vantor.android.ImageTool");
  return type && type->CallStatic<bool>("isPhotoPurview", "()Z").value_or(false);
}

void ImageTool::RequestPhotoPurview(CompleteDelegate callBack) {
  // Stored before Java is called, so the answer finds it in place.
  Images().completeDelegate = std::move(callBack);
  const Class* type = Find("com.vantor.android.ImageTool");
  if (!type) return;
  if (const Proxy& listener = ImageListener())
    type->CallStatic("requestPhotoPurview", "(Lcom/vantor/android/CallBack;)V", listener.object());
}

void ImageTool::AddToPhoto(const std::string& filePath, CompleteDelegate callBack) {
  Images().completeDelegate = std::move(callBack);
  const Class* type = Find("com.vantor.android.ImageTool");
  if (!type) return;
  if (const Proxy& listener = ImageListener())
    type->CallStatic("addToPhoto", "(Ljava/lang/String;Lcom/vantor/android/CallBack;)V", filePath,
                     listener.object());
}

void ImageTool::ResetForTests() {
  ImageToolState& images = Images();
  images.completeDelegate = {};
  images.listener.Close();
  images.listener = Proxy();
}

// ---- LocalNotification ----

std::int64_t LocalNotification::RepeatIntervalMillis(CalendarUnit unit) {
  // Fixed lengths in milliseconds that ignore the calendar: a month is 30 days (30 * 86,400,000 =
  // 2,592,000,000), a year 365 days, and an era 100 such years. Quarter is 15 minutes, not three
  // months. From a month up the values exceed 32 bits, hence the 64-bit result.
  switch (unit) {
    case CalendarUnit::Era: return 3'153'600'000'000;
    case CalendarUnit::Year: return 31'536'000'000;
    case CalendarUnit::Month: return 2'592'000'000;
    case CalendarUnit::Day: return 86'400'000;
    case CalendarUnit::Hour: return 3'600'000;
    case CalendarUnit::Minute: return 60'000;
    case CalendarUnit::Second: return 1'000;
    case CalendarUnit::Week: return 604'800'000;
    case CalendarUnit::Quarter: return 900'000;
  }
  return 0;
}

void LocalNotification::SendNotification(std::int32_t id, std::int64_t triggerAtMillis,
                                         const std::string& title, const std::string& message) {
  // The Java method takes three strings; the message fills both the second and the third.
  if (const Class* type = Find("com.vantor.android.LocalNotification"))
    type->CallStatic("SetNotification", "(IJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", id,
                     triggerAtMillis, title, message, message);
}

void LocalNotification::SendRepeatingNotification(std::int32_t id, std::int64_t triggerAtMillis,
                                                  CalendarUnit repeatInterval, const std::string& title,
                                                  const std::string& message) {
  // Both J arguments are 64-bit, so the signature would not catch a swap: the trigger time comes
  // first, then the interval.
  if (const Class* type = Find("com.vantor.android.LocalNotification"))
    type->CallStatic("SetRepeatingNotification",
                     "(IJJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", id, triggerAtMillis,
                     RepeatIntervalMillis(repeatInterval), title, message, message);
}

void LocalNotification::CancelNotification(std::int32_t id) {
  if (const Class* type = Find("com.vantor.android.LocalNotification"))
    type->CallStatic("CancelNotification", "(I)V", id);
}

void LocalNotification::CancelAllNotifications(std::int32_t maxID) {
  if (const Class* type = Find("com.vantor.android.LocalNotification"))
    type->CallStatic("CancelAllNotifications", "(I)V", maxID);
}

// ---- ApplicationBrightness ----

namespace {

Object CurrentActivity() {
  // Read anew on each call and not cached, so a replaced activity is picked up.
  const Class* player = Find(names::kPlayerClass);
  if (!player) return {};
  return player->GetStatic<Object>(names::kCurrentActivityField, names::kActivityType).value_or(Object());
}

Object WindowAttributes(const Object& activity) {
  Object window = activity.Call<Object>("getWindow", names::kGetWindowSignature).value_or(Object());
  if (!window) return {};
  return window.Call<Object>("getAttributes", names::kGetAttributesSignature).value_or(Object());
}

}  // namespace

void ApplicationBrightness::SetApplicationBrightnessTo(float brightness) {
  Object activity = CurrentActivity();
  if (!activity) return;
  Proxy task = NewProxy(names::kRunnableInterface);
  if (!task) return;
  // The handler holds the activity until the UI thread has run it, then lets it go.
  auto held = std::make_shared<Object>(activity);
  task.On("run", [held, brightness](const Args&) {
    // The holder is emptied after the first run, and copies of the handler share it, so a repeated
    // run stops here.
    if (!*held) return;
    Object window = held->Call<Object>("getWindow", names::kGetWindowSignature).value_or(Object());
    Object attributes =
        window ? window.Call<Object>("getAttributes", names::kGetAttributesSignature).value_or(Object())
               : Object();
    if (attributes) {
      attributes.Set(names::kScreenBrightnessField, "F", brightness);
      // Changing the field alone does not affect the screen; the window applies it when the
      // attributes are set again.
      window.Call("setAttributes", names::kSetAttributesSignature, attributes);
    }
    *held = Object();
  });
  activity.Call("runOnUiThread", names::kRunOnUiThreadSignature, task.object());
}

float ApplicationBrightness::GetApplicationBrightness() {
  Object attributes;
  {
    Object activity = CurrentActivity();
    if (!activity) return -1.0f;
    attributes = WindowAttributes(activity);
  }  // the activity reference is released before the read returns
  // Android also uses a negative value for a window without its own brightness, so -1 does not
  // prove a failure.
  if (!attributes) return -1.0f;
  return attributes.Get<float>(names::kScreenBrightnessField, "F").value_or(-1.0f);
}

// ---- HideLoadingPage ----

HideLoadingPage* HideLoadingPage::Place() {
  // No earlier marker is looked for, so a second call makes a second object.
  Runtime::GameObject* marker = Runtime::GameObject::Create(kObjectName);
  auto* component = marker->AddComponent<HideLoadingPage>();
  Runtime::DontDestroyOnLoad(marker);
  return component;
}

}  // namespace Vantor
