/*
 * Chooses the transport for a client WebSocket and splits ws and wss addresses. Create normally
 * returns a front object without a connection; its ConnectAsync parses the URI, builds a plain or
 * TLS session to match and forwards later operations to it. Receive, send and close therefore need
 * an earlier ConnectAsync, while State and Abort also work before one. The extra certificates and
 * the test factory are process-wide.
 */
#include "runtime/net/client_websocket.h"

#include <mutex>

#include "runtime/net/websocket_session.h"

namespace Runtime::Net {

namespace asio = boost::asio;
using asio::ip::tcp;
using Error = boost::system::error_code;
using detail::Session;

namespace {

std::mutex& TrustLock() {
  static std::mutex lock;
  return lock;
}
// Read and written only with TrustLock held.
std::string& ExtraTrust() {
  static std::string pem;
  return pem;
}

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
        // Copied out so that the lock is not held while the PEM text is parsed.
        std::lock_guard<std::mutex> lock(TrustLock());
        extra = ExtraTrust();
      }
      Error ec;
      if (!extra.empty()) tls->add_certificate_authority(asio::buffer(extra), ec);
      inner_ = std::make_shared<Session<asio::ssl::stream<tcp::socket>>>(std::move(tls));
    } else {
      inner_ = std::make_shared<Session<tcp::socket>>(nullptr);
    }
    // An Abort made before the session existed could only set the flag, so it is passed on here,
    // ahead of the connect.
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
    // The flag wins over the session's own state, and covers an Abort with no connect at all.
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

std::function<std::shared_ptr<ClientWebSocket>()>& Factory() {
  static std::function<std::shared_ptr<ClientWebSocket>()> factory;
  return factory;
}

}  // namespace

std::shared_ptr<ClientWebSocket> ClientWebSocket::Create() {
  if (Factory()) return Factory()();
  return std::make_shared<DeferredSocket>();
}

void ClientWebSocket::SetFactoryForTests(std::function<std::shared_ptr<ClientWebSocket>()> factory) {
  Factory() = std::move(factory);
}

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
    // Searching from the bracket skips the colons within the address: "[::1]:8080" gives close 4,
    // host "::1", colon 5 and port "8080".
    colon = authority.find(':', close);
  } else {
    colon = authority.rfind(':');
    u.host = authority.substr(0, colon);
  }
  // Without a colon the scheme decides the port; a colon with nothing after it leaves the port
  // empty, which the next line rejects.
  u.port = colon == std::string::npos ? (u.secure ? "443" : "80") : authority.substr(colon + 1);
  if (u.host.empty() || u.port.empty()) return false;
  *out = std::move(u);
  return true;
}

}  // namespace Runtime::Net
