/*
 * Starts this executable again with a filter for one test and reduces the way the child ended to
 * an exit code. The name is checked against googletest's registry first; then the argument and
 * environment arrays are built, and the child is spawned and polled until it ends or the time is
 * up. The raw pointers in both arrays point into strings local to the same call, which must stay
 * unchanged until the spawn.
 */
#include "testsupport/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <thread>

extern char** environ;

namespace TestSupport {
namespace {

// A misspelt name would make the child run nothing and exit 0, which reads as
// a pass; only a test this executable really has may be named.
bool IsRegistered(std::string_view test) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(t)->name();
      if (name == test) return true;
    }
  }
  return false;
}

// For the name "PATH" the entry "PATH=/bin" matches and "PATHEXT=x" does not. The size check keeps
// the index of '=' inside the entry.
bool IsNamed(std::string_view entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

}  // namespace

int RunChildTest(const std::string& test, const std::vector<EnvironmentVariable>& environment,
                 std::chrono::milliseconds timeout) {
  if (!IsRegistered(test)) {
    ADD_FAILURE() << "no test named " << test << " in this executable";
    return -1;
  }
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return -1;
  std::string filterArg = "--gtest_filter=" + test;
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), filterArg.data(), nullptr};

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // The inherited entry is dropped, since with two entries of one name the child's lookup would
    // decide which one counts.
    for (const auto& [name, value] : environment) replaced = replaced || IsNamed(*e, name);
    if (!replaced) env.emplace_back(*e);
  }
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once `env` is complete; a later push_back could move the strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    // A failed wait must not read as the child's success.
    if (ended < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace TestSupport
