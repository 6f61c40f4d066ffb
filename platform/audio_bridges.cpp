/*
 * Carries sound requests to static methods of three Java classes and brings the answers back to
 * C++ callbacks. Each class has a ListenedClass, whose Get() finds the class and hands it a wired
 * listener before the operation itself is called. The callbacks live in separate process-wide
 * slots, and a posted task uses whatever its slot holds when the task runs, not when Java
 * answered. Operations that take a completion store it before calling Java, so even an immediate
 * answer finds it. When no class is available the completion is still stored, but no call is made
 * to answer it.
 */
#include "platform/audio_bridges.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/vantor_scheduler.h"
#include "platform/java_bridge.h"
#include "runtime/android/java_proxy.h"

namespace Vantor {
namespace {

using Runtime::Jni::Args;
using Runtime::Jni::Class;
using Runtime::Jni::Proxy;

// One Java class with its single listener: the class looked up on first
// use, the listener made and handed over then, once.
class ListenedClass {
 public:
  using Wire = std::function<void(Proxy&)>;
  ListenedClass(std::string_view className, std::string_view listenerInterface, Wire wire)
      : className_(className), listenerInterface_(listenerInterface), wire_(std::move(wire)) {}

  // Null means no JVM or no class. When only the proxy cannot be made, the class is returned all
  // the same, so the operation goes ahead, and the next Get() tries the proxy again.
  const Class* Get() {
    if (!Platform::JavaBridge::Available()) return nullptr;
    if (!class_) class_ = std::make_unique<Platform::JavaBridge::CachedClass>(className_);
    const Class* type = class_->Get();
    if (!type || listenerSet_) return type;
    auto created = Proxy::Create(listenerInterface_);
    if (!created) return type;
    listener_ = std::move(created).value();
    // The handlers go in before setListener, since Java may call the listener as soon as it has
    // it.
    wire_(listener_);
    // JNI signatures separate packages with slashes: "com.vantor.android.AudioPlayerListener"
    // becomes "(Lcom/vantor/android/AudioPlayerListener;)V".
    std::string signature = "(L" + listenerInterface_ + ";)V";
    for (char& c : signature)
      if (c == '.') c = '/';
    type->CallStatic("setListener", signature, listener_.object());
    listenerSet_ = true;
    return type;
  }
  // The names and wire_ are kept, so the next Get() looks the class up again and hands over a
  // fresh listener.
  void Reset() {
    class_.reset();
    listener_.Close();
    listener_ = Proxy();
    listenerSet_ = false;
  }

 private:
  std::string className_;
  std::string listenerInterface_;
  Wire wire_;
  std::unique_ptr<Platform::JavaBridge::CachedClass> class_;
  Proxy listener_;
  bool listenerSet_ = false;
};

// ---- AudioGVoice ----

AudioGVoice::AudioGVoiceListener& GVoiceDelegates() {
  // Never deleted, so a task or Java call that comes late in process exit still finds the slots.
  // The other function statics here are made the same way.
  static auto* listener = new AudioGVoice::AudioGVoiceListener();
  return *listener;
}

ListenedClass& GVoiceClass() {
  static auto* type = new ListenedClass(
      "com.vantor.android.AudioGvoice", "com.vantor.android.AudioGvoiceListener", [](Proxy& proxy) {
        // The handler itself runs on Java's thread and must not touch the delegates; only the
        // lambda given to PostTask does.
        proxy.On("onInitCallback", [](const Args& a) {
          SdkScheduler::PostTask([ok = a.Bool(0), msg = a.String(1)] {
            if (auto& d = GVoiceDelegates().InitDelegate) d(ok, msg);
          });
        });
        proxy.On("onRecorderCallback", [](const Args& a) {
          SdkScheduler::PostTask([fileID = a.String(0), str = a.String(1)] {
            if (auto& d = GVoiceDelegates().RecorderDelegate) d(fileID, str);
          });
        });
        proxy.On("onSpeechToTextCallback", [](const Args& a) {
          SdkScheduler::PostTask([fileID = a.String(0), text = a.String(1)] {
            if (auto& d = GVoiceDelegates().SpeechToTextDelegate) d(fileID, text);
          });
        });
        proxy.On("onPlayerCallback", [](const Args&) {
          SdkScheduler::PostTask([] {
            if (auto& d = GVoiceDelegates().PlayEndDelegate) d();
          });
        });
        proxy.On("onErrorCallback", [](const Args& a) {
          SdkScheduler::PostTask([ret = a.String(0), msg = a.String(1)] {
            if (auto& d = GVoiceDelegates().ErrorDelegate) d(ret, msg);
          });
        });
      });
  return *type;
}

// The shared error slot, answering this operation's completion.
void SetErrorDelegate(const AudioGVoice::Complete& complete) {
  // Java's error does not pass on which operation failed, so the latest one to set this slot gets
  // it. If StartPlay follows SpeechToText before its answer, an error from the recognition calls
  // StartPlay's completion with false.
  GVoiceDelegates().ErrorDelegate = [complete](const std::string& ret, const std::string& msg) {
    if (complete) complete(false, ret, msg);
  };
}

}  // namespace

AudioGVoice::AudioGVoiceListener& AudioGVoice::Listener() {
  // These are the live slots, not a copy: a delegate assigned here receives answers until an
  // operation that uses the same slot overwrites it.
  return GVoiceDelegates();
}

void AudioGVoice::InitFeesVoice(const std::string& appID, const std::string& appKey, const std::string& openID,
                                const std::string& ServerInfo, std::int32_t Language, Complete complete) {
  const Class* type = GVoiceClass().Get();
  // Java answers with only a flag and a message, so openID is captured here to fill the
  // completion's first text.
  GVoiceDelegates().InitDelegate = [complete, openID](bool isSuccess, const std::string& msg) {
    if (complete) complete(isSuccess, openID, msg);
  };
  SetErrorDelegate(complete);
  if (type)
    type->CallStatic("initGvoice", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                     appID, appKey, openID, ServerInfo, Language);
}

void AudioGVoice::SpeechToText(const std::string& fileID, Complete complete) {
  const Class* type = GVoiceClass().Get();
  // The id handed on is the one Java reports, not the fileID of this request.
  GVoiceDelegates().SpeechToTextDelegate = [complete](const std::string& id, const std::string& text) {
    if (complete) complete(true, id, text);
  };
  SetErrorDelegate(complete);
  if (type) type->CallStatic("voiceToText", "(Ljava/lang/String;)V", fileID);
}

void AudioGVoice::StartRecorder() {
  // Takes no completion: the recording's file id goes to the one given to StopRecorder, and an
  // error meanwhile goes to whichever operation last set the error slot.
  if (const Class* type = GVoiceClass().Get()) type->CallStatic("startRecorder", "()V");
}

bool AudioGVoice::StartRecorder2() {
  const Class* type = GVoiceClass().Get();
  // False covers a refusal by Java, a failed call and a missing class alike.
  return type && type->CallStatic<bool>("startRecorder2", "()Z").value_or(false);
}

void AudioGVoice::StopRecorder(Complete complete) {
  const Class* type = GVoiceClass().Get();
  GVoiceDelegates().RecorderDelegate = [complete](const std::string& id, const std::string& str) {
    if (complete) complete(true, id, str);
  };
  SetErrorDelegate(complete);
  if (type) type->CallStatic("stopRecorder", "()V");
}

void AudioGVoice::StartPlay(const std::string& fileID, Complete complete) {
  const Class* type = GVoiceClass().Get();
  // The end of playback brings no texts, so "0" fills both places of the shared Complete shape.
  GVoiceDelegates().PlayEndDelegate = [complete] {
    if (complete) complete(true, "0", "0");
  };
  SetErrorDelegate(complete);
  if (type) type->CallStatic("startPlay", "(Ljava/lang/String;)V", fileID);
}

void AudioGVoice::StopPlay() {
  // PlayEndDelegate stays set, so an end that Java reports after the stop still completes
  // StartPlay.
  if (const Class* type = GVoiceClass().Get()) type->CallStatic("stopPlay", "()V");
}

void AudioGVoice::ResetForTests() {
  GVoiceClass().Reset();
  // A task posted before the reset finds its slot empty and does nothing.
  GVoiceDelegates() = {};
}

// ---- AudioPlayer ----

namespace {

AudioPlayer::CompleteDelegate& PlayerDelegate() {
  static auto* delegate = new AudioPlayer::CompleteDelegate();
  return *delegate;
}

ListenedClass& PlayerClass() {
  static auto* type = new ListenedClass("com.vantor.android.AudioPlayer", "com.vantor.android.AudioPlayerListener",
                                        [](Proxy& proxy) {
                                          proxy.On("onComplete", [](const Args&) {
                                            SdkScheduler::PostTask([] {
                                              if (auto& d = PlayerDelegate()) d();
                                            });
                                          });
                                        });
  return *type;
}

}  // namespace

void AudioPlayer::Play(const std::string& uri, CompleteDelegate complete) {
  // An empty completion also replaces the old one, so the end of this sound then goes unreported.
  PlayerDelegate() = std::move(complete);
  if (const Class* type = PlayerClass().Get()) type->CallStatic("play", "(Ljava/lang/String;)V", uri);
}

void AudioPlayer::Stop() {
  if (const Class* type = PlayerClass().Get()) type->CallStatic("stop", "()V");
}

void AudioPlayer::ResetForTests() {
  PlayerClass().Reset();
  PlayerDelegate() = nullptr;
}

// ---- AudioRecorder ----

namespace {

// Start and StartRecorder share this slot, so beginning one takes over the completion of the
// other.
AudioRecorder::CompleteDelegate& RecorderDelegate() {
  static auto* delegate = new AudioRecorder::CompleteDelegate();
  return *delegate;
}

ListenedClass& RecorderClass() {
  static auto* type = new ListenedClass(
      "com.vantor.android.AudioRecorder", "com.vantor.android.AudioRecorderListener", [](Proxy& proxy) {
        proxy.On("onComplete", [](const Args& a) {
          SdkScheduler::PostTask([status = a.Bool(0), error = a.Int(1), msg = a.String(2)] {
            if (auto& d = RecorderDelegate()) d(status, error, msg);
          });
        });
      });
  return *type;
}

}  // namespace

bool AudioRecorder::Start(CompleteDelegate complete) {
  // Stored before the outcome is known and kept when the result is false, so a later onComplete
  // would still call it.
  RecorderDelegate() = std::move(complete);
  const Class* type = RecorderClass().Get();
  return type && type->CallStatic<bool>("start", "()Z").value_or(false);
}

std::string AudioRecorder::Stop() {
  const Class* type = RecorderClass().Get();
  if (!type) return {};
  // The first value_or covers a failed call, the second a Java null; both end as the empty text.
  return type->CallStatic<std::optional<std::string>>("stop", "()Ljava/lang/String;")
      .value_or(std::nullopt)
      .value_or(std::string());
}

bool AudioRecorder::StartRecorder(CompleteDelegate complete) {
  RecorderDelegate() = std::move(complete);
  const Class* type = RecorderClass().Get();
  return type && type->CallStatic<bool>("startRecorder", "()Z").value_or(false);
}

void AudioRecorder::StopRecorder() {
  // The completion given at the start is left in place, so an onComplete that follows the stop
  // still reaches it.
  if (const Class* type = RecorderClass().Get()) type->CallStatic("stopRecorder", "()V");
}

void AudioRecorder::ResetForTests() {
  RecorderClass().Reset();
  RecorderDelegate() = nullptr;
}

}  // namespace Vantor
