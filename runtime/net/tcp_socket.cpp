/*
 * Runs socket work on one detached thread that drives a single Asio context, and builds address
 * look-up and TCP sockets on it. Asynchronous calls post a job that starts the Asio operation; its
 * completion goes through Classify, which turns the system's answer into Ok, Failed or Closed.
 * Each pending job captures a shared reference, so the socket outlives its operations. The atomic
 * flags closed_ and connected_ carry state between callers and the socket thread, and closed_ is
 * set before the descriptor is closed so that cancelled operations report Closed.
 */
#include "runtime/net/tcp_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <utility>  // before Asio, whose awaitable.hpp needs std::exchange

#include <boost/asio.hpp>
#include <mutex>
#include <thread>

#include "runtime/net/socket_thread.h"

namespace Runtime::Net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

std::mutex& ResolverLock() {
  static std::mutex lock;
  return lock;
}
Resolver& CustomResolver() {
  static Resolver resolver;
  return resolver;
}

}  // namespace

// ---- the socket thread ----

SocketThread& SocketThread::Instance() {
  // Never destroyed: completions may still be queued while the process exits.
  static SocketThread* thread = new SocketThread();
  return *thread;
}

// The work guard keeps run() from returning while the queue is empty. The constructor waits for
// started_, which is set after id_, so whoever gets the instance can compare thread ids at once.
SocketThread::SocketThread() : work_(asio::make_work_guard(io_)) {
  thread_ = std::thread([this] {
    id_ = std::this_thread::get_id();
    started_.store(true);
    // An exception from a handler leaves run() but does not stop the context, so calling run()
    // again carries on with the remaining handlers.
    for (;;) {
      try {
        io_.run();
        return;
      } catch (...) {
        // A completion must not take the socket thread down; the caller's
        // own completion already reported what it could.
      }
    }
  });
  thread_.detach();
  while (!started_.load()) std::this_thread::yield();
}

bool OnSocketThread() { return std::this_thread::get_id() == SocketThread::Instance().id(); }

void PostToSocketThread(std::function<void()> job) { asio::post(SocketThread::Instance().io(), std::move(job)); }

void PostToSocketThreadAfter(std::chrono::milliseconds delay, std::function<void()> job) {
  auto timer = std::make_shared<asio::steady_timer>(SocketThread::Instance().io(), delay);
  // The handler holds its own timer: destroying the timer earlier would cancel the wait and run
  // the job too soon. The error code is ignored, so the job runs however the wait ends.
  timer->async_wait([timer, job = std::move(job)](const boost::system::error_code&) { job(); });
}

void SetResolver(Resolver resolver) {
  std::lock_guard<std::mutex> lock(ResolverLock());
  CustomResolver() = std::move(resolver);
}

void ResolveAsync(const std::string& host, std::function<void(ResolveAnswer)> done) {
  Resolver custom;
  {
    // Taking a copy frees the lock before the resolver runs, so a resolver may itself call
    // SetResolver without deadlock.
    std::lock_guard<std::mutex> lock(ResolverLock());
    custom = CustomResolver();
  }
  asio::io_context& io = SocketThread::Instance().io();
  if (custom) {
    // Posted even though the answer could be had at once, so that done never runs inside the
    // ResolveAsync call. The resolver blocks the socket thread while it works.
    asio::post(io, [custom, host, done = std::move(done)] {
      ResolveAnswer answer;
      try {
        answer = custom(host);
      } catch (const std::exception& e) {
        answer = {{}, e.what()};
      }
      done(std::move(answer));
    });
    return;
  }
  auto resolver = std::make_shared<tcp::resolver>(io);
  // Capturing the resolver keeps it alive until the look-up completes; its destruction would
  // cancel the look-up.
  resolver->async_resolve(host, "", [resolver, done = std::move(done)](const boost::system::error_code& ec,
                                                                       tcp::resolver::results_type results) {
    ResolveAnswer answer;
    if (ec) {
      answer.error = ec.message();
    } else {
      for (const auto& entry : results) {
        const asio::ip::address a = entry.endpoint().address();
        answer.addresses.push_back({a.to_string(), a.is_v6()});
      }
    }
    done(std::move(answer));
  });
}

// ---- the socket ----

struct TcpSocket::Impl {
  explicit Impl(asio::io_context& io) : socket(io) {}
  tcp::socket socket;
};

TcpSocket::TcpSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// No operation can be pending here, since each one holds a shared reference, so the close is made
// directly instead of being posted.
TcpSocket::~TcpSocket() {
  boost::system::error_code ec;
  impl_->socket.close(ec);
}

std::shared_ptr<TcpSocket> TcpSocket::Create(const IpAddress& family, std::string* error) {
  auto impl = std::make_unique<Impl>(SocketThread::Instance().io());
  boost::system::error_code ec;
  impl->socket.open(family.v6 ? tcp::v6() : tcp::v4(), ec);
  if (ec) {
    if (error) *error = ec.message();
    return nullptr;
  }
  // The constructor is private, which rules out make_shared. Shared ownership is required from the
  // start because the operations call shared_from_this.
  return std::shared_ptr<TcpSocket>(new TcpSocket(std::move(impl)));
}

int TcpSocket::NativeHandle() const { return const_cast<tcp::socket&>(impl_->socket).native_handle(); }

bool TcpSocket::SetReceiveBufferSize(int bytes, std::string* error) {
  if (setsockopt(NativeHandle(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  return true;
}

// Linux doubles the size it is given to leave room for bookkeeping, so this can return more than
// was set. A failed query gives 0.
int TcpSocket::ReceiveBufferSize() const {
  int value = 0;
  socklen_t len = sizeof value;
  getsockopt(NativeHandle(), SOL_SOCKET, SO_RCVBUF, &value, &len);
  return value;
}

namespace {
int GetTimeout(int fd, int option) {
  timeval tv{};
  socklen_t len = sizeof tv;
  getsockopt(fd, SOL_SOCKET, option, &tv, &len);
  return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}
// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us, which
// GetTimeout joins back to 1500. Negative values count as 0, meaning no timeout.
void SetTimeout(int fd, int option, int ms) {
  if (ms < 0) ms = 0;
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Rounds up, so 1500 ms gives 2 s, and keeps the result within 1 to 32767, the range Linux accepts
// for the keep-alive times. 0 ms gives 1 s.
int WholeSeconds(std::uint32_t ms) {
  const std::uint32_t s = (ms + 999) / 1000;
  return s < 1 ? 1 : static_cast<int>(s > 32767 ? 32767 : s);
}
}  // namespace

int TcpSocket::ReceiveTimeout() const { return GetTimeout(NativeHandle(), SO_RCVTIMEO); }
void TcpSocket::SetReceiveTimeout(int ms) { SetTimeout(NativeHandle(), SO_RCVTIMEO, ms); }
int TcpSocket::SendTimeout() const { return GetTimeout(NativeHandle(), SO_SNDTIMEO); }
void TcpSocket::SetSendTimeout(int ms) { SetTimeout(NativeHandle(), SO_SNDTIMEO, ms); }

// Bytes 01 00 00 00, 30 75 00 00, E8 03 00 00 read as 1, 30000 and 1000: on, idle 30 s, interval 1
// s. Switching off returns early and leaves both times as they were.
bool TcpSocket::SetKeepAlive(std::span<const std::uint8_t, 12> value) {
  const int fd = NativeHandle();
  const int on = ReadU32(value.data()) != 0 ? 1 : 0;
  if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return false;
  if (!on) return true;
  const int idle = WholeSeconds(ReadU32(value.data() + 4));
  const int interval = WholeSeconds(ReadU32(value.data() + 8));
  return setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0;
}

TcpSocket::KeepAlive TcpSocket::GetKeepAlive() const {
  KeepAlive k;
  const int fd = NativeHandle();
  int v = 0;
  socklen_t len = sizeof v;
  getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &v, &len);
  k.on = v != 0;
  // getsockopt overwrites the length, so it is reset before each further query.
  len = sizeof v;
  getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &v, &len);
  k.idleSeconds = v;
  len = sizeof v;
  getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &v, &len);
  k.intervalSeconds = v;
  return k;
}

// Closed is tested first, so an operation that failed or even succeeded after the caller's close
// is still reported as Closed.
IoResult TcpSocket::Classify(const std::string& error, bool failed, std::size_t bytes) const {
  if (closed_.load()) return {IoStatus::Closed, bytes, {}};
  if (failed) return {IoStatus::Failed, bytes, error};
  return {IoStatus::Ok, bytes, {}};
}

void TcpSocket::ConnectAsync(const IpAddress& address, std::uint16_t port, IoCallback done) {
  auto self = shared_from_this();
  asio::post(SocketThread::Instance().io(), [self, address, port, done = std::move(done)]() mutable {
    boost::system::error_code ec;
    const asio::ip::address ip = asio::ip::make_address(address.text, ec);
    // With a good address but a closed socket, ec is empty and failed is passed as true; Classify
    // still answers Closed because it looks at that flag first.
    if (ec || self->closed_.load()) {
      done(self->Classify(ec.message(), true, 0));
      return;
    }
    self->impl_->socket.async_connect(tcp::endpoint(ip, port),
                                      [self, done = std::move(done)](const boost::system::error_code& ec) {
                                        if (!ec && !self->closed_.load()) self->connected_.store(true);
                                        done(self->Classify(ec.message(), static_cast<bool>(ec), 0));
                                      });
  });
}

void TcpSocket::ReceiveAsync(std::uint8_t* data, std::size_t size, IoCallback done) {
  auto self = shared_from_this();
  asio::post(SocketThread::Instance().io(), [self, data, size, done = std::move(done)]() mutable {
    if (self->closed_.load()) {
      done({IoStatus::Closed, 0, {}});
      return;
    }
    self->impl_->socket.async_read_some(
        asio::buffer(data, size),
        [self, done = std::move(done)](const boost::system::error_code& ec, std::size_t n) {
          // The peer's orderly close reads as 0 bytes, not as a failure.
          const bool eof = ec == asio::error::eof;
          // End of stream leaves connected_ set, since sending may still be possible after the
          // peer has finished its side.
          if (ec && !eof) self->connected_.store(false);
          done(self->Classify(ec.message(), ec && !eof, eof ? 0 : n));
        });
  });
}

void TcpSocket::SendAsync(const std::uint8_t* data, std::size_t size, IoCallback done) {
  auto self = shared_from_this();
  auto start = [self, data, size, done = std::move(done)]() mutable {
    if (self->closed_.load()) {
      done({IoStatus::Closed, 0, {}});
      return;
    }
    self->impl_->socket.async_write_some(
        asio::buffer(data, size),
        [self, done = std::move(done)](const boost::system::error_code& ec, std::size_t n) {
          // n may be less than size; the caller sends the rest with another call.
          if (ec) self->connected_.store(false);
          done(self->Classify(ec.message(), static_cast<bool>(ec), n));
        });
  };
  // A send chain continues from its own completion without a round trip.
  if (OnSocketThread())
    start();
  else
    asio::post(SocketThread::Instance().io(), std::move(start));
}

// Goes to the descriptor directly, past Asio. MSG_DONTWAIT makes a full buffer return at once and
// MSG_NOSIGNAL prevents SIGPIPE; both a full buffer and an error come back as 0.
std::size_t TcpSocket::TrySendNow(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !Connected()) return 0;
  const ssize_t n = ::send(NativeHandle(), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void TcpSocket::Post(std::function<void()> job) {
  auto self = shared_from_this();
  asio::post(SocketThread::Instance().io(), [self, job = std::move(job)] { job(); });
}

// The pieces go out as one gathered write, without being joined in memory first. asio::write
// repeats until everything is written or an error occurs, so on false some bytes may already have
// been sent.
bool TcpSocket::SendAllNow(std::span<const std::span<const std::uint8_t>> pieces, std::string* error) {
  std::vector<asio::const_buffer> buffers;
  buffers.reserve(pieces.size());
  for (auto piece : pieces) buffers.emplace_back(piece.data(), piece.size());
  boost::system::error_code ec;
  asio::write(impl_->socket, buffers, ec);
  if (ec && error) *error = ec.message();
  return !ec;
}

bool TcpSocket::ShutdownNow(std::string* error) {
  boost::system::error_code ec;
  impl_->socket.shutdown(tcp::socket::shutdown_both, ec);
  if (ec && error) *error = ec.message();
  return !ec;
}

// The flags change before the close, so the operations it cancels find closed_ set and report
// Closed.
void TcpSocket::CloseNow() {
  closed_.store(true);
  connected_.store(false);
  boost::system::error_code ec;
  impl_->socket.close(ec);
}

void TcpSocket::Close() {
  // The exchange lets only the first caller go on; later calls, or one after CloseNow, do nothing.
  if (closed_.exchange(true)) return;
  connected_.store(false);
  auto self = shared_from_this();
  // The close is posted because an Asio socket must not be used from two threads at once.
  // Operations completing before it runs already report Closed.
  asio::post(SocketThread::Instance().io(), [self] {
    boost::system::error_code ec;
    self->impl_->socket.close(ec);
  });
}

}  // namespace Runtime::Net
