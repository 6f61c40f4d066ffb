// Bridges to the Android side's sound services of com.vantor.android: the
// voice-message service (AudioGvoice), the sound player (AudioPlayer) and
// the recorder (AudioRecorder). Each class is looked up on first use and
// handed its single listener then (setListener, once for the process).
// Java answers on its own thread; each listener call only copies its
// arguments into a task posted with Vantor::SdkScheduler::PostTask, and the
// task reads the matching delegate on the main thread at the scheduler's
// next pass and calls it when set. Delegates belong to the latest
// operation that set them, so a late answer of an older operation reaches
// the newer one's completion. Nothing is logged of what passes through
// (keys, file ids and recognised text are the user's). Like the other
// bridges, Java is called only when a JVM runs. Main thread only, but for
// the listeners' posting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vantor {

class AudioGVoice {
 public:
  // (success, first text, second text).
  using Complete = std::function<void(bool success, const std::string& a, const std::string& b)>;

  // The delegates the Java answers go to (main thread only).
  struct AudioGVoiceListener {
    std::function<void(const std::string& fileID, const std::string& str)> RecorderDelegate;
    std::function<void()> PlayEndDelegate;
    std::function<void(const std::string& ret, const std::string& msg)> ErrorDelegate;
    std::function<void(const std::string& fileID, const std::string& text)> SpeechToTextDelegate;
    std::function<void(bool isSuccess, const std::string& msg)> InitDelegate;
  };

  // Completes with (isSuccess, openID, msg) or, on an error, (false, ret, msg).
  static void InitFeesVoice(const std::string& appID, const std::string& appKey, const std::string& openID,
                            const std::string& ServerInfo, std::int32_t Language, Complete complete);
  // (true, fileID, text) or (false, ret, msg).
  static void SpeechToText(const std::string& fileID, Complete complete);
  static void StartRecorder();
  static bool StartRecorder2();
  // (true, fileID, str) or (false, ret, msg).
  static void StopRecorder(Complete complete);
  // (true, "0", "0") at the end of playback, or (false, ret, msg).
  static void StartPlay(const std::string& fileID, Complete complete);
  static void StopPlay();

  static AudioGVoiceListener& Listener();
  // Forgets the class handle and the listener (tests).
  static void ResetForTests();
};

class AudioPlayer {
 public:
  using CompleteDelegate = std::function<void()>;
  // The completion replaces the previous one.
  static void Play(const std::string& uri, CompleteDelegate complete);
  static void Stop();
  static void ResetForTests();
};

class AudioRecorder {
 public:
  using CompleteDelegate = std::function<void(bool status, std::int32_t error, const std::string& msg)>;
  // The completion replaces the previous one; false without Java.
  static bool Start(CompleteDelegate complete);
  // The Java text as it comes; a Java null reads as the empty text.
  static std::string Stop();
  static bool StartRecorder(CompleteDelegate complete);
  static void StopRecorder();
  static void ResetForTests();
};

}  // namespace Vantor
