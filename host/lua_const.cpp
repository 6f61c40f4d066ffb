/*
 * Puts the development script folder paths together on each call, without checking that they
 * exist.
 */
#include "host/lua_const.h"

#include "runtime/log.h"
#include "runtime/paths.h"

namespace {
std::string Data() {
  return Runtime::Paths::PackagedFilesPath().string();
}
}  // namespace

std::string LuaConst::luaDir() {
  return Data() + "/Game/Lua";
}
std::string LuaConst::toluaDir() {
  return Data() + "/Runtime/Lua";
}
std::string LuaConst::coreLuaDir() {
  return Runtime::Format("{0}/../../../core/lua", Data());
}
std::string LuaConst::foreignDir() {
  return Data() + "/Foreign/Lua";
}
// Reads osDir at call time, so a change shows in later calls; with "Android" the path ends in
// "/Android/Lua".
std::string LuaConst::luaResDir() {
  return Runtime::Format("{0}/{1}/Lua", Runtime::Paths::PersistentDataPath().string(), osDir);
}
std::string LuaConst::zbsDir() {
  return luaResDir() + "/Debugger";
}
