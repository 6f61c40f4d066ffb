// One Lua state of the binding runtime.
//
// Construction: opens the base libraries, the runtime's own modules (struct
// and int64 as globals, bit built in; "cjson", "cjson.safe" and "mime.core"
// in package.preload), installs the file loader as `require`'s searcher and
// as dofile/loadfile, runs the post-base-libraries hook, resets the stack
// and logs the start-up time. Scripts get no raw memory: no ffi, no
// package.loadlib or C searchers, no jit.* modules through `require`, and
// every compile (load, loadstring, the file loader, the host's own runs)
// takes source text only, never a binary chunk. Start() then runs the runtime's start-up
// script (events, beats, routines). Main thread only.
//
// Host calls into Lua (DoString, DoFile, Require, Call) throw LuaException
// carrying the Lua text; beats report failure as a CallResult. Every call
// leaves the stack as it found it unless it says otherwise.
#pragma once

#include <functional>
#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_ref.h"
#include "runtime/lua/object_translator.h"

namespace Runtime::Lua {

// Registrations made in one state, by kind.
struct RegistrationCounts {
  int modules = 0;
  int classes = 0;
  int enums = 0;
  int staticLibs = 0;
  int functions = 0;
  int variables = 0;
  int events = 0;
};

class LuaState {
 public:
  using Hook = std::function<void(LuaState&)>;
  // Runs inside the construction of every later state, right after the base
  // libraries are open. Process-wide; an empty hook removes it.
  static void SetPostBaseLibsHook(Hook hook);

  LuaState();
  ~LuaState();  // Dispose()
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // The state owning `L` (any of its threads), or null.
  static LuaState* From(lua_State* L);
  lua_State* L() const { return L_; }
  bool IsOpen() const { return L_ != nullptr; }

  // Runs the runtime's start-up script: defines `event`, the beat tables
  // "UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat" and the routine
  // functions coroutine.start/wait/step/stop. Throws LuaException.
  void Start();
  // Closes the state. Every handle and delegate on it becomes inert. Never
  // from inside a call into this state.
  void Dispose();

  // ---- running scripts (throw LuaException) ----
  void DoString(std::string_view chunk, std::string_view chunkName = "=chunk");
  // Reads `fileName` through the file loader, compiles it as "@" + name,
  // runs it, then lets the loader release its text assets.
  void DoFile(std::string_view fileName);
  // Calls the global `require` with the name as its argument.
  void Require(std::string_view moduleName);

  // ---- protected calls ----
  // Calls the function below the top `nargs` values with the traceback
  // handler, leaving `nresults` results. On error the function and its
  // arguments are gone and the text is returned (TryCall) or thrown (Call).
  CallResult TryCall(int nargs, int nresults);
  void Call(int nargs, int nresults);

  // ---- lookups (raw, dotted names from the globals) ----
  // Logs "Lua function {0} not exists" on a miss when asked.
  LuaFunction GetFunction(std::string_view name, bool logMiss = true);
  // Logs "Lua table {0} not exists" on a miss when asked.
  LuaTable GetTable(std::string_view name, bool logMiss = true);
  void SetGlobalFunction(std::string_view name, lua_CFunction fn);

  // ---- beats and routines ----
  // Each fires its beat table: handlers get (self,) delta, unscaled / fixed
  // delta. All handlers run; the first failure is returned, later ones are
  // logged. The stack is unchanged.
  CallResult UpdateBeat(float deltaTime, float unscaledDeltaTime);
  CallResult LateUpdateBeat();
  CallResult FixedUpdateBeat(float fixedDeltaTime);
  // Resumes the routines whose wait is over (coroutine.step frames or
  // coroutine.wait seconds of scaled delta). A failing routine ends; the
  // first failure is returned, the others logged.
  CallResult ResumeRoutines(float deltaTime);
  int RoutineCount();

  // ---- references ----
  // References made through this runtime and not yet released.
  int LiveRefCount() const { return liveRefs_; }
  int PendingReleaseCount() const { return static_cast<int>(pendingRelease_.size()); }
  // Releases the references whose handles were dropped; once a frame.
  // Returns how many were released.
  int ReleasePendingRefs();
  // One incremental step of the Lua collector (frees userdata of objects
  // the scripts no longer hold).
  void StepCollector();

  // ---- registration ----
  // Modules nest: null or "" is the root (the globals table). Classes, enums
  // and static libraries are made in the current module; functions and
  // variables go into the current class, enum, library or module.
  // Registration errors (unbalanced Begin/End) throw std::logic_error.
  void BeginModule(const char* name);
  void EndModule();
  // `base` may be registered later; null for none. `upcast` converts a
  // pointer of `type` to `base` (plain classes only).
  void BeginClass(ClassKey type, ClassKey base, const char* name, Upcast upcast = nullptr);
  template <class T, class Base = void>
  void BeginClass(const char* name) {
    if constexpr (std::is_void_v<Base>) {
      BeginClass(KeyOf<T>(), nullptr, name);
    } else {
      BeginClass(KeyOf<T>(), KeyOf<Base>(), name,
                 [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); });
    }
  }
  void EndClass();
  // Values are read-only variables of the enum table; "IntToEnum" maps any
  // number to its value. Invisible values have a name for tostring only.
  void BeginEnum(ClassKey type, const char* name);
  template <class E>
  void BeginEnum(const char* name) {
    BeginEnum(TypeKey<E>(), name);
  }
  void RegEnumValue(const char* name, std::int64_t value, bool visible = true);
  template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
  void RegEnumValue(const char* name, E value, bool visible = true) {
    RegEnumValue(name, static_cast<std::int64_t>(value), visible);
  }
  void EndEnum();
  void BeginStaticLibs(const char* name);
  void EndStaticLibs();
  // The function gets "Scope.name" as upvalue 1 (see binding.h).
  void RegFunction(const char* name, lua_CFunction fn);
  // Getter called with (object) for instances, () on the class table; setter
  // with (object, value) or (value). A null setter makes it read-only.
  void RegVar(const char* name, lua_CFunction getter, lua_CFunction setter);
  // An event: scripts write obj.name = obj.name + fn (or - fn), or call
  // obj.name:Add(fn [, self]) / :Remove(fn [, self]). `add` and `remove` are
  // called with (object, fn [, self]) or, static, (fn [, self]). With
  // `assign`, obj.name = value calls it with (object, value) or (value);
  // without, only + and - change the event.
  void RegEvent(const char* name, lua_CFunction add, lua_CFunction remove, lua_CFunction assign = nullptr);
  // Registers `typeName` in the module at dotted path `module` the first
  // time the scripts read module.typeName: `open` then runs with that module
  // as the current scope (at most once). The module must be a plain module
  // table. Throws std::logic_error when it is not.
  void AddLazyType(std::string_view module, std::string_view typeName, Hook open);
  int PendingLazyTypes() const { return static_cast<int>(lazyTypes_.size()); }
  const RegistrationCounts& registrationCounts() const { return counts_; }

  // Registered class data, for the object translator.
  struct ClassInfo {
    std::string name;
    ClassKey base = nullptr;
    Upcast upcast = nullptr;
  };
  const ClassInfo* FindClass(ClassKey key) const;

 private:
  friend class LuaRef;
  int Ref(lua_State* L, int index);  // counts; L is any thread of this state
  void Unref(int ref);
  void QueueUnref(int ref) { pendingRelease_.push_back(ref); }
  enum Beat { kUpdateBeat, kLateUpdateBeat, kFixedUpdateBeat, kBeatCount };
  CallResult FireBeat(Beat beat, int nargs);
  CallResult FireRuntime(const char* field, int nargs);
  void OpenRuntimeLibs();
  static int LazyIndex(lua_State* L);
  bool OpenLazyType(const std::string& fullName);

  enum class Scope { Module, Class, Enum, StaticLib };
  void PushScopeName(const char* member);
  // Pushes the upvalues of a member's function: "Scope.member", and in a
  // class scope the class key (see binding.h). Returns how many.
  int PushMemberUpvalues(const char* member);
  void RequireScope(std::initializer_list<Scope> allowed, const char* what);

  lua_State* L_ = nullptr;
  std::shared_ptr<detail::StateLink> link_;
  int liveRefs_ = 0;
  std::vector<int> pendingRelease_;
  // The beat tables Start took, held in the registry so that a beat finds
  // its table without a lookup by name every frame.
  int beatRefs_[kBeatCount] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};
  std::unordered_map<ClassKey, ClassInfo> classes_;
  struct OpenScope {
    Scope kind;
    std::string name;        // script name
    ClassKey type = nullptr;  // the class, in a class scope
  };
  std::vector<OpenScope> scopes_;
  ClassKey currentEnum_ = nullptr;
  std::unordered_map<std::string, Hook> lazyTypes_;  // "module.Type" -> opener
  RegistrationCounts counts_;
};

}  // namespace Runtime::Lua
