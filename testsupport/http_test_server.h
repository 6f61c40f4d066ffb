// A loopback HTTP/1.1 server for tests and for the client's in-process sample
// servers: serves a map of path -> content on 127.0.0.1 with an ephemeral
// port, with scripted faults per path.
//
// It runs on its own thread; every member may be called from any thread.
// Paths are matched without their query ("/a.txt?v=3" hits "/a.txt").
// Unknown paths answer 404. Several servers can run at once.
//
// By default every answer closes its connection, so each hit arrives on a
// fresh connection and behaviour sequences are deterministic: HTTP clients
// silently retry a request once when a reused connection dies before any
// byte of the answer, which would consume two entries for one try.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// What the server does for one hit of a path. The defaults serve the content
// with status 200 and a correct Content-Length, keeping the connection open.
struct HttpBehaviour {
  int status = 200;
  // Wait this long before answering. Stop cuts the wait short.
  std::chrono::milliseconds delay{0};
  // Content-Length announces this many bytes more (or fewer) than the body has;
  // the connection is closed after the body.
  std::int64_t lengthDelta = 0;
  // Send at most this many body bytes, then close; -1 sends the whole body.
  std::int64_t sendLimit = -1;
  // Abort the connection (TCP reset) as soon as the request is read; nothing is sent.
  bool reset = false;
  // Write the body in pieces of this many bytes (0 writes it at once), pausing
  // `strideDelay` between pieces.
  std::size_t stride = 0;
  std::chrono::milliseconds strideDelay{0};
  // Replaces the path's content for this hit.
  std::optional<std::string> body;

  static HttpBehaviour Ok() { return {}; }
  static HttpBehaviour Status(int status);
  static HttpBehaviour WrongLength(std::int64_t extraBytes);
  static HttpBehaviour Truncated(std::int64_t bytesSent);
  static HttpBehaviour Reset();
  static HttpBehaviour Delay(std::chrono::milliseconds delay);
  static HttpBehaviour Strides(std::size_t stride, std::chrono::milliseconds pause = {});
};

// A request as the server received it.
struct HttpReceived {
  std::string method;  // "GET", "POST", "PUT", ...
  std::string target;  // path with query, as sent
  std::string contentType;
  std::string body;
};

class HttpTestServer {
 public:
  HttpTestServer();
  // Stops the server.
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // Binds 127.0.0.1 port 0 and starts serving; the port is known and the
  // server accepts connections when this returns true. Restarting after Stop
  // binds a new port.
  bool Start();
  // Closes every connection, cuts pending delays short and joins the thread.
  void Stop();
  bool IsRunning() const;
  // The bound port (0 when not running) and "http://127.0.0.1:<port>".
  std::uint16_t Port() const;
  std::string Url() const;

  // Keeps connections open between requests (when the client asks for it).
  void SetKeepAlive(bool keepAlive);

  // Content served at `path` (starting with "/"), replacing earlier content.
  void SetContent(const std::string& path, std::string bytes);
  void RemoveContent(const std::string& path);
  // One behaviour for every hit of `path`.
  void SetBehaviour(const std::string& path, HttpBehaviour behaviour);
  // Hit i (counted from 0 since the last ResetHits) uses entry min(i, n - 1):
  // {Reset(), Ok()} fails the first try and serves every later one.
  void SetBehaviours(const std::string& path, std::vector<HttpBehaviour> behaviours);
  void ClearBehaviours();

  // Requests received for `path` (any method), and for all paths.
  int Hits(const std::string& path) const;
  int TotalHits() const;
  // Body bytes of the answers begun so far, over all paths (error bodies
  // included), counted as each answer starts.
  std::uint64_t BodyBytesSent() const;
  // Zeroes the counters, which also restarts every behaviour sequence.
  void ResetHits();
  // The last request other than GET or HEAD received for `path`, body included.
  std::optional<HttpReceived> LastReceived(const std::string& path) const;
  // Connections currently open.
  int OpenConnections() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace TestSupport
