/*
 * Owns a Lua VM from creation to close and lets the host run code in it. The constructor opens the
 * libraries, narrows what scripts can load and runs the hook; Start must follow before the beats
 * and routines have anything to call. Source is compiled as text only, by LoadText or LoadSource,
 * and files come through the current FileLoader. Host calls go through TryCall, which installs one
 * shared traceback handler and returns failure as a value that Call turns into LuaException.
 * Dispose cuts the link to outstanding handles before it closes the VM.
 */
#include "runtime/lua/lua_state.h"

#include <chrono>
#include <cstring>

#include "runtime/lua/file_loader.h"
#include "runtime/lua/int64.h"
#include "runtime/lua/internal.h"
#include "runtime/lua/logger.h"
#include "runtime/lua/stack_check.h"

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace Runtime::Lua {

// Only the addresses matter: distinct objects have distinct addresses, so each works as a registry
// key or tag that no script string or number can equal. The zeros carry no meaning.
const char detail::Keys::state = 0;
const char detail::Keys::classes = 0;
const char detail::Keys::enums = 0;
const char detail::Keys::objects = 0;
const char detail::Keys::shared = 0;
const char detail::Keys::staticMeta = 0;
const char detail::Keys::eventMeta = 0;
const char detail::Keys::runtime = 0;
const char detail::Keys::boxTag = 0;
const char detail::Keys::int64Tag = 0;
const char detail::Keys::enumTag = 0;

namespace detail {

// Leaves exactly one table on the stack, found or new. A value of another type under the key is
// replaced, and `mode` counts only at creation: asking again with another mode returns the first
// table unchanged.
void PushRegistryTable(lua_State* L, const void* key, const char* mode) {
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  if (mode) {
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

namespace {

// The message handler of every protected call: the error text plus a
// traceback (kept as it is when it already carries one).
int Traceback(lua_State* L) {
  // Null for an error object that is neither string nor number; its __tostring is tried next, and
  // failing that its type is named, so there is text to put the traceback after.
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
      msg = lua_tostring(L, -1);
    } else {
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  if (std::strstr(msg, "\nstack traceback:")) {
    lua_pushstring(L, msg);
    return 1;
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

}  // namespace

std::string TakeCallError(lua_State* L) {
  std::size_t n = 0;
  const char* text = lua_tolstring(L, -1, &n);
  std::string error = text ? std::string(text, n) : std::string("(error object is not a string)");
  // Drops the error and the handler that TryCall put under it. The text is copied first because
  // popping lets Lua collect it.
  lua_pop(L, 2);
  return error;
}

void ThrowCallError(lua_State* L) {
  throw LuaException(TakeCallError(L));
}

CallResult TryCall(lua_State* L, const StateLink& link, int nargs, int nresults) {
  // With 2 arguments and a top of 5, the function sits at 3. The handler is inserted there and
  // moves the function to 4, so pcall can name the handler by absolute index. On success only the
  // results remain; on failure the top is back at 2, as TakeCallError removes error and handler.
  int base = lua_gettop(L) - nargs;  // the function
  lua_rawgeti(L, LUA_REGISTRYINDEX, link.traceback);
  lua_insert(L, base);
  int status = lua_pcall(L, nargs, nresults, base);
  if (status != 0) return {false, TakeCallError(L)};
  lua_remove(L, base);
  return {};
}

}  // namespace detail

namespace {

// Every open state. From answers only with one of these, whatever the
// registry holds: scripts can rewrite the registry (debug.getregistry).
std::vector<const LuaState*>& OpenStates() {
  static std::vector<const LuaState*> states;
  return states;
}

LuaState::Hook& PostBaseLibsHook() {
  static LuaState::Hook hook;
  return hook;
}

// kNotFound lets a caller phrase its own message or search elsewhere; kLoadError means the message
// on the stack is the real cause.
enum LoadStatus { kLoaded = 0, kNotFound = 1, kLoadError = 2 };

// The globals the runtime's start-up script makes, in LuaState::Beat order.
constexpr const char* kBeatNames[] = {"UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat"};

// Every chunk is compiled from source: bytecode can be crafted to read and
// write memory the VM never checks, so binary chunks are refused everywhere.
constexpr const char* kTextOnly = "t";

int LoadText(lua_State* L, const char* data, std::size_t size, const char* chunkName) {
  return luaL_loadbufferx(L, data, size, chunkName, kTextOnly);
}

// The reader of load(fn): each call of fn gives the next piece; nil or ""
// ends the chunk. Slot 5 keeps the piece alive while the parser reads it.
const char* ReadPiece(lua_State* L, void*, std::size_t* size) {
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    *size = 0;
    return nullptr;
  }
  // A number passes lua_isstring and is converted in slot 5 by lua_tolstring.
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, 5);
  return lua_tolstring(L, 5, size);
}

// load(chunk [, chunkname [, mode [, env]]]) and loadstring(text [,
// chunkname]), compiling source text whatever mode is asked for. Written
// here rather than wrapped, so no library function that takes a mode is
// left reachable (debug.getupvalue would hand it out).
int LoadSource(lua_State* L) {
  const char* name = luaL_optstring(L, 2, nullptr);
  int status = 0;
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 1, &size);
    // Fixes the four parameters in place, so the compiled chunk lands above them and slot 4 is the
    // environment or nil.
    lua_settop(L, 4);
    status = LoadText(L, text, size, name ? name : text);
  } else {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // One slot more than for text: ReadPiece stores its current piece there.
    lua_settop(L, 5);
    status = lua_loadx(L, ReadPiece, nullptr, name ? name : "=(load)", kTextOnly);
  }
  if (status != 0) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  if (lua_istable(L, 4)) {
    lua_pushvalue(L, 4);
    lua_setfenv(L, -2);
  }
  return 1;
}

// Reads `path` through the file loader and compiles it as "@" + path (or
// "@" + the file's full path, see FileLoader::fullPathChunkNames). Pushes
// the chunk, or a message. The loader releases its text assets right after
// the compile when `release` is set; run-files release after running instead.
// Raises nothing itself: the callers raise once the strings here are gone.
LoadStatus LoadThroughLoader(lua_State* L, const char* path, bool release) {
  FileLoader* loader = FileLoader::Current();
  if (!loader) {
    lua_pushfstring(L, "\n\tno file '%s' (no file loader)", path);
    return kNotFound;
  }
  bool failed = false;
  try {
    FileBytes bytes = loader->ReadFile(path);
    if (!bytes) {
      lua_pushfstring(L, "\n\tno file '%s' in the file loader", path);
      return kNotFound;
    }
    std::string chunkName = "@";
    // '@' marks the name as a file, so errors read "ui/main:3:" for the path "ui/main".
    chunkName += FileLoader::fullPathChunkNames && !bytes.fullPath.empty() ? bytes.fullPath : path;
    if (LoadText(L, bytes.data, bytes.size, chunkName.c_str()) != 0) return kLoadError;
    if (release) loader->UnloadTextAssets();
  } catch (const std::exception& e) {
    // Exceptions become a message here because they must not unwind through Lua's C frames.
    failed = true;
    lua_pushfstring(L, "file loader failed on '%s': %s", path, e.what());
  }
  return failed ? kLoadError : kLoaded;
}

// package.loaders entry: "a.b" is read as "a/b".
LoadStatus LoadModule(lua_State* L, const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  LoadStatus status = LoadThroughLoader(L, path.c_str(), true);
  if (status == kLoadError) {
    lua_pushfstring(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
    lua_remove(L, -2);
  }
  return status;
}

// The JIT's own modules (jit.util, jit.profile, the Lua tools) inspect and
// patch compiled code; they are never handed to scripts.
bool IsJitModule(std::string_view name) {
  // The dot matters: "jit.util" matches, while "jitter" is an ordinary module name.
  return name == "jit" || name.starts_with("jit.");
}

int LoaderSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  if (IsJitModule(name)) {
    lua_pushfstring(L, "\n\tmodule '%s' is not available to scripts", name);
    return 1;
  }
  // require collects a returned string into its not-found report and goes on searching, but a
  // compile error must stop it, so that one is raised. LoadModule's strings are destroyed by then;
  // lua_error may jump past C++ destructors.
  if (LoadModule(L, name) == kLoadError) return lua_error(L);
  return 1;
}

// loadfile(name) -> chunk | nil, message
int LuaLoadFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  LoadStatus status = LoadThroughLoader(L, name, true);
  if (status == kLoaded) return 1;
  if (status == kNotFound) {
    lua_pushfstring(L, "cannot open %s", name);
    lua_remove(L, -2);
  }
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// dofile(name) -> the chunk's results
int LuaDoFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // Extra arguments are dropped so that everything above slot 1 after the call is a result.
  lua_settop(L, 1);
  LoadStatus status = LoadThroughLoader(L, name, false);
  if (status == kNotFound) return luaL_error(L, "cannot open %s", name);
  if (status == kLoadError) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  if (FileLoader* loader = FileLoader::Current()) loader->UnloadTextAssets();
  return lua_gettop(L) - 1;
}

int RuntimeLogError(lua_State* L) {
  std::size_t n = 0;
  const char* text = luaL_checklstring(L, 1, &n);
  Logger::LogError(std::string_view(text, n));
  return 0;
}

int PanicHandler(lua_State* L) {
  // Reached only by an error outside every protected call. When the handler returns, Lua ends the
  // process, so this log line is the last trace.
  const char* msg = lua_tostring(L, -1);
  Debug::LogFormat(LogType::Error, "Lua panic: {0}", msg ? msg : "(no message)");
  return 0;
}

}  // namespace

void LuaState::SetPostBaseLibsHook(Hook hook) {
  // Affects states constructed afterwards; the hook runs within the constructor, before Start.
  PostBaseLibsHook() = std::move(hook);
}

LuaState::LuaState() {
  auto started = std::chrono::steady_clock::now();
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create a Lua state");
  link_ = std::make_shared<detail::StateLink>();
  link_->L = L_;
  link_->state = this;
  lua_atpanic(L_, PanicHandler);
  // From finds the state by this key from any coroutine, since all threads share one registry. It
  // has to be stored before the libraries and the hook run, as any LuaRef made there looks it up.
  lua_pushlightuserdata(L_, const_cast<char*>(&detail::Keys::state));
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);
  lua_pushcfunction(L_, detail::Traceback);
  link_->traceback = luaL_ref(L_, LUA_REGISTRYINDEX);
  OpenStates().push_back(this);
  try {
    luaL_openlibs(L_);
    OpenRuntimeLibs();
    if (PostBaseLibsHook()) PostBaseLibsHook()(*this);
    if (!scopes_.empty()) throw std::logic_error("post-base-libraries hook left a registration open");
  } catch (...) {
    // A constructor that throws gets no destructor call, so the VM is closed here.
    Dispose();
    throw;
  }
  lua_settop(L_, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  Logger::LogFormat(LogType::Log, "LuaState start-up time: {0:.3f} s", seconds);
}

LuaState::~LuaState() {
  Dispose();
}

void LuaState::Dispose() {
  // Makes a second call, such as the destructor's after an explicit Dispose, do nothing.
  if (!L_) return;
  lua_State* L = L_;
  // Handles and delegates become inert before the collector runs the
  // finalizers, so nothing queues into a state that is going away.
  link_->L = nullptr;
  link_->state = nullptr;
  L_ = nullptr;
  // From now answers null to finalizers that run inside lua_close.
  std::erase(OpenStates(), this);
  lua_close(L);
  pendingRelease_.clear();
  liveRefs_ = 0;
  for (int& ref : beatRefs_) ref = LUA_NOREF;
  scopes_.clear();
}

LuaState* LuaState::From(lua_State* L) {
  if (!L) return nullptr;
  lua_pushlightuserdata(L, const_cast<char*>(&detail::Keys::state));
  lua_rawget(L, LUA_REGISTRYINDEX);
  void* found = lua_touserdata(L, -1);
  lua_pop(L, 1);
  // The stored pointer is only compared, not followed, until it matches an open state.
  for (const LuaState* state : OpenStates()) {
    if (state == found) return const_cast<LuaState*>(state);
  }
  return nullptr;
}

void LuaState::OpenRuntimeLibs() {
  lua_State* L = L_;
  RUNTIME_LUA_STACK_CHECK(L, 0);
  // struct, int64 and IsNil are globals, like bit.
  detail::OpenStruct(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  // -3 is the struct library, under package and loaded; entering it in package.loaded lets
  // require("struct") find it as well.
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "struct");
  lua_pop(L, 2);
  lua_setglobal(L, "struct");
  OpenInt64(L);
  detail::OpenObjectTranslator(L);

  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_cjson);
  lua_setfield(L, -2, "cjson");
  lua_pushcfunction(L, luaopen_cjson_safe);
  lua_setfield(L, -2, "cjson.safe");
  lua_pushcfunction(L, luaopen_mime_core);
  lua_setfield(L, -2, "mime.core");
  // Downloaded scripts get no raw memory access.
  for (const char* module : {"ffi", "jit.util", "jit.profile"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, module);
  }
  lua_pop(L, 1);
  // require consults package.loaded before any searcher, so the entries have to go from both
  // tables.
  lua_getfield(L, -1, "loaded");
  for (const char* module : {"ffi", "jit.util", "jit.profile"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, module);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");

  // Searchers: package.preload, then the file loader. No C modules from disk.
  lua_getfield(L, -1, "loaders");
  lua_createtable(L, 2, 0);
  // Keeps the stock first searcher, which reads package.preload. Building a new table drops the
  // others, and LoaderSearcher takes the second place.
  lua_rawgeti(L, -2, 1);
  lua_rawseti(L, -2, 1);
  lua_pushcfunction(L, LoaderSearcher);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -3, "loaders");
  lua_pop(L, 2);

  lua_pushcfunction(L, LuaDoFile);
  lua_setglobal(L, "dofile");
  lua_pushcfunction(L, LuaLoadFile);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, LoadSource);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, LoadSource);
  lua_setglobal(L, "loadstring");
}

void LuaState::Start() {
  if (!L_) throw LuaException("Lua state is closed");
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  const char* script = detail::StartupScript();
  if (LoadText(L_, script, std::strlen(script), "@runtime/startup.lua") != 0) {
    std::string text = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    throw LuaException(text);
  }
  // The script receives one table, holding logError, and returns the table of routine functions.
  lua_createtable(L_, 0, 1);
  lua_pushcfunction(L_, RuntimeLogError);
  lua_setfield(L_, -2, "logError");
  Call(1, 1);  // returns the routine functions
  // Copied into a registry table, where FireRuntime and RoutineCount look them up by name.
  detail::PushRegistryTable(L_, &detail::Keys::runtime);
  lua_getfield(L_, -2, "stepRoutines");
  lua_setfield(L_, -2, "stepRoutines");
  lua_getfield(L_, -2, "routineCount");
  lua_setfield(L_, -2, "routineCount");
  for (int beat = 0; beat < kBeatCount; ++beat) {
    lua_getglobal(L_, kBeatNames[beat]);
    // Frees the slot of an earlier Start; LUA_NOREF is negative and luaL_unref ignores it. The new
    // slot holds the value the global has now, so reassigning the global later does not redirect
    // the beat.
    luaL_unref(L_, LUA_REGISTRYINDEX, beatRefs_[beat]);
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      beatRefs_[beat] = LUA_NOREF;
    } else {
      beatRefs_[beat] = luaL_ref(L_, LUA_REGISTRYINDEX);
    }
  }
  lua_pop(L_, 2);
}

void LuaState::DoString(std::string_view chunk, std::string_view chunkName) {
  if (!L_) throw LuaException("Lua state is closed");
  std::string name(chunkName);
  if (LoadText(L_, chunk.data(), chunk.size(), name.c_str()) != 0) {
    std::string text = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    throw LuaException(text);
  }
  Call(0, 0);
}

void LuaState::DoFile(std::string_view fileName) {
  if (!L_) throw LuaException("Lua state is closed");
  std::string name(fileName);
  LoadStatus status = LoadThroughLoader(L_, name.c_str(), false);
  if (status != kLoaded) {
    std::string text = status == kNotFound ? "cannot open " + name : lua_tostring(L_, -1);
    lua_pop(L_, 1);
    throw LuaException(text);
  }
  // TryCall instead of Call, so the text assets are released whether or not the file failed; only
  // then is the error thrown.
  CallResult r = TryCall(0, 0);
  if (FileLoader* loader = FileLoader::Current()) loader->UnloadTextAssets();
  if (!r) throw LuaException(r.error);
}

void LuaState::Require(std::string_view moduleName) {
  if (!L_) throw LuaException("Lua state is closed");
  lua_pushliteral(L_, "require");
  lua_rawget(L_, LUA_GLOBALSINDEX);
  if (!lua_isfunction(L_, -1)) {
    lua_pop(L_, 1);
    throw LuaException("require is not a function");
  }
  lua_pushlstring(L_, moduleName.data(), moduleName.size());
  Call(1, 0);
}

CallResult LuaState::TryCall(int nargs, int nresults) {
  if (!L_) return {false, "Lua state is closed"};
  return detail::TryCall(L_, *link_, nargs, nresults);
}

void LuaState::Call(int nargs, int nresults) {
  CallResult r = TryCall(nargs, nresults);
  if (!r) throw LuaException(r.error);
}

namespace {
// Pushes the value at a dotted path from the globals (raw reads), or nil.
void PushPath(lua_State* L, std::string_view name) {
  // Walks one segment per turn and keeps one value on the stack: for "UI.Panel" the dot at 2 gives
  // "UI", then start 3 gives "Panel". A parent that is no table ends the walk with nil. The reads
  // are raw because a metamethod that raised here would do so outside a protected call.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  std::size_t start = 0;
  while (true) {
    std::size_t dot = name.find('.', start);
    std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return;
    }
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}
}  // namespace

LuaFunction LuaState::GetFunction(std::string_view name, bool logMiss) {
  if (!L_) return {};
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  PushPath(L_, name);
  // Referenced before the pop, while the value is still on the stack. A value of another type
  // gives an empty handle, the same as a missing path.
  LuaFunction fn = lua_isfunction(L_, -1) ? LuaFunction(L_, -1) : LuaFunction();
  lua_pop(L_, 1);
  if (!fn && logMiss) Logger::LogFormat(LogType::Warning, "Lua function {0} not exists", name);
  return fn;
}

LuaTable LuaState::GetTable(std::string_view name, bool logMiss) {
  if (!L_) return {};
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  PushPath(L_, name);
  LuaTable table = lua_istable(L_, -1) ? LuaTable(L_, -1) : LuaTable();
  lua_pop(L_, 1);
  if (!table && logMiss) Logger::LogFormat(LogType::Warning, "Lua table {0} not exists", name);
  return table;
}

void LuaState::SetGlobalFunction(std::string_view name, lua_CFunction fn) {
  if (!L_) return;
  lua_pushlstring(L_, name.data(), name.size());
  lua_pushcfunction(L_, fn);
  // Raw, so a __newindex on the globals table neither runs nor raises.
  lua_rawset(L_, LUA_GLOBALSINDEX);
}

CallResult LuaState::FireRuntime(const char* field, int nargs) {
  // The arguments are on the stack; the function goes below them.
  detail::PushRegistryTable(L_, &detail::Keys::runtime);
  lua_getfield(L_, -1, field);
  lua_remove(L_, -2);
  // Before Start the table is empty, so the field is nil. The arguments are popped with it, which
  // leaves the stack as it was before they were pushed.
  if (lua_isnil(L_, -1)) {
    lua_pop(L_, nargs + 1);
    return {false, std::string("Lua table ") + field + " not exists"};
  }
  // With one argument the stack holds argument, function; inserting at -2 puts the function below,
  // where TryCall expects it.
  lua_insert(L_, -(nargs + 1));
  return detail::TryCall(L_, *link_, nargs, 0);
}

CallResult LuaState::FireBeat(Beat beat, int nargs) {
  // The arguments are on the stack; the beat goes below them.
  if (beatRefs_[beat] == LUA_NOREF) {
    lua_pop(L_, nargs);
    return {false, std::string("Lua table ") + kBeatNames[beat] + " not exists"};
  }
  // The beat value itself is called, so a table needs a __call metamethod; without one the call
  // fails and the result reports it.
  lua_rawgeti(L_, LUA_REGISTRYINDEX, beatRefs_[beat]);
  lua_insert(L_, -(nargs + 1));
  return detail::TryCall(L_, *link_, nargs, 0);
}

CallResult LuaState::UpdateBeat(float deltaTime, float unscaledDeltaTime) {
  if (!L_) return {false, "Lua state is closed"};
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  lua_pushnumber(L_, deltaTime);
  lua_pushnumber(L_, unscaledDeltaTime);
  return FireBeat(kUpdateBeat, 2);
}

CallResult LuaState::LateUpdateBeat() {
  if (!L_) return {false, "Lua state is closed"};
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  return FireBeat(kLateUpdateBeat, 0);
}

CallResult LuaState::FixedUpdateBeat(float fixedDeltaTime) {
  if (!L_) return {false, "Lua state is closed"};
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  lua_pushnumber(L_, fixedDeltaTime);
  return FireBeat(kFixedUpdateBeat, 1);
}

CallResult LuaState::ResumeRoutines(float deltaTime) {
  if (!L_) return {false, "Lua state is closed"};
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  lua_pushnumber(L_, deltaTime);
  return FireRuntime("stepRoutines", 1);
}

int LuaState::RoutineCount() {
  if (!L_) return 0;
  RUNTIME_LUA_STACK_CHECK(L_, 0);
  detail::PushRegistryTable(L_, &detail::Keys::runtime);
  lua_getfield(L_, -1, "routineCount");
  lua_remove(L_, -2);
  if (!lua_isfunction(L_, -1)) {
    lua_pop(L_, 1);
    return 0;
  }
  // On failure TryCall has already cleared its part of the stack, so there is nothing to pop.
  if (!detail::TryCall(L_, *link_, 0, 1)) return 0;
  int n = static_cast<int>(lua_tonumber(L_, -1));
  lua_pop(L_, 1);
  return n;
}

int LuaState::Ref(lua_State* L, int index) {
  lua_pushvalue(L, index);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  // Counted under the same test Unref uses, which keeps the counter balanced; nil takes no slot.
  if (ref != LUA_REFNIL && ref != LUA_NOREF) ++liveRefs_;
  return ref;
}

void LuaState::Unref(int ref) {
  if (!L_ || ref == LUA_REFNIL || ref == LUA_NOREF) return;
  luaL_unref(L_, LUA_REGISTRYINDEX, ref);
  --liveRefs_;
}

int LuaState::ReleasePendingRefs() {
  std::vector<int> refs;
  // Swapped out first, so the loop runs over a fixed list and a reference queued meanwhile waits
  // for the next call.
  refs.swap(pendingRelease_);
  for (int ref : refs) Unref(ref);
  return static_cast<int>(refs.size());
}

void LuaState::StepCollector() {
  // One incremental step, which spreads collection over many calls instead of pausing for a full
  // cycle.
  if (L_) lua_gc(L_, LUA_GCSTEP, 0);
}

}  // namespace Runtime::Lua
