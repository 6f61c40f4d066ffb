// A loopback server, a client and a scratch folder for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/http/http_client.h"
#include "runtime/http/web_request.h"
#include "testsupport/http_test_server.h"

namespace Runtime::Tests {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Gives the same bytes for the same seed and size, so a test can rebuild what it expects. The
// unsigned arithmetic wraps by definition.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (auto& c : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes bits from 16 up, because the low bits of such a generator repeat after very few steps.
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every entry of a folder tree, for checking that nothing was left behind.
inline std::vector<std::string> ListTree(const std::filesystem::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  // Directory iteration has no fixed order; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class HttpFixture : public ::testing::Test {
 protected:
  // Each test gets its own server and folder, so no content, hit count or file carries over.
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    ASSERT_NE(server.Port(), 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "http_test_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string and leaves the
    // real path in it.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }

  void TearDown() override {
    server.Stop();
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the tear-down.
    std::filesystem::remove_all(dir, ec);
  }

  std::string UrlOf(const std::string& path) const { return server.Url() + path; }

  // Polls the client until `done` holds; false when `bound` ran out first.
  bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    const auto deadline = Clock::now() + bound;
    client.Poll();
    while (!done()) {
      if (Clock::now() > deadline) return false;
      // Sleeps up to 20 ms unless a transfer has work, so the loop neither spins nor overshoots
      // its bound by much.
      client.Wait(20);
      client.Poll();
    }
    return true;
  }

  // Sends and polls until done.
  bool Run(WebRequest& request, std::chrono::milliseconds bound = 10s) {
    // The return value is not checked; the outcome is read from the request after polling.
    request.Send(client);
    return PollUntil([&] { return request.IsDone(); }, bound);
  }

  TestSupport::HttpTestServer server;
  HttpClient client;
  std::filesystem::path dir;
};

}  // namespace Runtime::Tests
