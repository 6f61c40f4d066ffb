// The C++ error a failed protected call into Lua becomes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Runtime::Lua {

// what() is the full Lua text: the error message and, when the error came
// through the traceback handler, the "stack traceback:" lines after it.
class LuaException : public std::runtime_error {
 public:
  explicit LuaException(const std::string& text);
  // The error message without the traceback.
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Lua errors that a guard caught and logged, process-wide: the guards of
// callbacks (timers, scheduler tasks, listeners) and of the host's orders
// count them here, so a summary can report every error the log shows.
void NoteLoggedLuaError();
std::int64_t LoggedLuaErrors();

// Thrown inside a bound function to refuse its arguments: the binding
// raises the standard "invalid arguments to method: Class.Member" error
// (see Guarded in binding.h). Checked Get throws it for a value that does
// not convert.
class InvalidArgumentsError : public std::invalid_argument {
 public:
  InvalidArgumentsError() : std::invalid_argument("invalid arguments") {}
};

// Outcome of a call that reports failure as a value (beats, TryCall).
struct CallResult {
  bool ok = true;
  std::string error;  // the Lua text (message and traceback) when !ok
  explicit operator bool() const { return ok; }
};

}  // namespace Runtime::Lua
