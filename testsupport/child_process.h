// Runs one test of the current test executable again in a child process, for
// behaviour that must hold across processes (files one process writes and the
// next one reads). The child half is an ordinary test that skips itself when
// its environment variable is missing, so a plain run of the executable passes.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Name and value of a variable set for the child.
using EnvironmentVariable = std::pair<std::string, std::string>;

// Runs the test named `test` ("Suite.Name", exact) of this executable in a
// child process with this process's environment plus `environment` (a
// variable given here replaces an inherited one of the same name). Blocks for
// at most `timeout`. Returns the child's exit code (0 when its test passed or
// skipped); -1 when no such test is registered here, the child could not be
// started, died by a signal, or was still running at the bound (it is then
// killed and reaped).
int RunChildTest(const std::string& test, const std::vector<EnvironmentVariable>& environment,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace TestSupport
