/*
 * Binds CameraShake to Lua through small free functions, one for each argument form, which
 * Overloads groups under one script name. Forms without an object go through the class-wide
 * instance, while those taking a component act on that one. Settings passed by a script are
 * gathered into a struct for that call and leave the component's stored fields alone.
 */
#include "world/camera_shake_lua.h"

#include <functional>

#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/lua/script_math.h"
#include "world/camera_shake.h"

namespace {

using Runtime::Vector3;
using Callback = std::function<void()>;

// Separate names are needed because Shake is overloaded, and its bare address would not tell which
// form is meant.
void Shake0() { CameraShake::Shake(); }
void Shake1(Callback callback) { CameraShake::Shake(std::move(callback)); }
CameraShake::Settings Settings(int shakes, Vector3 amount, Vector3 rotation, float distance, float speed, float decay,
                               float gui, bool byTimeScale) {
  // Filled by position, so the parameters, and with them the order scripts write, must follow the
  // members of CameraShake::Settings.
  return {shakes, amount, rotation, distance, speed, decay, gui, byTimeScale};
}
void Shake8(int shakes, Vector3 amount, Vector3 rotation, float distance, float speed, float decay, float gui,
            bool byTimeScale) {
  CameraShake::Shake(Settings(shakes, amount, rotation, distance, speed, decay, gui, byTimeScale));
}
void Shake9(int shakes, Vector3 amount, Vector3 rotation, float distance, float speed, float decay, float gui,
            bool byTimeScale, Callback callback) {
  CameraShake::Shake(Settings(shakes, amount, rotation, distance, speed, decay, gui, byTimeScale), std::move(callback));
}
void Cancel0() { CameraShake::CancelShake(); }
void Cancel1(float time) { CameraShake::CancelShake(time); }

// The forms without settings run with the component's stored ones, read at the time of the call.
void DoShake0(CameraShake* s) { s->DoShake(); }
void DoShake1(CameraShake* s, Callback callback) { s->DoShake(std::move(callback)); }
void DoShake8(CameraShake* s, int shakes, Vector3 amount, Vector3 rotation, float distance, float speed, float decay,
              float gui, bool byTimeScale) {
  s->DoShake(Settings(shakes, amount, rotation, distance, speed, decay, gui, byTimeScale), nullptr);
}
void DoShake9(CameraShake* s, int shakes, Vector3 amount, Vector3 rotation, float distance, float speed, float decay,
              float gui, bool byTimeScale, Callback callback) {
  s->DoShake(Settings(shakes, amount, rotation, distance, speed, decay, gui, byTimeScale), std::move(callback));
}
void DoCancel0(CameraShake* s) { s->DoCancelShake(); }
void DoCancel1(CameraShake* s, float time) { s->DoCancelShake(time); }

// The class-wide instance: a shake component or nil.
int SetInstance(lua_State* L) {
  using Runtime::Lua::Stack;
  if (lua_gettop(L) != 1) return Runtime::Lua::InvalidArguments(L);
  // After nil, a class-wide Shake() logs an error and the other forms do nothing until a component
  // wakes or is set here.
  if (lua_isnil(L, 1)) {
    CameraShake::SetInstance(nullptr);
    return 0;
  }
  // Checked before Get reads the value, so a wrong argument leaves the instance unchanged.
  if (!Stack<CameraShake*>::Is(L, 1)) return Runtime::Lua::InvalidArguments(L);
  CameraShake::SetInstance(Stack<CameraShake*>::Get(L, 1));
  return 0;
}

}  // namespace

void RegisterCameraShake(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<CameraShake>("CameraShake");
  L.BeginClass<CameraShake, Runtime::MonoBehaviour>("CameraShake");
  L.RegFunction("Shake", Overloads<&Shake0, &Shake1, &Shake8, &Shake9>);
  L.RegFunction("CancelShake", Overloads<&Cancel0, &Cancel1>);
  L.RegFunction("DoShake", Overloads<&DoShake0, &DoShake1, &DoShake8, &DoShake9>);
  L.RegFunction("DoCancelShake", Overloads<&DoCancel0, &DoCancel1>);
  L.RegFunction("IsShaking", Function<&CameraShake::IsShaking>);
  L.RegFunction("IsCancelling", Function<&CameraShake::IsCancelling>);
  // A new value takes effect with the next shake that uses the stored settings; running shakes
  // hold their own copy.
  L.RegVar("numberOfShakes", FieldGet<&CameraShake::numberOfShakes>, FieldSet<&CameraShake::numberOfShakes>);
  L.RegVar("distance", FieldGet<&CameraShake::distance>, FieldSet<&CameraShake::distance>);
  L.RegVar("speed", FieldGet<&CameraShake::speed>, FieldSet<&CameraShake::speed>);
  L.RegVar("decay", FieldGet<&CameraShake::decay>, FieldSet<&CameraShake::decay>);
  L.RegVar("instance", Function<&CameraShake::instance>, SetInstance);
  // No setter is given for the two flags. They ask the instance and are false without one, whereas
  // IsShaking and IsCancelling ask a given component.
  L.RegVar("isShaking", Function<&CameraShake::isShaking>, nullptr);
  L.RegVar("isCancelling", Function<&CameraShake::isCancelling>, nullptr);
  L.EndClass();
}
