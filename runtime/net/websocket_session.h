// A client WebSocket session over a stream type (plain TCP, TLS, or an
// in-memory stream for the fuzzer). Internal to runtime/net: only its .cpp
// files include Beast.
#pragma once

#include <utility>  // before Asio, whose awaitable.hpp needs std::exchange

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <functional>
#include <type_traits>

#include "runtime/net/client_websocket.h"
#include "runtime/net/socket_thread.h"

namespace Runtime::Net::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using Error = boost::system::error_code;

// How a session's stream is made and reached: tcp::socket and the TLS
// stream connect over the network; other streams are handed in made.
template <class Stream>
inline constexpr bool kNetworkStream =
    std::is_same_v<Stream, tcp::socket> || std::is_same_v<Stream, asio::ssl::stream<tcp::socket>>;

// One connection over a plain or a TLS stream. Everything but State and
// Abort runs on the socket thread.
template <class Stream>
class Session final : public ClientWebSocket {
 public:
  // tls may be null for a plain stream. For a TLS stream it must hold a context, because
  // MakeStream dereferences it while the members are being initialised.
  explicit Session(std::unique_ptr<asio::ssl::context> tls)
      : tls_(std::move(tls)), resolver_(SocketThread::Instance().io()), ws_(MakeStream()) {}
  // Over a stream made by the caller (no network: ConnectAsync upgrades at once).
  template <class... Args>
  explicit Session(std::in_place_t, Args&&... args)
      : resolver_(SocketThread::Instance().io()), ws_(std::forward<Args>(args)...) {}

  // Gives direct access to the stream without any locking, so once operations have started it
  // belongs on the socket thread.
  websocket::stream<Stream>& ws() { return ws_; }
  // Runs on the upgrade request before it is written (an in-memory peer answers it).
  std::function<void(const std::string& key)> onRequestKey;
  // Whatever the stream needs kept alive with it (an in-memory peer).
  std::shared_ptr<void> holder;

  // Runs resolve, connect, Secure and Upgrade as a chain in which each step hands done to the
  // next, so it is called once, by the first failure or by the finished upgrade. Every handler
  // holds self, which keeps the session alive while a step is pending.
  void ConnectAsync(const std::string& uri, Done done) override {
    auto self = Self();
    // Set on the calling thread, before the post, so State() reports Connecting as soon as this
    // call returns.
    state_.store(WebSocketState::Connecting);
    asio::post(SocketThread::Instance().io(), [self, uri, done = std::move(done)]() mutable {
      WebSocketUri parts;
      if (!ParseWebSocketUri(uri, &parts)) return self->Fail(done, "invalid WebSocket address: " + uri);
      self->uri_ = parts;
      if constexpr (!kNetworkStream<Stream>) {
        return self->Upgrade(std::move(done));
      } else {
      self->resolver_.async_resolve(
          parts.host, parts.port, [self, done = std::move(done)](const Error& ec, tcp::resolver::results_type r) mutable {
            if (ec) return self->Fail(done, ec.message());
            // Tries the resolved endpoints in turn until one accepts. The lowest layer is the TCP
            // socket itself, also when TLS lies between it and the WebSocket stream.
            asio::async_connect(beast::get_lowest_layer(self->ws_), r,
                                [self, done = std::move(done)](const Error& ec, const tcp::endpoint&) mutable {
                                  if (ec) return self->Fail(done, ec.message());
                                  self->Secure(std::move(done));
                                });
          });
      }
    });
  }

  // The span does not own its memory: the caller must keep the segment alive and unmoved until
  // done runs. One call delivers at most one segment, which may be only part of a message.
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
            // An aborted read counts as part of closing only if CloseOutputAsync has started.
            // Without closing_ it falls through to the error branch, as after Abort.
            if (ec == asio::error::operation_aborted && self->closing_) {
              // Our close took the read over and reports the peer's answer,
              // now or when it completes.
              if (self->closeDone_) return done(true, self->CloseResult(), {});
              // The close and the aborted read can complete in either order. If the read comes
              // first, its callback is parked here and the close handler calls it; if the close
              // came first, the line above has already answered.
              self->receiveAfterClose_ = std::move(done);
              return;
            }
            if (ec) {
              self->Broken();
              return done(false, r, ec.message());
            }
            r.count = n;
            r.messageType = self->ws_.got_text() ? WebSocketMessageType::Text : WebSocketMessageType::Binary;
            // Lets the caller put a message together: with a 10-byte segment, a 25-byte message
            // takes at least three receives, and only the last has endOfMessage set.
            r.endOfMessage = self->ws_.is_message_done();
            done(true, r, {});
          });
    });
  }

  // Sends the span as one complete message. The bytes are not copied here, so they must stay valid
  // until done runs.
  void SendAsync(std::span<const std::uint8_t> data, Done done) override {
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self, data, done = std::move(done)]() mutable {
      // The message type is a setting of the stream, not an argument of the write, so it has to be
      // set before async_write starts.
      self->ws_.binary(true);
      self->ws_.async_write(asio::buffer(data.data(), data.size()),
                            [self, done = std::move(done)](const Error& ec, std::size_t) mutable {
                              if (ec) self->Broken();
                              done(!ec, ec ? ec.message() : std::string());
                            });
    });
  }

  // Sends our close frame and waits for the peer's answer; Beast's async_close covers both, so
  // done comes after the whole closing handshake and not after the write alone.
  void CloseOutputAsync(std::uint16_t code, const std::string& description, Done done) override {
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self, code, description, done = std::move(done)]() mutable {
      websocket::close_reason reason;
      reason.code = code;
      reason.reason = description;
      WebSocketState open = WebSocketState::Open;
      // Moves only an Open session to CloseSent; a state such as Aborted fails the comparison and
      // stays.
      self->state_.compare_exchange_strong(open, WebSocketState::CloseSent);
      // Must be set before async_close starts, since the read it interrupts looks at this flag to
      // tell our close from other aborts.
      self->closing_ = true;
      self->ws_.async_close(reason, [self, done = std::move(done)](const Error& ec) mutable {
        // The parked receive is taken out of the member before any callback runs, so it is called
        // at most once, and after done in both outcomes.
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

  // The state changes at once on the calling thread, while the socket is closed on the socket
  // thread, where its operations run. Those still pending then complete with an error through
  // their own handlers.
  void Abort() override {
    state_.store(WebSocketState::Aborted);
    auto self = Self();
    asio::post(SocketThread::Instance().io(), [self] {
      Error ec;
      if constexpr (kNetworkStream<Stream>) {
        // Errors are collected in ec and ignored: shutdown fails on a socket that never connected,
        // and close must still follow.
        beast::get_lowest_layer(self->ws_).shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(self->ws_).close(ec);
      } else {
        beast::get_lowest_layer(self->ws_).close();
      }
    });
  }

 private:
  // shared_from_this throws unless a shared_ptr already owns the session, so a Session must be
  // created through one before an operation is started on it.
  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }

  websocket::stream<Stream> MakeStream() {
    if constexpr (!std::is_same_v<Stream, asio::ssl::stream<tcp::socket>>) {
      return websocket::stream<Stream>(SocketThread::Instance().io());
    } else {
      return websocket::stream<Stream>(SocketThread::Instance().io(), *tls_);
    }
  }

  // Builds the receive result for a close from the reason Beast stored from the peer's frame.
  WebSocketReceiveResult CloseResult() const {
    const websocket::close_reason& reason = ws_.reason();
    WebSocketReceiveResult r;
    r.messageType = WebSocketMessageType::Close;
    r.endOfMessage = true;
    // A close frame without a body leaves the code at none. It is reported as 1005, which the
    // WebSocket standard reserves for "no status received" and which is never sent in a frame.
    r.closeStatus = reason.code == websocket::close_code::none ? 1005 : reason.code;
    r.closeStatusDescription = std::string(reason.reason.data(), reason.reason.size());
    return r;
  }

  // The state is updated before the callback, so code in done that asks for State() sees the
  // failure.
  void Fail(Done& done, const std::string& error) {
    Broken();
    done(false, error);
  }
  void Broken() {
    WebSocketState s = state_.load();
    // Closed is final here: a late error on a session whose close has completed does not turn it
    // into Aborted.
    if (s != WebSocketState::Closed) state_.store(WebSocketState::Aborted);
  }

  // For a plain socket this goes straight on to Upgrade; for TLS the handshake comes first.
  void Secure(Done done) {
    if constexpr (!std::is_same_v<Stream, asio::ssl::stream<tcp::socket>>) {
      Upgrade(std::move(done));
    } else {
      auto& tls = ws_.next_layer();
      // The server name must be set before the handshake, as it travels in the client's first
      // message and lets a server with several hosts choose its certificate.
      SSL_set_tlsext_host_name(tls.native_handle(), uri_.host.c_str());
      tls.set_verify_mode(asio::ssl::verify_peer);
      // verify_peer checks the certificate chain; this callback adds the check that the
      // certificate was issued for the host in the address. Without it a valid certificate for
      // another host would pass.
      tls.set_verify_callback(asio::ssl::host_name_verification(uri_.host));
      auto self = Self();
      tls.async_handshake(asio::ssl::stream_base::client, [self, done = std::move(done)](const Error& ec) mutable {
        if (ec) return self->Fail(done, ec.message());
        self->Upgrade(std::move(done));
      });
    }
  }

  void Upgrade(Done done) {
    if (onRequestKey) {
      // The handler holds a bare this, which works because it is stored in ws_, a member of the
      // same session; a shared pointer here would make the session keep itself alive.
      ws_.set_option(websocket::stream_base::decorator([this](websocket::request_type& req) {
        onRequestKey(std::string(req[beast::http::field::sec_websocket_key]));
      }));
    }
    // Zero turns Beast's own message size limit off.
    ws_.read_message_max(0);  // the message client caps what it accumulates
    // Without this, Beast may split a large outgoing message into several frames.
    ws_.auto_fragment(false);
    auto self = Self();
    // An IPv6 literal needs brackets so that its colons are not taken for the port separator:
    // "::1" with port 8080 gives "[::1]:8080".
    const std::string host = uri_.host.find(':') != std::string::npos ? "[" + uri_.host + "]" : uri_.host;
    ws_.async_handshake(host + ":" + uri_.port, uri_.target, [self, done = std::move(done)](const Error& ec) mutable {
      if (ec) return self->Fail(done, ec.message());
      self->state_.store(WebSocketState::Open);
      done(true, {});
    });
  }

  // Must stay declared before ws_: members are initialised in this order and destroyed in reverse,
  // so the context exists before the TLS stream is made from it and outlasts it.
  std::unique_ptr<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  websocket::stream<Stream> ws_;
  WebSocketUri uri_;
  // Socket thread only: our close is under way or done, and a receive it took over.
  bool closing_ = false;
  bool closeDone_ = false;
  Received receiveAfterClose_;
  // Atomic because State and Abort may be called from any thread while handlers change it on the
  // socket thread.
  std::atomic<WebSocketState> state_{WebSocketState::None};
};

}  // namespace Runtime::Net::detail
