#include "runtime/android/jvm.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "runtime/log.h"

// Both come from the build (runtime/android/java.cmake).
#ifndef GAME_JVM_LIBRARY
#define GAME_JVM_LIBRARY "libjvm.so"
#endif
#ifndef GAME_ANDROID_JAR
#define GAME_ANDROID_JAR ""
#endif

namespace Runtime::Jni {
namespace {

using CreateVmFn = jint (*)(JavaVM**, void**, void*);
using CreatedVmsFn = jint (*)(JavaVM**, jsize, jsize*);

struct State {
  std::mutex mutex;
  std::atomic<JavaVM*> vm{nullptr};
  bool failed = false;
  bool configured = false;
  JvmOptions options = DefaultJvmOptions();
  detail::Cache cache{};
  std::atomic<bool> cacheReady{false};
};

// Never destroyed: Java threads may call in while static destructors run.
State& S() {
  static State* state = new State();
  return *state;
}

// Set by an atexit handler registered when the JVM starts: from then on the
// process is going away and references are left to the JVM.
std::atomic<bool> exiting{false};
std::atomic<int> attachedCount{0};

struct Detacher {
  bool armed = false;
  ~Detacher() {
    JavaVM* vm = S().vm.load();
    if (armed && vm && !exiting.load()) vm->DetachCurrentThread();
  }
};

// Detaches the calling thread from the JVM when it ends. Not for the
// process's main thread, which ends with the process.
void DetachAtThreadEnd() {
  if (::gettid() == ::getpid()) return;
  thread_local Detacher detacher;
  detacher.armed = true;
}

JNIEnv* EnvIfRunning() {
  JavaVM* vm = S().vm.load();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
  return nullptr;
}

jclass GlobalClass(JNIEnv* env, const char* name) {
  jclass local = env->FindClass(name);
  if (!local) return nullptr;
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

// Looks up everything the layer needs on each call. False leaves a pending
// exception or a null id behind; the caller gives up on the JVM.
bool BuildCache(JNIEnv* env, detail::Cache& c) {
  c.string = GlobalClass(env, "java/lang/String");
  c.object = GlobalClass(env, "java/lang/Object");
  c.throwable = GlobalClass(env, "java/lang/Throwable");
  c.classClass = GlobalClass(env, "java/lang/Class");
  c.boolean = GlobalClass(env, "java/lang/Boolean");
  c.character = GlobalClass(env, "java/lang/Character");
  c.number = GlobalClass(env, "java/lang/Number");
  c.byteClass = GlobalClass(env, "java/lang/Byte");
  c.shortClass = GlobalClass(env, "java/lang/Short");
  c.integer = GlobalClass(env, "java/lang/Integer");
  c.longClass = GlobalClass(env, "java/lang/Long");
  c.floatClass = GlobalClass(env, "java/lang/Float");
  c.doubleClass = GlobalClass(env, "java/lang/Double");
  c.byteArray = GlobalClass(env, "[B");
  c.stringArray = GlobalClass(env, "[Ljava/lang/String;");
  if (!c.string || !c.object || !c.throwable || !c.classClass || !c.boolean || !c.character || !c.number ||
      !c.byteClass || !c.shortClass || !c.integer || !c.longClass || !c.floatClass || !c.doubleClass ||
      !c.byteArray || !c.stringArray)
    return false;

  jclass charsets = env->FindClass("java/nio/charset/StandardCharsets");
  if (!charsets) return false;
  jfieldID utf8Field = env->GetStaticFieldID(charsets, "UTF_8", "Ljava/nio/charset/Charset;");
  if (!utf8Field) return false;
  jobject utf8 = env->GetStaticObjectField(charsets, utf8Field);
  if (!utf8) return false;
  c.utf8 = env->NewGlobalRef(utf8);
  env->DeleteLocalRef(utf8);
  env->DeleteLocalRef(charsets);

  c.stringFromBytes = env->GetMethodID(c.string, "<init>", "([BLjava/nio/charset/Charset;)V");
  c.stringGetBytes = env->GetMethodID(c.string, "getBytes", "(Ljava/nio/charset/Charset;)[B");
  c.objectToString = env->GetMethodID(c.object, "toString", "()Ljava/lang/String;");
  c.classGetName = env->GetMethodID(c.classClass, "getName", "()Ljava/lang/String;");
  c.booleanValueOf = env->GetStaticMethodID(c.boolean, "valueOf", "(Z)Ljava/lang/Boolean;");
  c.integerValueOf = env->GetStaticMethodID(c.integer, "valueOf", "(I)Ljava/lang/Integer;");
  c.longValueOf = env->GetStaticMethodID(c.longClass, "valueOf", "(J)Ljava/lang/Long;");
  c.floatValueOf = env->GetStaticMethodID(c.floatClass, "valueOf", "(F)Ljava/lang/Float;");
  c.doubleValueOf = env->GetStaticMethodID(c.doubleClass, "valueOf", "(D)Ljava/lang/Double;");
  c.booleanValue = env->GetMethodID(c.boolean, "booleanValue", "()Z");
  c.charValue = env->GetMethodID(c.character, "charValue", "()C");
  c.intValue = env->GetMethodID(c.number, "intValue", "()I");
  c.longValue = env->GetMethodID(c.number, "longValue", "()J");
  c.floatValue = env->GetMethodID(c.number, "floatValue", "()F");
  c.doubleValue = env->GetMethodID(c.number, "doubleValue", "()D");
  return c.stringFromBytes && c.stringGetBytes && c.objectToString && c.classGetName && c.booleanValueOf &&
         c.integerValueOf && c.longValueOf && c.floatValueOf && c.doubleValueOf && c.booleanValue &&
         c.charValue && c.intValue && c.longValue && c.floatValue && c.doubleValue;
}

bool Fail(State& s, std::string_view text) {
  s.failed = true;
  Debug::LogError(text);
  return false;
}

// Called with the state's lock held, on a thread attached to `vm`.
bool Install(State& s, JavaVM* vm, JNIEnv* env) {
  if (!BuildCache(env, s.cache)) {
    auto thrown = detail::TakeException(env);
    return Fail(s, Format("[Jni] The Java VM lacks a core class: {0}", thrown ? thrown->message : "?"));
  }
  s.cacheReady.store(true);
  s.vm.store(vm);
  std::atexit([] { exiting.store(true); });
  return true;
}

std::string JoinClassPath(const std::vector<std::string>& entries) {
  std::string joined;
  for (const auto& entry : entries) {
    if (!joined.empty()) joined += ':';
    joined += entry;
  }
  return joined;
}

// The JVM takes the process's main thread to be as deep as its default Java
// thread stack (1 MiB), not as the stack limit lets it grow, and puts its
// guard pages there once that thread is attached, whichever thread created
// the JVM: a script nesting deeper on the main thread faults in them. -Xss
// at the limit gives the main thread its whole stack back; Java threads get
// the same size, reserved and not committed, so it costs address space only.
std::string MainThreadStackOption() {
  constexpr rlim_t kMin = rlim_t{1} << 20;
  constexpr rlim_t kMax = rlim_t{1} << 30;  // the largest -Xss the JVM takes
  // Without a limit the JVM's own guess for the main thread.
  constexpr rlim_t kUnlimited = rlim_t{8} << 20;
  rlimit limit{};
  rlim_t bytes = kUnlimited;
  if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) bytes = limit.rlim_cur;
  bytes = std::clamp(bytes, kMin, kMax);
  return "-Xss" + std::to_string(bytes / 1024) + "k";
}

}  // namespace

JvmOptions DefaultJvmOptions() {
  JvmOptions options;
  options.libraryPath = GAME_JVM_LIBRARY;
  if (std::string_view(GAME_ANDROID_JAR).size() > 0) options.classPath.push_back(GAME_ANDROID_JAR);
  return options;
}

bool Jvm::Configure(JvmOptions options) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.vm.load()) {
    Debug::LogWarning("[Jni] The Java VM already runs; its options stay as they are");
    return false;
  }
  s.options = std::move(options);
  s.configured = true;
  s.failed = false;
  return true;
}

bool Jvm::Start() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.vm.load()) return true;
  if (s.failed) return false;

  void* library = ::dlopen(s.options.libraryPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!library) {
    const char* why = ::dlerror();
    return Fail(s, Format("[Jni] Cannot load the Java VM library {0}: {1}", s.options.libraryPath,
                          why ? why : "unknown error"));
  }
  auto created = reinterpret_cast<CreatedVmsFn>(::dlsym(library, "JNI_GetCreatedJavaVMs"));
  auto create = reinterpret_cast<CreateVmFn>(::dlsym(library, "JNI_CreateJavaVM"));
  if (!created || !create) return Fail(s, "[Jni] The Java VM library has no JNI_CreateJavaVM");

  JavaVM* vm = nullptr;
  jsize count = 0;
  if (created(&vm, 1, &count) == JNI_OK && count > 0 && vm) {
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
      return Fail(s, "[Jni] Cannot attach to the process's Java VM");
    return Install(s, vm, env);
  }

  // -Xrs leaves SIGINT, SIGTERM and SIGQUIT to the game. The stand-in side is
  // small: a serial collector and the quick compiler start fastest.
  std::vector<std::string> texts = {"-Djava.class.path=" + JoinClassPath(s.options.classPath),
                                    "-Xrs",
                                    "-XX:-UsePerfData",
                                    "-XX:+UseSerialGC",
                                    "-XX:TieredStopAtLevel=1",
                                    MainThreadStackOption()};
  if (s.options.checkJni) texts.push_back("-Xcheck:jni");
  texts.insert(texts.end(), s.options.extraOptions.begin(), s.options.extraOptions.end());
  std::vector<JavaVMOption> options(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) options[i].optionString = texts[i].data();

  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (result != JNI_OK || !vm || !env)
    return Fail(s, Format("[Jni] JNI_CreateJavaVM failed with {0}", result));
  // The creating thread is attached like any other; one that is not the main
  // thread must not end attached.
  DetachAtThreadEnd();
  return Install(s, vm, env);
}

void Jvm::Adopt(JavaVM* vm) {
  if (!vm) return;
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.vm.load()) return;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK &&
      vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    Fail(s, "[Jni] Cannot attach to the adopted Java VM");
    return;
  }
  Install(s, vm, env);
}

bool Jvm::Running() {
  return S().vm.load() != nullptr;
}

JavaVM* Jvm::Vm() {
  JavaVM* vm = S().vm.load();
  if (vm) return vm;
  return Start() ? S().vm.load() : nullptr;
}

JNIEnv* Jvm::Env() {
  JavaVM* vm = Vm();
  if (!vm) return nullptr;
  JNIEnv* env = nullptr;
  jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (state == JNI_OK) return env;
  if (state != JNI_EDETACHED) return nullptr;
  std::string name = "native-thread-" + std::to_string(attachedCount.fetch_add(1) + 1);
  JavaVMAttachArgs args{JNI_VERSION_1_6, name.data(), nullptr};
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    Debug::LogError("[Jni] Cannot attach a thread to the Java VM");
    return nullptr;
  }
  DetachAtThreadEnd();
  return env;
}

LocalFrame::LocalFrame(JNIEnv* env, int capacity) : env_(env), pushed_(false) {
  if (!env_) return;
  pushed_ = env_->PushLocalFrame(capacity) == 0;
  if (!pushed_) env_->ExceptionClear();
}

LocalFrame::~LocalFrame() {
  if (pushed_) env_->PopLocalFrame(nullptr);
}

namespace detail {

const Cache* GetCache() {
  return S().cacheReady.load() ? &S().cache : nullptr;
}

std::optional<Thrown> TakeException(JNIEnv* env) {
  if (!env || !env->ExceptionCheck()) return std::nullopt;
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  Thrown out{"java.lang.Throwable", "unknown Java exception"};
  const Cache* c = GetCache();
  if (!c || !thrown) return out;
  auto text = [&](jobject target, jmethodID method) -> std::optional<std::string> {
    auto value = static_cast<jstring>(env->CallObjectMethod(target, method));
    std::optional<std::string> utf8;
    bool ok = !env->ExceptionCheck() && ToUtf8(env, value, utf8);
    env->ExceptionClear();
    if (value) env->DeleteLocalRef(value);
    return ok ? utf8 : std::nullopt;
  };
  jclass type = env->GetObjectClass(thrown);
  if (auto name = text(type, c->classGetName)) out.exception = *name;
  env->DeleteLocalRef(type);
  if (auto message = text(thrown, c->objectToString)) out.message = *message;
  env->DeleteLocalRef(thrown);
  return out;
}

jstring NewString(JNIEnv* env, std::string_view utf8) {
  const Cache* c = GetCache();
  if (!c) return nullptr;
  if (utf8.size() > static_cast<std::size_t>(INT32_MAX)) {
    jclass error = env->FindClass("java/lang/OutOfMemoryError");
    if (error) env->ThrowNew(error, "text longer than a Java array");
    return nullptr;
  }
  jbyteArray bytes = env->NewByteArray(static_cast<jsize>(utf8.size()));
  if (!bytes) return nullptr;
  env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(utf8.size()),
                          reinterpret_cast<const jbyte*>(utf8.data()));
  auto text = static_cast<jstring>(env->NewObject(c->string, c->stringFromBytes, bytes, c->utf8));
  env->DeleteLocalRef(bytes);
  return text;
}

bool ToUtf8(JNIEnv* env, jstring text, std::optional<std::string>& out) {
  out.reset();
  if (!text) return true;
  const Cache* c = GetCache();
  if (!c) return false;
  auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(text, c->stringGetBytes, c->utf8));
  if (env->ExceptionCheck() || !bytes) return false;
  jsize length = env->GetArrayLength(bytes);
  std::string value(static_cast<std::size_t>(length), '\0');
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(value.data()));
  env->DeleteLocalRef(bytes);
  out = std::move(value);
  return true;
}

jbyteArray NewBytes(JNIEnv* env, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    jclass error = env->FindClass("java/lang/OutOfMemoryError");
    if (error) env->ThrowNew(error, "byte array longer than a Java array");
    return nullptr;
  }
  jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
  if (!array) return nullptr;
  env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

std::vector<std::uint8_t> ToBytes(JNIEnv* env, jbyteArray bytes) {
  if (!bytes) return {};
  jsize length = env->GetArrayLength(bytes);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(out.data()));
  return out;
}

void DeleteGlobal(jobject ref) {
  if (!ref || exiting.load()) return;
  JNIEnv* env = EnvIfRunning();
  if (!env) env = S().vm.load() ? Jvm::Env() : nullptr;
  if (env) env->DeleteGlobalRef(ref);
}

}  // namespace detail
}  // namespace Runtime::Jni
