// Script API of the framework core: the script utilities (GameUtil, bound
// by the core itself), the game framework's scheduler, signal handles,
// digests, text and packaged-file helpers, file scrambling and the
// shader-property ids. The extension helpers are in extension_bindings.cpp.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/digest/md5.h"
#include "core/file_util/streaming_assets.h"
#include "core/game_util_lua.h"
#include "core/scramble/encrypt_mgr.h"
#include "core/shader_ids/shader_property.h"
#include "core/signal.h"
#include "core/text_util/string_util.h"
#include "core/vantor_scheduler.h"
#include "host/bindings/bindings.h"
#include "runtime/log.h"
#include "runtime/lua/lua_runtime.h"

using namespace Runtime::Lua;

namespace {

// Delay(fn) queues fn for the next pass, Delay(fn, seconds) for that many
// real seconds from now. The scheduler logs a Lua error inside fn as a
// failing task. The error names the framework type, as the scripts know it.
// A delay that is not a finite number of seconds (as a 32-bit float) would
// never come due and hold fn until Clear: it is refused with an error line.
int SchedulerDelay(lua_State* L) {
  int n = lua_gettop(L);
  bool fits =
      (n == 1 || n == 2) && lua_type(L, 1) == LUA_TFUNCTION && (n == 1 || lua_type(L, 2) == LUA_TNUMBER);
  if (!fits) return luaL_error(L, "invalid arguments to method: Vantor.Scheduler.Delay");
  if (n == 2 && !std::isfinite(Get<float>(L, 2))) {
    double seconds = lua_tonumber(L, 2);
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "Vantor.Scheduler.Delay: refused a delay of {0} seconds (not a finite number)",
                              std::isnan(seconds) ? std::fabs(seconds) : seconds);  // "nan", never "-nan"
    return 0;
  }
  return Guarded(L, [L, n] {
    Core::Action task = MakeDelegate<void()>(LuaDelegate::Create(L, 1));
    if (n == 1) {
      Vantor::Scheduler::Delay(std::move(task));
    } else {
      Vantor::Scheduler::Delay(std::move(task), Get<float>(L, 2));
    }
    return 0;
  });
}

std::uint32_t Md5FromFile(std::string_view path) {
  DigestResult<std::uint32_t> result = ::MD5::GetMD5FromFile(std::filesystem::path(path));
  if (!result.Ok()) throw std::runtime_error(result.error);
  return *result.value;
}

// The scripts' copy lets a failure reach the caller: a Lua error with its cause.
std::string ReadPackagedText(std::string_view path) {
  std::string error;
  std::optional<std::string> text = Vantor::StreamingAssets::ReadAllText(path, &error);
  if (!text) throw std::runtime_error(error);
  return *std::move(text);
}

// A text result that may be absent: nil then.
template <std::optional<std::string> (*F)(std::string_view)>
int OptionalText(lua_State* L) {
  if (lua_gettop(L) != 1) return InvalidArguments(L);
  if (!Is<std::string_view>(L, 1)) return BadArgument(L, 1, "string");
  return Guarded(L, [L] {
    std::optional<std::string> text = F(Get<std::string_view>(L, 1));
    if (text) {
      Push(L, *text);
    } else {
      lua_pushnil(L);
    }
    return 1;
  });
}

// Getter of one ShaderProperty value: the member name is the part of the
// bound name after the dot.
int ShaderPropertyGet(lua_State* L) {
  const char* full = MemberName(L);
  const char* dot = std::strrchr(full, '.');
  const char* name = dot ? dot + 1 : full;
  for (const ShaderProperty::Entry& entry : ShaderProperty::ScriptReadable()) {
    if (std::strcmp(entry.property, name) == 0) {
      lua_pushnumber(L, entry.get());
      return 1;
    }
  }
  return 0;
}

}  // namespace

namespace HostBindings {

void ProvideCoreBindings(LuaBindingTable& table) {
  table.Provide("GameUtil", RegisterGameUtil);
  table.Provide("Scheduler", [](LuaState& L) {
    L.BeginClass<Vantor::Scheduler, Runtime::MonoBehaviour>("Scheduler");
    L.RegFunction("Clear", Function<&Vantor::Scheduler::Clear>);
    L.RegFunction("Delay", SchedulerDelay);
    L.EndClass();
  });
  table.Provide("SignalHandle", [](LuaState& L) {
    L.BeginClass<Vantor::SignalHandle>("SignalHandle");
    L.RegFunction("Dispose", Function<&Vantor::SignalHandle::Dispose>);
    L.EndClass();
  });
  table.Provide("MD5", [](LuaState& L) {
    L.BeginStaticLibs("MD5");
    L.RegFunction("GetMD5FromString", Function<&::MD5::GetMD5FromString>);
    L.RegFunction("GetMD5FromFile", Function<&Md5FromFile>);
    L.EndStaticLibs();
  });
  table.Provide("MD52", [](LuaState& L) {
    L.BeginStaticLibs("MD52");
    L.RegFunction("GetMD5", Function<&MD52::GetMD5>);
    L.EndStaticLibs();
  });
  table.Provide("StringUtil", [](LuaState& L) {
    L.BeginStaticLibs("StringUtil");
    L.RegFunction("GetCharacterCount", Function<&StringUtil::GetCharacterCount>);
    L.EndStaticLibs();
  });
  table.Provide("EncryptMgr", [](LuaState& L) {
    L.BeginClass<EncryptMgr>("EncryptMgr");
    L.RegFunction("InitEncryptKey", Function<&EncryptMgr::InitEncryptKey>);
    L.RegFunction("IsEncryptAsset", Function<&EncryptMgr::IsEncryptAsset>);
    L.RegFunction("GetEncryptPath", Function<&EncryptMgr::GetEncryptPath>);
    L.RegFunction("ReadEncryptFile", OptionalText<&EncryptMgr::ReadEncryptFile>);
    L.RegFunction("DecryptAgentAssets", OptionalText<&EncryptMgr::DecryptAgentAssets>);
    L.RegFunction("GetAliasResPath", Function<&EncryptMgr::GetAliasResPath>);
    L.EndClass();
  });
  table.Provide("StreamingAssets", [](LuaState& L) {
    L.BeginStaticLibs("StreamingAssets");
    L.RegFunction("ReadAllText", Function<&ReadPackagedText>);
    L.RegFunction("Existed", Function<&Vantor::StreamingAssets::Existed>);
    L.EndStaticLibs();
  });
  table.Provide("ShaderProperty", [](LuaState& L) {
    L.BeginStaticLibs("ShaderProperty");
    for (const ShaderProperty::Entry& entry : ShaderProperty::ScriptReadable()) {
      L.RegVar(entry.property, ShaderPropertyGet, nullptr);
    }
    L.EndStaticLibs();
  });
  ProvideCoreExtensionBindings(table);
}

}  // namespace HostBindings
