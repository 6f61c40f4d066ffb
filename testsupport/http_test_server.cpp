// The only file that sees Asio and Beast: each such file costs long to compile.
#include "testsupport/http_test_server.h"

// Boost 1.74's Asio uses std::exchange without including <utility> in C++20 mode.
#include <utility>
// clang-format off
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
// clang-format on

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "runtime/log.h"

namespace TestSupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {
// Beast limits request bodies to 1 MiB by default, and a larger upload would end in a read error
// instead of an answer.
constexpr std::uint64_t kMaxRequestBody = 256ull * 1024 * 1024;
}

HttpBehaviour HttpBehaviour::Status(int status) {
  HttpBehaviour b;
  b.status = status;
  return b;
}

HttpBehaviour HttpBehaviour::WrongLength(std::int64_t extraBytes) {
  HttpBehaviour b;
  // Only the announced length changes, not the bytes sent. For a 100-byte body, 10 announces 110
  // and -10 announces 90; Respond never announces less than 0.
  b.lengthDelta = extraBytes;
  return b;
}

HttpBehaviour HttpBehaviour::Truncated(std::int64_t bytesSent) {
  HttpBehaviour b;
  // A negative sendLimit means "no limit" to Respond, so a negative argument is raised to 0, which
  // sends the header and no body.
  b.sendLimit = bytesSent < 0 ? 0 : bytesSent;
  return b;
}

HttpBehaviour HttpBehaviour::Reset() {
  HttpBehaviour b;
  b.reset = true;
  return b;
}

HttpBehaviour HttpBehaviour::Delay(std::chrono::milliseconds delay) {
  HttpBehaviour b;
  b.delay = delay;
  return b;
}

HttpBehaviour HttpBehaviour::Strides(std::size_t stride, std::chrono::milliseconds pause) {
  HttpBehaviour b;
  b.stride = stride;
  b.strideDelay = pause;
  return b;
}

// What one hit will get, decided under the lock when the request arrives.
struct Answer {
  HttpBehaviour behaviour;
  int status = 200;
  // Shared and const, so replacing the content during a slow answer does not change the bytes
  // still being sent.
  std::shared_ptr<const std::string> body;
};

// State shared between the test's threads and the loop thread. `mutex` guards the maps and
// totalHits; the atomics are read and written without it.
struct HttpTestServer::Impl {
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<const std::string>> contents;
  std::map<std::string, std::vector<HttpBehaviour>> behaviours;
  std::map<std::string, int> hits;
  int totalHits = 0;
  std::map<std::string, HttpReceived> received;
  std::atomic<int> openConnections{0};
  std::atomic<std::uint64_t> bodyBytesSent{0};
  std::atomic<bool> keepAlive{false};

  // The loop; touched only by Start and Stop (serialised by `lifecycle`) and the loop thread.
  std::mutex lifecycle;
  std::unique_ptr<asio::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::thread thread;
  std::atomic<std::uint16_t> port{0};

  Answer Take(const http::request<http::string_body>& request);
  void Accept();
};

namespace {

// Hits, contents and behaviours are keyed without query or fragment: "/a.ab?v=1" counts as
// "/a.ab". When neither mark is found, npos makes substr keep the whole target.
std::string PathOf(std::string_view target) {
  auto query = target.find_first_of("?#");
  return std::string(target.substr(0, query));
}

// One connection: read a request, answer it as scripted, repeat while kept alive.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpTestServer::Impl& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), timer_(socket_.get_executor()) {
    ++server_.openConnections;
  }
  // Pending handlers hold the session through shared_from_this. Once none is left it is destroyed,
  // and the open count falls.
  ~Session() { --server_.openConnections; }

  void Read() {
    // A Beast parser handles one message, so each request needs a new one. buffer_ is kept,
    // because it may already hold the first bytes of the next request.
    parser_.emplace();
    parser_->body_limit(kMaxRequestBody);
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    // A client that closes an idle kept-alive connection also ends up here, as an end-of-stream
    // error.
    if (ec) return Close();
    const auto& request = parser_->get();
    // The hit is counted here, before any reset or delay, so requests that never get an answer are
    // counted too.
    answer_ = server_.Take(request);
    // Keep-alive needs both sides: the request has to allow it and the server's switch, off by
    // default, has to be on.
    keepAlive_ = request.keep_alive() && server_.keepAlive;
    head_ = request.method() == http::verb::head;
    const HttpBehaviour& b = answer_.behaviour;
    // Checked before the delay, so a behaviour with both set resets at once.
    if (b.reset) return Reset();
    if (b.delay.count() > 0) {
      timer_.expires_after(b.delay);
      timer_.async_wait([self = shared_from_this()](beast::error_code waitEc) {
        if (!waitEc) self->Respond();
      });
      return;
    }
    Respond();
  }

  // Works out the announced and the sent length separately. With a 100-byte body, a limit of 40
  // announces 100 and sends 40, while a limit of 500 sends all 100.
  void Respond() {
    const HttpBehaviour& b = answer_.behaviour;
    const std::string& body = *answer_.body;
    const std::int64_t size = static_cast<std::int64_t>(body.size());
    const std::int64_t announced = std::max<std::int64_t>(0, size + b.lengthDelta);
    // A HEAD answer sends no body but still announces the length a GET would have.
    end_ = head_ ? 0 : static_cast<std::size_t>(b.sendLimit >= 0 ? std::min(b.sendLimit, size) : size);
    // Counted before the first byte leaves, so a client holding the whole body sees it counted.
    server_.bodyBytesSent += end_;
    // When the two lengths may differ, the client cannot tell where a next answer would begin, so
    // the connection is closed even if keep-alive was agreed.
    closeAfter_ = !keepAlive_ || b.lengthDelta != 0 || b.sendLimit >= 0;
    offset_ = 0;
    auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(answer_.status)));
    header_ = "HTTP/1.1 " + std::to_string(answer_.status) + " " + std::string(reason) +
              "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(announced) +
              (keepAlive_ ? "" : "\r\nConnection: close") + "\r\n\r\n";
    headerSent_ = false;
    WriteNext();
  }

  // Sends one piece, the first one together with the header. Ten bytes with a stride of 4 go out
  // as 4, 4 and 2. With no stride the whole body is one piece, and an empty body sends just the
  // header.
  void WriteNext() {
    const HttpBehaviour& b = answer_.behaviour;
    std::size_t piece = end_ - offset_;
    if (b.stride > 0) piece = std::min(piece, b.stride);
    // The buffers only point at header_ and the body. Both belong to the session, which the
    // handler's `self` keeps alive until the write is done.
    std::array<asio::const_buffer, 2> buffers{
        asio::buffer(headerSent_ ? std::string_view() : std::string_view(header_)),
        asio::buffer(answer_.body->data() + offset_, piece)};
    headerSent_ = true;
    asio::async_write(socket_, buffers,
                      [self = shared_from_this(), piece](beast::error_code ec, std::size_t) {
                        if (ec) return self->Close();
                        self->offset_ += piece;
                        self->AfterWrite();
                      });
  }

  void AfterWrite() {
    const HttpBehaviour& b = answer_.behaviour;
    if (offset_ < end_) {
      if (b.strideDelay.count() > 0) {
        timer_.expires_after(b.strideDelay);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
          if (!ec) self->WriteNext();
        });
      } else {
        WriteNext();
      }
      return;
    }
    if (closeAfter_) return Close();
    Read();
  }

  // Shuts down the sending side first, so the client gets the normal end of the stream after the
  // bytes already written. Errors are ignored, since the peer may be gone already.
  void Close() {
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    socket_.close(ignored);
  }

  void Reset() {
    beast::error_code ignored;
    // With linger on and a time of 0, closing aborts the connection, so the client sees a reset
    // instead of an orderly end.
    socket_.set_option(asio::socket_base::linger(true, 0), ignored);
    socket_.close(ignored);
  }

  HttpTestServer::Impl& server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Answer answer_;
  std::string header_;
  bool headerSent_ = false;
  bool keepAlive_ = true;
  bool head_ = false;
  bool closeAfter_ = false;
  std::size_t offset_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

Answer HttpTestServer::Impl::Take(const http::request<http::string_body>& request) {
  const std::string target(request.target());
  const std::string path = PathOf(target);
  std::lock_guard lock(mutex);
  // The value before the increment is the index into the behaviour list, so the first request for
  // a path gets entry 0.
  const int hit = hits[path]++;
  ++totalHits;
  // Only requests other than GET and HEAD are kept, and a later one to the same path replaces the
  // earlier.
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    HttpReceived& r = received[path];
    r.method = std::string(request.method_string());
    r.target = target;
    r.contentType = std::string(request[http::field::content_type]);
    r.body = request.body();
  }

  Answer answer;
  if (auto it = behaviours.find(path); it != behaviours.end() && !it->second.empty()) {
    // The last entry repeats: with three behaviours, hits 0 to 4 get entries 0, 1, 2, 2, 2. The
    // check for an empty list above keeps size() - 1 from wrapping.
    answer.behaviour = it->second[std::min<std::size_t>(hit, it->second.size() - 1)];
  }
  answer.status = answer.behaviour.status;
  // A body set in the behaviour wins whatever the status is. Otherwise the stored content is used
  // for a status below 400.
  if (answer.behaviour.body) {
    answer.body = std::make_shared<const std::string>(*answer.behaviour.body);
  } else if (auto it = contents.find(path); it != contents.end() && answer.status < 400) {
    answer.body = it->second;
  } else {
    // A path without content becomes 404 only if no error status was scripted; a scripted 503
    // stays 503. Either way the body is the reason phrase, such as "Not Found".
    if (it == contents.end() && answer.status < 400) answer.status = 404;
    answer.body = std::make_shared<const std::string>(
        http::obsolete_reason(http::int_to_status(static_cast<unsigned>(answer.status))));
  }
  return answer;
}

void HttpTestServer::Impl::Accept() {
  acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      // An aborted wait or a closed acceptor ends the chain of accepts. After any other error the
      // next connection is awaited as usual.
      if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
      return Accept();
    }
    beast::error_code ignored;
    // Without this the system could gather small strides into larger packets, and the client would
    // not see the scripted pieces.
    socket.set_option(tcp::no_delay(true), ignored);
    // The session must already be owned by a shared_ptr here, because Read calls shared_from_this.
    std::make_shared<Session>(*this, std::move(socket))->Read();
    Accept();
  });
}

HttpTestServer::HttpTestServer() : impl_(std::make_shared<Impl>()) {}

HttpTestServer::~HttpTestServer() {
  Stop();
}

bool HttpTestServer::Start() {
  std::lock_guard lifecycle(impl_->lifecycle);
  // A second Start while running changes nothing and reports success; the port stays the same.
  if (impl_->io) return true;
  auto io = std::make_unique<asio::io_context>(1);
  auto acceptor = std::make_unique<tcp::acceptor>(*io);
  beast::error_code ec;
  // Port 0 lets the system pick a free port, so the number can change from one Start to the next.
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
  acceptor->open(endpoint.protocol(), ec);
  if (!ec) acceptor->bind(endpoint, ec);
  if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "HttpTestServer: cannot listen on 127.0.0.1: {0}",
                              ec.message());
    return false;
  }
  impl_->port = acceptor->local_endpoint().port();
  impl_->io = std::move(io);
  impl_->acceptor = std::move(acceptor);
  // The first accept is queued before the thread exists, so the acceptor is not used from two
  // threads at once.
  impl_->Accept();
  impl_->thread = std::thread([io = impl_->io.get()] {
    // Keeps run() from returning while no handler is waiting; only stop() or an exception ends the
    // loop.
    auto guard = asio::make_work_guard(*io);
    // An exception leaving a thread's function would terminate the whole test process.
    try {
      io->run();
    } catch (const std::exception& e) {
      Runtime::Debug::LogFormat(Runtime::LogType::Error, "HttpTestServer loop failed: {0}", e.what());
    }
  });
  return true;
}

void HttpTestServer::Stop() {
  std::lock_guard lifecycle(impl_->lifecycle);
  if (!impl_->io) return;
  // The loop only runs handlers that never block, so it returns promptly;
  // pending delays are simply never resumed.
  impl_->io->stop();
  // The join must come before the resets, as the loop thread uses both objects. The acceptor goes
  // first because it refers to the context.
  impl_->thread.join();
  impl_->acceptor.reset();
  // Destroying the context drops the pending handlers and with them every session.
  impl_->io.reset();
  // Port 0 doubles as the "not running" mark for IsRunning. Contents, behaviours and counts stay
  // for a later Start.
  impl_->port = 0;
}

bool HttpTestServer::IsRunning() const {
  return impl_->port != 0;
}

std::uint16_t HttpTestServer::Port() const {
  return impl_->port;
}

std::string HttpTestServer::Url() const {
  return "http://127.0.0.1:" + std::to_string(Port());
}

void HttpTestServer::SetKeepAlive(bool keepAlive) {
  impl_->keepAlive = keepAlive;
}

void HttpTestServer::SetContent(const std::string& path, std::string bytes) {
  auto content = std::make_shared<const std::string>(std::move(bytes));
  std::lock_guard lock(impl_->mutex);
  impl_->contents[path] = std::move(content);
}

void HttpTestServer::RemoveContent(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->contents.erase(path);
}

void HttpTestServer::SetBehaviour(const std::string& path, HttpBehaviour behaviour) {
  SetBehaviours(path, {std::move(behaviour)});
}

void HttpTestServer::SetBehaviours(const std::string& path, std::vector<HttpBehaviour> behaviours) {
  // The hit count is left as it is. After two hits on the path a new list therefore begins with
  // its third entry, unless ResetHits is called first. An empty list gives plain answers.
  std::lock_guard lock(impl_->mutex);
  impl_->behaviours[path] = std::move(behaviours);
}

void HttpTestServer::ClearBehaviours() {
  std::lock_guard lock(impl_->mutex);
  impl_->behaviours.clear();
}

int HttpTestServer::Hits(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->hits.find(path);
  return it == impl_->hits.end() ? 0 : it->second;
}

int HttpTestServer::TotalHits() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->totalHits;
}

// Also sends every behaviour list back to its first entry, since Take uses the hit count as the
// index. Recorded requests are kept.
void HttpTestServer::ResetHits() {
  std::lock_guard lock(impl_->mutex);
  impl_->hits.clear();
  impl_->totalHits = 0;
  impl_->bodyBytesSent = 0;
}

std::uint64_t HttpTestServer::BodyBytesSent() const {
  // Counts bytes when an answer starts, so a client that leaves midway has the full planned amount
  // counted.
  return impl_->bodyBytesSent;
}

std::optional<HttpReceived> HttpTestServer::LastReceived(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->received.find(path);
  if (it == impl_->received.end()) return std::nullopt;
  return it->second;
}

int HttpTestServer::OpenConnections() const {
  // This is the number of live sessions. It falls when the loop thread destroys a session, which
  // can be slightly after the client saw the connection close.
  return impl_->openConnections;
}

}  // namespace TestSupport
