// Text of a failure caught by a guard, for the log.
#pragma once

#include <string>

namespace Core {

// "kind: message" of the exception being handled; call only inside a catch
// block. The kind is the exception's type name ("std::bad_function_call"
// when an empty callback was called).
std::string CurrentFailureText();

// Logs CurrentFailureText() at error level, and counts it when it is a Lua
// error (CountCurrentLuaFailure).
void LogCurrentFailure();

// Inside a catch block that logs the failure: counts it among the logged Lua
// errors when it is one. Guards that log in their own words call it.
void CountCurrentLuaFailure();

}  // namespace Core
