// Controls of the stand-in Java side (the Java class com.vantor.testing.Fake
// in the stand-in jar): the answers its classes give, the log of the calls
// they received, the listeners they were handed, and listener calls made on
// the fake's own Java thread ("fake-java-callbacks"), in the order emitted.
// Every control starts the JVM if needed and reports false or nothing when
// it cannot. Usable from any thread.
//
// Keys: answers and calls are named "Class.method" ("DeviceTool.getDeviceID");
// listeners by the class that keeps them ("ChannelAgent", "NetWorkState",
// "ImageTool", "ImagePicker", "AudioGvoice", "AudioPlayer", "AudioRecorder",
// "DialogManager.message" / ".confirm" / ".cancel"). The stand-in asset
// manager reads "AssetManager.availableLimit" and "AssetManager.readLimit"
// (caps of available() and of one read()) and "AssetManager.zeroReads" (reads
// of each new stream that deliver 0 bytes first).
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/android/java_object.h"

namespace Runtime::Android {

// One call received: its name and its arguments as Java's String.valueOf
// wrote them (a null argument stays nullopt).
struct FakeCall {
  std::string name;
  std::vector<std::optional<std::string>> args;
  bool operator==(const FakeCall&) const = default;
};

class FakeJava {
 public:
  static constexpr std::string_view kThreadName = "fake-java-callbacks";

  // Forgets answers, calls, listeners, replies and errors, drops listener
  // calls not yet made, and removes the current activity.
  static bool Reset();
  // The answer of a call, as a Java value (Bool, Int, Float, String...).
  static bool Set(std::string_view key, const Jni::Value& value);
  static bool Unset(std::string_view key);
  // Makes the call throw IllegalStateException(message) until unset.
  static bool SetThrow(std::string_view call, std::string_view message);

  static std::vector<FakeCall> Calls();
  static std::vector<FakeCall> CallsNamed(std::string_view name);
  static int CountCalls(std::string_view name);

  static bool HasListener(std::string_view key);
  // Calls `method` (by name and argument count) on the listener kept under
  // `key`, later, on the fake's thread. False when there is no such listener
  // or method.
  static bool Emit(std::string_view key, std::string_view method, std::vector<Jni::Value> args = {});
  // From now on every call named `call` is answered with Emit(key, method, args).
  static bool Reply(std::string_view call, std::string_view key, std::string_view method,
                    std::vector<Jni::Value> args = {});
  // Waits until every listener call emitted so far has been made; false on time-out.
  static bool Drain(std::chrono::milliseconds timeout);
  // Listener calls that threw on the fake's thread, as "key.method: exception".
  static std::vector<std::string> Errors();

  // Publishes a new current activity on the engine's player class. With a
  // folder its asset manager reads that folder; with nullopt getAssets()
  // answers null.
  static bool InstallActivity(const std::optional<std::filesystem::path>& packagedFilesRoot);
  // The player class's current activity becomes null.
  static bool RemoveActivity();
};

}  // namespace Runtime::Android
