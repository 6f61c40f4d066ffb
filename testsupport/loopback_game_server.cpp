#include "testsupport/loopback_game_server.h"

#include <sys/socket.h>

#include <utility>  // before Asio, whose awaitable.hpp needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TestSupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

std::string FramePrefix(std::uint32_t n) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xff);
  return s;
}

std::string Frame(const std::string& payload) {
  return FramePrefix(static_cast<std::uint32_t>(payload.size())) + payload;
}

struct LoopbackGameServer::State {
  GameServerOptions options;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  GameServerBehaviour behaviour;
  bool running = false;
  bool stopping = false;
  std::uint16_t port = 0;
  int connections = 0;
  std::vector<std::string> received;
  std::uint64_t bytesReceived = 0;
  std::uint64_t bytesSent = 0;
  std::size_t framesSent = 0;
  int peerCloses = 0;
  int lastCloseCode = 0;
  int pongs = 0;
  std::vector<int> fds;  // to wake blocked calls at Stop
  std::unique_ptr<asio::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<asio::ssl::context> tls;
  std::thread acceptThread;
  std::vector<std::thread> threads;

  void Note(const std::function<void()>& change) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      change();
    }
    changed.notify_all();
  }
  void WaitForStop() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return stopping; });
  }
  // Cuts the frames out of `pending` and returns each one's answers.
  std::vector<std::string> Take(std::string& pending, const GameServerBehaviour& b) {
    std::vector<std::string> answers;
    while (pending.size() >= 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(pending.data());
      const std::uint64_t n = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint64_t>(p[3]) << 24;
      if (pending.size() < n + 4) break;
      std::string payload = pending.substr(4, n);
      pending.erase(0, n + 4);
      if (b.answer) {
        for (std::string& a : b.answer(payload)) answers.push_back(Frame(a));
      } else {
        answers.push_back(Frame(payload));
      }
      Note([&] { received.push_back(std::move(payload)); });
    }
    return answers;
  }
};

namespace {

using StatePtr = std::shared_ptr<LoopbackGameServer::State>;

void WriteStrided(tcp::socket& socket, const std::string& bytes, std::size_t stride,
                  LoopbackGameServer::State& s) {
  boost::system::error_code ec;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = stride == 0 ? bytes.size() - at : std::min(stride, bytes.size() - at);
    asio::write(socket, asio::buffer(bytes.data() + at, n), ec);
    if (ec) return;
    at += n;
    s.Note([&] { s.bytesSent += n; });
  }
}

void ServeTcp(StatePtr s, tcp::socket socket, GameServerBehaviour b) {
  boost::system::error_code ec;
  socket.set_option(tcp::no_delay(true), ec);
  WriteStrided(socket, b.opening, b.stride, *s);
  using After = GameServerBehaviour::After;
  if (b.after == After::NoRead) return s->WaitForStop();
  if (b.after == After::Reset) {
    socket.set_option(asio::socket_base::linger(true, 0), ec);
    socket.close(ec);
    return;
  }
  if (b.after == After::Close) {
    socket.shutdown(tcp::socket::shutdown_send, ec);
    // Drain until the peer closes too, so that the close is orderly.
  }
  std::string pending;
  char chunk[65536];
  for (;;) {
    const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
    if (ec) break;
    s->Note([&] { s->bytesReceived += n; });
    pending.append(chunk, n);
    for (const std::string& a : s->Take(pending, b)) {
      if (b.after != After::Answer) continue;
      WriteStrided(socket, a, b.stride, *s);
      s->Note([&] { ++s->framesSent; });
    }
  }
  s->Note([&] { ++s->peerCloses; });
}

template <class Stream>
void ServeWebSocketOn(StatePtr s, websocket::stream<Stream>& ws, const GameServerBehaviour& b) {
  boost::system::error_code ec;
  ws.binary(true);
  if (b.fragmentSize) {
    ws.auto_fragment(true);
    ws.write_buffer_bytes(std::max<std::size_t>(b.fragmentSize, 8));
  }
  ws.control_callback([&s](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::pong) s->Note([&] { ++s->pongs; });
  });
  if (b.ping) ws.ping({}, ec);
  if (b.textMessage) {
    ws.text(true);
    ws.write(asio::buffer(*b.textMessage), ec);
    ws.binary(true);
  }
  std::size_t at = 0;
  for (std::size_t size : b.messageSizes) {
    size = std::min(size, b.opening.size() - at);
    ws.write(asio::buffer(b.opening.data() + at, size), ec);
    at += size;
  }
  if (at < b.opening.size() || (b.messageSizes.empty() && !b.opening.empty()))
    ws.write(asio::buffer(b.opening.data() + at, b.opening.size() - at), ec);
  s->Note([&] { s->bytesSent += b.opening.size(); });

  using After = GameServerBehaviour::After;
  if (b.after == After::NoRead) return s->WaitForStop();
  if (b.after == After::Close) {
    websocket::close_reason reason;
    if (b.closeCode != 0) {
      reason.code = b.closeCode;
      reason.reason = b.closeReason;
    }
    ws.close(reason, ec);
  }
  std::string pending;
  for (;;) {
    beast::flat_buffer buffer;
    ws.read(buffer, ec);
    if (ec) break;
    if (!ws.got_binary()) continue;
    const std::size_t n = buffer.size();
    s->Note([&] { s->bytesReceived += n; });
    pending.append(static_cast<const char*>(buffer.data().data()), n);
    for (const std::string& a : s->Take(pending, b)) {
      if (b.after != After::Answer) continue;
      ws.write(asio::buffer(a), ec);
      s->Note([&] {
        s->bytesSent += a.size();
        ++s->framesSent;
      });
    }
  }
  const int code = ws.reason().code;
  s->Note([&] {
    ++s->peerCloses;
    s->lastCloseCode = code;
  });
}

void ServeWebSocket(StatePtr s, tcp::socket socket, GameServerBehaviour b) {
  if (b.silentUpgrade) return s->WaitForStop();
  boost::system::error_code ec;
  socket.set_option(tcp::no_delay(true), ec);
  if (s->tls) {
    websocket::stream<asio::ssl::stream<tcp::socket>> ws(std::move(socket), *s->tls);
    ws.next_layer().handshake(asio::ssl::stream_base::server, ec);
    if (ec) return;
    ws.accept(ec);
    if (ec) return;
    ServeWebSocketOn(s, ws, b);
  } else {
    websocket::stream<tcp::socket> ws(std::move(socket));
    ws.accept(ec);
    if (ec) return;
    ServeWebSocketOn(s, ws, b);
  }
}

}  // namespace

LoopbackGameServer::LoopbackGameServer(GameServerOptions options) : state_(std::make_shared<State>()) {
  state_->options = std::move(options);
}

LoopbackGameServer::~LoopbackGameServer() { Stop(); }

void LoopbackGameServer::SetOptions(GameServerOptions options) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->options = std::move(options);
}

bool LoopbackGameServer::Start() {
  Stop();
  StatePtr s = state_;
  boost::system::error_code ec;
  if (!s->options.certificatePem.empty()) {
    s->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
    s->tls->use_certificate_chain(asio::buffer(s->options.certificatePem), ec);
    if (!ec) s->tls->use_private_key(asio::buffer(s->options.privateKeyPem), asio::ssl::context::pem, ec);
    if (ec) return false;
  }
  s->io = std::make_unique<asio::io_context>();
  s->acceptor = std::make_unique<tcp::acceptor>(*s->io);
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  s->acceptor->open(endpoint.protocol(), ec);
  if (!ec) s->acceptor->bind(endpoint, ec);
  if (!ec) s->acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return false;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->port = s->acceptor->local_endpoint().port();
    s->running = true;
    s->stopping = false;
  }
  s->acceptThread = std::thread([s] {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket(*s->io);
      s->acceptor->accept(socket, ec);
      std::unique_lock<std::mutex> lock(s->mutex);
      if (ec || s->stopping) return;
      ++s->connections;
      s->fds.push_back(socket.native_handle());
      GameServerBehaviour b = s->behaviour;
      const bool ws = s->options.webSocket;
      s->threads.emplace_back([s, ws, socket = std::move(socket), b = std::move(b)]() mutable {
        if (ws)
          ServeWebSocket(s, std::move(socket), std::move(b));
        else
          ServeTcp(s, std::move(socket), std::move(b));
      });
      lock.unlock();
      s->changed.notify_all();
    }
  });
  return true;
}

void LoopbackGameServer::Stop() {
  StatePtr s = state_;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->running) return;
    s->running = false;
    s->stopping = true;
    for (int fd : s->fds) ::shutdown(fd, SHUT_RDWR);
    s->fds.clear();
    ::shutdown(s->acceptor->native_handle(), SHUT_RDWR);
  }
  s->changed.notify_all();
  if (s->acceptThread.joinable()) s->acceptThread.join();
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    threads.swap(s->threads);
  }
  for (std::thread& t : threads) t.join();
  boost::system::error_code ec;
  s->acceptor->close(ec);
  s->acceptor.reset();
  s->io.reset();
  s->tls.reset();
}

std::uint16_t LoopbackGameServer::Port() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->port;
}

void LoopbackGameServer::SetBehaviour(GameServerBehaviour behaviour) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->behaviour = std::move(behaviour);
}

#define GAME_SERVER_READ(expr)                   \
  std::lock_guard<std::mutex> lock(state_->mutex); \
  return state_->expr;

int LoopbackGameServer::Connections() const { GAME_SERVER_READ(connections) }
std::vector<std::string> LoopbackGameServer::Received() const { GAME_SERVER_READ(received) }
std::size_t LoopbackGameServer::ReceivedCount() const { GAME_SERVER_READ(received.size()) }
std::uint64_t LoopbackGameServer::BytesReceived() const { GAME_SERVER_READ(bytesReceived) }
std::uint64_t LoopbackGameServer::BytesSent() const { GAME_SERVER_READ(bytesSent) }
std::size_t LoopbackGameServer::FramesSent() const { GAME_SERVER_READ(framesSent) }
int LoopbackGameServer::PeerCloses() const { GAME_SERVER_READ(peerCloses) }
int LoopbackGameServer::LastPeerCloseCode() const { GAME_SERVER_READ(lastCloseCode) }
int LoopbackGameServer::Pongs() const { GAME_SERVER_READ(pongs) }

#undef GAME_SERVER_READ

bool LoopbackGameServer::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock<std::mutex> lock(state_->mutex);
  while (true) {
    lock.unlock();
    if (condition()) return true;
    lock.lock();
    if (state_->changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      lock.unlock();
      return condition();
    }
  }
}

}  // namespace TestSupport
