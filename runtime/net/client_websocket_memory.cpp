// The in-memory client WebSocket of the tests and the fuzzer.
#include "runtime/net/websocket_session.h"

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>

namespace Runtime::Net {

std::shared_ptr<ClientWebSocket> ClientWebSocket::CreateInMemory(std::string serverBytes, bool answerUpgrade) {
  namespace test = boost::beast::test;
  using MemorySession = detail::Session<test::stream>;
  auto session = std::make_shared<MemorySession>(std::in_place, SocketThread::Instance().io());
  // Writes go to a sink; reads take the appended bytes, then end of stream.
  auto sink = std::make_shared<test::stream>(SocketThread::Instance().io());
  test::stream& peer = session->ws().next_layer();
  peer.connect(*sink);
  session->holder = sink;
  if (answerUpgrade) {
    // The answer can only be written once the request's key is known.
    session->onRequestKey = [&peer, serverBytes = std::move(serverBytes)](const std::string& key) {
      boost::beast::websocket::detail::sec_ws_accept_type accept;
      boost::beast::websocket::detail::make_sec_ws_accept(accept, key);
      peer.append(
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
          "Sec-WebSocket-Accept: " +
          std::string(accept.data(), accept.size()) + "\r\n\r\n");
      peer.append(serverBytes);
      peer.close_remote();
    };
  } else {
    peer.append(serverBytes);
    peer.close_remote();
  }
  return session;
}

}  // namespace Runtime::Net
