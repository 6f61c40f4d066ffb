// A port of 127.0.0.1 that refuses every connection, for tests of a dead
// server. The port is bound (port 0) but never listened on, so that no other
// server, of this process or another, can take it while the object lives;
// the URL of a stopped server may meanwhile reach someone else's.
#pragma once

#include <cstdint>
#include <string>

namespace TestSupport {

class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  // 0 when no port could be bound.
  std::uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>".
  std::string Url() const;

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace TestSupport
