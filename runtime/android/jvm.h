// The process's Java VM and the raw JNI helpers the handle layer is built on.
// On Linux the JVM is the JDK's, loaded with dlopen and created once per
// process on first use; it is never destroyed (a JVM cannot be created twice
// in one process). Every function here may be called from any thread.
#pragma once

#include <jni.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::Jni {

struct JvmOptions {
  // libjvm.so to load; defaults to the JDK found when the project was configured.
  std::string libraryPath;
  // Class path entries; defaults to the jar of the stand-in Java classes.
  std::vector<std::string> classPath;
  // Adds -Xcheck:jni: the JVM then checks every JNI call (slower; for tests).
  bool checkJni = false;
  // Further JVM options, passed after ours ("-Dname=value", "-Xmx64m", ...).
  std::vector<std::string> extraOptions;
};

// Options with the configured library and jar filled in.
JvmOptions DefaultJvmOptions();

class Jvm {
 public:
  // Options for the JVM that the first use will start. False (and a warning)
  // when the JVM already runs, since options cannot change then.
  static bool Configure(JvmOptions options);
  // Starts the JVM with the configured options, or adopts one already made in
  // this process. True when a JVM runs. A failure logs one error line, and
  // later calls fail again at once without retrying.
  static bool Start();
  // Uses a JVM made elsewhere (on Android, the one handed to JNI_OnLoad).
  static void Adopt(JavaVM* vm);
  static bool Running();
  // The running JVM, starting it if needed; null when it cannot start.
  static JavaVM* Vm();
  // The calling thread's JNI environment, starting the JVM if needed and
  // attaching a thread that is not yet known to it (as a daemon named
  // "native-thread-N", detached again when the thread ends). Null without JVM.
  static JNIEnv* Env();
};

// Releases, on destruction, every local reference made after construction
// (PushLocalFrame / PopLocalFrame). Keep results as global references or
// C++ values before the frame ends.
class LocalFrame {
 public:
  explicit LocalFrame(JNIEnv* env, int capacity = 16);
  ~LocalFrame();
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;
  bool ok() const { return pushed_; }

 private:
  JNIEnv* env_;
  bool pushed_;
};

namespace detail {

// A pending Java exception, taken and cleared.
struct Thrown {
  std::string exception;  // the exception's class name, "java.io.FileNotFoundException"
  std::string message;    // its toString(): "java.io.FileNotFoundException: a.txt"
};
// Takes the pending exception if there is one; the env is clean afterwards.
std::optional<Thrown> TakeException(JNIEnv* env);

// A new local java.lang.String holding exactly the UTF-8 text (through
// String(byte[], UTF_8): no modified UTF-8; malformed bytes become U+FFFD).
// Null with a pending exception on failure.
jstring NewString(JNIEnv* env, std::string_view utf8);
// The string's UTF-8 bytes (String.getBytes(UTF_8)); nullopt for null.
// False when Java failed (the exception is left pending).
bool ToUtf8(JNIEnv* env, jstring text, std::optional<std::string>& out);
// A new local byte[] copy; null with a pending exception on failure.
jbyteArray NewBytes(JNIEnv* env, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> ToBytes(JNIEnv* env, jbyteArray bytes);

// Classes and ids the layer uses on every call, looked up once.
struct Cache {
  jclass string, object, throwable, classClass, boolean, character, number, byteClass, shortClass, integer,
      longClass, floatClass, doubleClass, byteArray, stringArray;
  jobject utf8;  // StandardCharsets.UTF_8
  jmethodID stringFromBytes, stringGetBytes, objectToString, classGetName;
  jmethodID booleanValueOf, integerValueOf, longValueOf, floatValueOf, doubleValueOf;
  jmethodID booleanValue, charValue, intValue, longValue, floatValue, doubleValue;  // Number's for numbers
};
// Null when the JVM is not running.
const Cache* GetCache();

// Deletes a global reference, unless the process is exiting.
void DeleteGlobal(jobject ref);

}  // namespace detail
}  // namespace Runtime::Jni
