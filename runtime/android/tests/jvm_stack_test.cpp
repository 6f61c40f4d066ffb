// The main thread's stack with the JVM attached to it: scripts running there
// nest as deep as in a host without a JVM.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <lua.hpp>

#include "jni_test_support.h"
#include "runtime/android/jvm.h"

namespace {

using Runtime::Jni::Jvm;

// java_abs(n): Math.abs through JNI on the calling thread.
int JavaAbs(lua_State* L) {
  const auto n = static_cast<jint>(luaL_checkinteger(L, 1));
  JNIEnv* env = Jvm::Env();
  if (!env) return luaL_error(L, "no Java VM");
  jclass math = env->FindClass("java/lang/Math");
  jmethodID abs = math ? env->GetStaticMethodID(math, "abs", "(I)I") : nullptr;
  if (!abs) {
    env->ExceptionClear();
    return luaL_error(L, "no Math.abs");
  }
  const jint result = env->CallStaticIntMethod(math, abs, n);
  env->DeleteLocalRef(math);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return luaL_error(L, "Math.abs threw");
  }
  lua_pushinteger(L, result);
  return 1;
}

class JvmStack : public JniTest::JvmTest {};

// Each coroutine is resumed inside the one before it, so every level holds a
// frame of the C stack; a bare LuaJIT host with the usual 8 MiB limit reaches
// this depth. At the bottom, a Java call: the JVM must agree that the stack
// goes that deep.
TEST_F(JvmStack, NestedCoroutinesOnTheMainThreadReachTheDepthOfABareHost) {
  ASSERT_EQ(::gettid(), ::getpid()) << "must run on the process's main thread";
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_STACK, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (rlim_t{8} << 20))
    GTEST_SKIP() << "the stack limit is below 8 MiB: a bare host falls short too";
  ASSERT_NE(Jvm::Env(), nullptr);  // the main thread is attached

  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  lua_register(L, "java_abs", JavaAbs);
  const char* script = R"(
    local function nest(depth)
      if depth == 0 then return java_abs(-7) end
      return coroutine.wrap(nest)(depth - 1) + 1
    end
    return nest(...)
  )";
  ASSERT_EQ(luaL_loadstring(L, script), 0) << lua_tostring(L, -1);
  lua_pushinteger(L, 100000);
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tointeger(L, -1), 100007);
  lua_close(L);
}

}  // namespace
