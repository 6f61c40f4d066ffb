// The only translation unit of the client side that includes Beast.
#include "runtime/net/client_websocket.h"

#include <utility>  // before Asio, whose awaitable.hpp needs std::exchange

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <mutex>

#include "runtime/net/socket_thread.h"

namespace Runtime::Net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using Error = boost::system::error_code;

namespace {

std::mutex& TrustLock() {
  static std::mutex lock;
  return lock;
}
std::string& ExtraTrust() {
  static std::string pem;
  return pem;
}

// One connection over a plain or a TLS stream. Everything but State and
// Abort runs on the socket thread.
template <class Stream>
class Session final : public ClientWebSocket {
 public:
  explicit Session(std::unique_ptr<asio::ssl::context> tls)
      : tls_(std::move(tls)), resolver_(SocketThread::Instance().io()), ws_(MakeStream()) {}

  void ConnectAsync(const std::string& uri, Done done) override {
    auto self = Self();
    state_.store(WebSocketState::Connecting);
    asio::post(SocketThread::Instance().io(), [self, uri, done = std::move(done)]() mutable {
      WebSocketUri parts;
      if (!ParseWebSocketUri(uri, &parts)) return self->Fail(done, "invalid WebSocket address: " + uri);
      self->uri_ = parts;
      self->resolver_.async_resolve(
          parts.host, parts.port, [self, done = std::move(done)](const Error& ec, tcp::resolver::results_type r) mutable {
            if (ec) return self->Fail(done, ec.message());
            asio::async_connect(beast::get_lowest_layer(self->ws_), r,
                                [self, done = std::move(done)](const Error& ec, const tcp::endpoint&) mutable {
                                  if (ec) return self->Fail(done, ec.message());
                                  self->Secure(std::move(done));
                                });
          });
    });
  }

  void ReceiveAsync(std::span<std::uint8_t> segment, Received done) override {
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self, segment, done = std::move(done)]() mutable {
      self->ws_.async_read_some(
          asio::buffer(segment.data(), segment.size()),
          [self, done = std::move(done)](const Error& ec, std::size_t n) mutable {
            WebSocketReceiveResult r;
            if (ec == websocket::error::closed) {
              // Beast has answered the peer's close with its own.
              self->state_.store(WebSocketState::Closed);
              return done(true, self->CloseResult(), {});
            }
            if (ec == asio::error::operation_aborted && self->closing_) {
              // Our close took the read over and reports the peer's answer,
              // now or when it completes.
              if (self->closeDone_) return done(true, self->CloseResult(), {});
              self->receiveAfterClose_ = std::move(done);
              return;
            }
            if (ec) {
              self->Broken();
              return done(false, r, ec.message());
            }
            r.count = n;
            r.messageType = self->ws_.got_text() ? WebSocketMessageType::Text : WebSocketMessageType::Binary;
            r.endOfMessage = self->ws_.is_message_done();
            done(true, r, {});
          });
    });
  }

  void SendAsync(std::span<const std::uint8_t> data, Done done) override {
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self, data, done = std::move(done)]() mutable {
      self->ws_.binary(true);
      self->ws_.async_write(asio::buffer(data.data(), data.size()),
                            [self, done = std::move(done)](const Error& ec, std::size_t) mutable {
                              if (ec) self->Broken();
                              done(!ec, ec ? ec.message() : std::string());
                            });
    });
  }

  void CloseOutputAsync(std::uint16_t code, const std::string& description, Done done) override {
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self, code, description, done = std::move(done)]() mutable {
      websocket::close_reason reason;
      reason.code = code;
      reason.reason = description;
      WebSocketState open = WebSocketState::Open;
      self->state_.compare_exchange_strong(open, WebSocketState::CloseSent);
      self->closing_ = true;
      self->ws_.async_close(reason, [self, done = std::move(done)](const Error& ec) mutable {
        Received receive = std::move(self->receiveAfterClose_);
        self->receiveAfterClose_ = nullptr;
        self->closeDone_ = true;
        if (ec && ec != websocket::error::closed && ec != asio::error::operation_aborted) {
          self->Broken();
          done(false, ec.message());
          if (receive) receive(false, {}, ec.message());
          return;
        }
        self->state_.store(WebSocketState::Closed);
        done(true, {});
        if (receive) receive(true, self->CloseResult(), {});
      });
    });
  }

  WebSocketState State() const override { return state_.load(); }

  void Abort() override {
    state_.store(WebSocketState::Aborted);
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self] {
      Error ec;
      beast::get_lowest_layer(self->ws_).shutdown(tcp::socket::shutdown_both, ec);
      beast::get_lowest_layer(self->ws_).close(ec);
    });
  }

 private:
  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }

  websocket::stream<Stream> MakeStream() {
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      return websocket::stream<Stream>(SocketThread::Instance().io());
    } else {
      return websocket::stream<Stream>(SocketThread::Instance().io(), *tls_);
    }
  }

  WebSocketReceiveResult CloseResult() const {
    const websocket::close_reason& reason = ws_.reason();
    WebSocketReceiveResult r;
    r.messageType = WebSocketMessageType::Close;
    r.endOfMessage = true;
    r.closeStatus = reason.code == websocket::close_code::none ? 1005 : reason.code;
    r.closeStatusDescription = std::string(reason.reason.data(), reason.reason.size());
    return r;
  }

  void Fail(Done& done, const std::string& error) {
    Broken();
    done(false, error);
  }
  void Broken() {
    WebSocketState s = state_.load();
    if (s != WebSocketState::Closed) state_.store(WebSocketState::Aborted);
  }

  void Secure(Done done) {
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      Upgrade(std::move(done));
    } else {
      auto& tls = ws_.next_layer();
      SSL_set_tlsext_host_name(tls.native_handle(), uri_.host.c_str());
      tls.set_verify_mode(asio::ssl::verify_peer);
      tls.set_verify_callback(asio::ssl::host_name_verification(uri_.host));
      auto self = Self();
      tls.async_handshake(asio::ssl::stream_base::client, [self, done = std::move(done)](const Error& ec) mutable {
        if (ec) return self->Fail(done, ec.message());
        self->Upgrade(std::move(done));
      });
    }
  }

  void Upgrade(Done done) {
    ws_.read_message_max(0);  // the message client caps what it accumulates
    ws_.auto_fragment(false);
    auto self = Self();
    const std::string host = uri_.host.find(':') != std::string::npos ? "[" + uri_.host + "]" : uri_.host;
    ws_.async_handshake(host + ":" + uri_.port, uri_.target, [self, done = std::move(done)](const Error& ec) mutable {
      if (ec) return self->Fail(done, ec.message());
      self->state_.store(WebSocketState::Open);
      done(true, {});
    });
  }

  std::unique_ptr<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  websocket::stream<Stream> ws_;
  WebSocketUri uri_;
  // Socket thread only: our close is under way or done, and a receive it took over.
  bool closing_ = false;
  bool closeDone_ = false;
  Received receiveAfterClose_;
  std::atomic<WebSocketState> state_{WebSocketState::None};
};

// The URI is known only at connect; this front picks the stream then.
class DeferredSocket final : public ClientWebSocket {
 public:
  void ConnectAsync(const std::string& uri, Done done) override {
    WebSocketUri parts;
    if (ParseWebSocketUri(uri, &parts) && parts.secure) {
      auto tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      tls->set_default_verify_paths();
      std::string extra;
      {
        std::lock_guard<std::mutex> lock(TrustLock());
        extra = ExtraTrust();
      }
      Error ec;
      if (!extra.empty()) tls->add_certificate_authority(asio::buffer(extra), ec);
      inner_ = std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(std::move(tls));
    } else {
      inner_ = std::make_shared<Session<tcp::socket>>(nullptr);
    }
    if (aborted_.load()) inner_->Abort();
    inner_->ConnectAsync(uri, std::move(done));
  }
  void ReceiveAsync(std::span<std::uint8_t> segment, Received done) override {
    inner_->ReceiveAsync(segment, std::move(done));
  }
  void SendAsync(std::span<const std::uint8_t> data, Done done) override { inner_->SendAsync(data, std::move(done)); }
  void CloseOutputAsync(std::uint16_t code, const std::string& description, Done done) override {
    inner_->CloseOutputAsync(code, description, std::move(done));
  }
  WebSocketState State() const override {
    if (aborted_.load()) return WebSocketState::Aborted;
    return inner_ ? inner_->State() : WebSocketState::None;
  }
  void Abort() override {
    aborted_.store(true);
    if (inner_) inner_->Abort();
  }

 private:
  std::shared_ptr<ClientWebSocket> inner_;  // set once, on the main thread, at connect
  std::atomic<bool> aborted_{false};
};

}  // namespace

std::shared_ptr<ClientWebSocket> ClientWebSocket::Create() { return std::make_shared<DeferredSocket>(); }

void ClientWebSocket::SetExtraTrustedCertificates(std::string pem) {
  std::lock_guard<std::mutex> lock(TrustLock());
  ExtraTrust() = std::move(pem);
}

bool ParseWebSocketUri(const std::string& uri, WebSocketUri* out) {
  WebSocketUri u;
  std::string rest;
  if (uri.starts_with("ws://")) {
    rest = uri.substr(5);
  } else if (uri.starts_with("wss://")) {
    u.secure = true;
    rest = uri.substr(6);
  } else {
    return false;
  }
  const std::size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) u.target = rest.substr(slash);
  std::size_t colon;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    u.host = authority.substr(1, close - 1);
    colon = authority.find(':', close);
  } else {
    colon = authority.rfind(':');
    u.host = authority.substr(0, colon);
  }
  u.port = colon == std::string::npos ? (u.secure ? "443" : "80") : authority.substr(colon + 1);
  if (u.host.empty() || u.port.empty()) return false;
  *out = std::move(u);
  return true;
}

}  // namespace Runtime::Net
