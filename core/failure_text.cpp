/*
 * Turns the exception being handled into log text and counts Lua errors. The type of the exception
 * is found by rethrowing it with a bare throw and catching it again, which ends the program when
 * no exception is being handled.
 */
#include "core/failure_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "runtime/log.h"
#include "runtime/lua/lua_exception.h"

namespace Core {

namespace {

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free; if it fails, the mangled name is
  // used.
  std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace

std::string CurrentFailureText() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  std::string text = type ? Demangle(type->name()) : std::string("unknown exception");
  try {
    // Anything not derived from std::exception keeps just its type name: a thrown 5 gives "int".
    throw;
  } catch (const std::exception& e) {
    text.append(": ").append(e.what());
  } catch (...) {
  }
  return text;
}

void LogCurrentFailure() {
  CountCurrentLuaFailure();
  Runtime::Debug::LogError(CurrentFailureText());
}

void CountCurrentLuaFailure() {
  try {
    throw;
  } catch (const Runtime::Lua::LuaException&) {
    Runtime::Lua::NoteLoggedLuaError();
  } catch (...) {
  }
}

}  // namespace Core
