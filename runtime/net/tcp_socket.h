// The class library's sockets: address look-up and TCP stream sockets whose
// operations complete on one socket thread.
//
// Threading: every asynchronous operation, Post and the Now members run on
// the socket thread (one for the process, started on first use). The
// option setters, Close and the state queries may be called from any
// thread. Completions receive Closed ("closed meanwhile") when Close was
// called before they completed, whatever the system said, so a caller can
// tell its own close from a failure. Sends never raise SIGPIPE.
//
// Lifetime: a pending operation keeps the socket alive (it holds a shared
// reference); the caller keeps its own buffers alive by capturing them in
// the completion. Dropping the last outside reference does not close a
// socket with operations pending: call Close.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Runtime::Net {

struct IpAddress {
  std::string text;  // "127.0.0.1", "::1"
  bool v6 = false;
};

// A failed look-up has a non-empty error; a successful one may be empty.
struct ResolveAnswer {
  std::vector<IpAddress> addresses;
  std::string error;
};
using Resolver = std::function<ResolveAnswer(const std::string& host)>;

// Replaces the system resolver for the whole process (tests answer with a
// fixed list, an empty one or a failure); an empty resolver restores it.
void SetResolver(Resolver resolver);
// Looks `host` up (names and address literals); `done` runs on the socket thread.
void ResolveAsync(const std::string& host, std::function<void(ResolveAnswer)> done);

enum class IoStatus { Ok, Failed, Closed };
struct IoResult {
  IoStatus status = IoStatus::Ok;
  std::size_t bytes = 0;  // received or written
  std::string error;      // the system's message when Failed
};
using IoCallback = std::function<void(const IoResult&)>;

// The socket thread's own work queue (tests and other transports).
void PostToSocketThread(std::function<void()> job);
// Runs `job` on the socket thread once `delay` has passed.
void PostToSocketThreadAfter(std::chrono::milliseconds delay, std::function<void()> job);
bool OnSocketThread();

class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
 public:
  // A TCP stream socket of the address's family; null with `error` set when
  // the system refuses one.
  static std::shared_ptr<TcpSocket> Create(const IpAddress& family, std::string* error);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // ---- options (any thread) ----
  bool SetReceiveBufferSize(int bytes, std::string* error = nullptr);
  int ReceiveBufferSize() const;
  // Milliseconds; 0 is none.
  int ReceiveTimeout() const;
  void SetReceiveTimeout(int ms);
  int SendTimeout() const;
  void SetSendTimeout(int ms);
  // The 12-byte keep-alive value: three little-endian 32-bit numbers, on/off,
  // time before the first probe and interval between probes, both in
  // milliseconds. Mapped onto SO_KEEPALIVE, TCP_KEEPIDLE and TCP_KEEPINTVL
  // (whole seconds, at least 1).
  bool SetKeepAlive(std::span<const std::uint8_t, 12> value);
  struct KeepAlive {
    bool on = false;
    int idleSeconds = 0;
    int intervalSeconds = 0;
  };
  KeepAlive GetKeepAlive() const;

  // ---- asynchronous operations (completions on the socket thread) ----
  void ConnectAsync(const IpAddress& address, std::uint16_t port, IoCallback done);
  // Receives at most `size` bytes; 0 bytes with Ok means the peer closed.
  void ReceiveAsync(std::uint8_t* data, std::size_t size, IoCallback done);
  // Writes some of the bytes (possibly fewer than `size`).
  void SendAsync(const std::uint8_t* data, std::size_t size, IoCallback done);
  // Runs `job` on the socket thread after what was queued before it.
  void Post(std::function<void()> job);

  // ---- on the socket thread only ----
  // Writes every piece whole, in order, blocking this thread meanwhile.
  bool SendAllNow(std::span<const std::span<const std::uint8_t>> pieces, std::string* error);
  bool ShutdownNow(std::string* error);
  // Closes the descriptor; pending operations complete with Closed.
  void CloseNow();

  // ---- any thread ----
  // Writes what the system takes at once of the bytes, without waiting and
  // without the socket thread; returns how many: 0 when it takes none, when
  // the socket is not connected, or on a failure (which the next
  // asynchronous send then meets and reports). Only while no send of this
  // socket is pending, and not racing the caller's own Close.
  std::size_t TrySendNow(const std::uint8_t* data, std::size_t size);
  // Marks the socket closed at once and closes it on the socket thread.
  void Close();
  bool IsClosed() const { return closed_.load(); }
  // True after a successful connect until Close or a failed operation.
  bool Connected() const { return connected_.load() && !closed_.load(); }
  int NativeHandle() const;

  struct Impl;

 private:
  explicit TcpSocket(std::unique_ptr<Impl> impl);
  IoResult Classify(const std::string& error, bool failed, std::size_t bytes) const;

  std::unique_ptr<Impl> impl_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> connected_{false};
};

}  // namespace Runtime::Net
