/*
 * Runs a WebSocket on the socket thread and hands its events to the main thread. Both sides share
 * a Core held by shared_ptr: socket callbacks append records to its event queue, and the manager's
 * Update makes each registered WebSocket dispatch them to its handlers. Sends go the other way,
 * through a queue that one send task at a time empties. ConnectAsync registers the WebSocket with
 * the manager; a dispatched Close or Dispose takes it out again.
 */
#include "net/websocket.h"

#include <deque>
#include <mutex>

#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/net/client_websocket.h"
#include "runtime/net/tcp_socket.h"

namespace SrpEngine::WebGL {

using Runtime::Net::ClientWebSocket;
using Runtime::Net::WebSocketMessageType;
using Runtime::Net::WebSocketReceiveResult;
using PlatformState = Runtime::Net::WebSocketState;

CloseStatusCode CloseEventArgs::StatusCode() const {
  switch (Code) {
    case 1000: case 1001: case 1002: case 1003: case 1004: case 1005: case 1006: case 1007: case 1008:
    case 1009: case 1010: case 1011: case 1015:
      return static_cast<CloseStatusCode>(Code);
    default: return CloseStatusCode::Unknown;
  }
}

std::string MessageEventArgs::GetStr() const {
  std::string s = "[";
  for (std::uint8_t b : RawData) s += std::to_string(b) + ",";
  return s + "]";
}

// What the socket thread shares with the main thread.
struct WebSocket::Core {
  // Only Close uses the code and only Message uses the bytes; the other kinds leave them zero and
  // empty.
  struct Record {
    enum Kind { Open, Close, Error, Message } kind = Open;
    std::uint16_t code = 0;
    std::string text;  // close reason or error message
    std::vector<std::uint8_t> bytes;
  };

  std::shared_ptr<ClientWebSocket> Socket() {
    // Returns a copy of the pointer, so the caller can go on using the socket after the lock is
    // released, even if SocketDispose clears the member meanwhile.
    std::lock_guard<std::mutex> lock(sendQueueLock);
    return socket;
  }
  void Queue(Record record) {
    std::lock_guard<std::mutex> lock(eventQueueLock);
    eventQueue.push_back(std::move(record));
  }
  void QueueError(const std::string& message) { Queue({Record::Error, 0, message, {}}); }
  // A failed connect or receive: the error and the close 1006 in one go, so
  // that one Update dispatches both.
  void QueueFailure(std::uint16_t code, const std::string& message) {
    // Both records go in under one lock. With two separate calls Update could take its count in
    // between and leave the close for the next frame.
    std::lock_guard<std::mutex> lock(eventQueueLock);
    eventQueue.push_back({Record::Error, 0, message, {}});
    eventQueue.push_back({Record::Close, code, message, {}});
  }
  void QueueClose(std::uint16_t code, const std::string& reason) { Queue({Record::Close, code, reason, {}}); }
  // Empties the send queue and lets the platform socket go.
  void SocketDispose() {
    std::shared_ptr<ClientWebSocket> s;
    {
      std::lock_guard<std::mutex> lock(sendQueueLock);
      sendQueue.clear();
      // The socket is moved out under the lock and aborted after it, so a completion set off by
      // the abort can take this non-recursive mutex. A second call finds no socket and does
      // nothing.
      s = std::move(socket);
    }
    if (s) s->Abort();
  }

  std::mutex sendQueueLock;
  std::shared_ptr<ClientWebSocket> socket;          // guarded by sendQueueLock
  std::deque<std::shared_ptr<SendBuffer>> sendQueue;  // guarded
  bool isSendTaskRunning = false;                    // guarded
  std::mutex eventQueueLock;
  std::deque<Record> eventQueue;  // guarded by eventQueueLock
  // Socket thread only.
  std::vector<std::uint8_t> segment = std::vector<std::uint8_t>(65536);
  // Collects the fragments of one message until its end arrives.
  std::vector<std::uint8_t> accumulator;
  // One frame of the largest payload plus its 4-byte length prefix; Update takes the 4 off again
  // to get the limit for a single frame.
  std::uint64_t maxMessage = Modules::kDefaultMaxFrameLength + 4;
};

namespace {

using Core = WebSocket::Core;

// Reads one piece and then calls itself for the next, until a failure, a close or an oversized
// message. The callback holds the core and the socket, so both outlive the WebSocket while a read
// is pending.
void Receive(std::shared_ptr<Core> core, std::shared_ptr<ClientWebSocket> socket) {
  socket->ReceiveAsync(core->segment, [core, socket](bool ok, const WebSocketReceiveResult& r, const std::string& e) {
    if (!ok) {
      core->QueueFailure(1006, e);
      return core->SocketDispose();
    }
    if (r.messageType == WebSocketMessageType::Close) {
      core->QueueClose(static_cast<std::uint16_t>(r.closeStatus), r.closeStatusDescription);
      return core->SocketDispose();
    }
    core->accumulator.insert(core->accumulator.end(), core->segment.begin(),
                             core->segment.begin() + static_cast<std::ptrdiff_t>(r.count));
    // Checked after every piece, so a message that never ends is cut off here and not collected
    // without bound.
    if (core->accumulator.size() > core->maxMessage) {
      const std::string e2 = Runtime::Format("message over the maximum of {0} bytes", core->maxMessage);
      core->accumulator.clear();
      core->QueueFailure(1009, e2);
      return core->SocketDispose();
    }
    if (r.endOfMessage) {
      if (r.messageType == WebSocketMessageType::Binary)
        core->Queue({Core::Record::Message, 0, {}, std::move(core->accumulator)});
      // A text message is dropped here without a record. A moved-from vector has no guaranteed
      // content, so a fresh one is assigned before the next message.
      core->accumulator = {};
    }
    Receive(core, socket);
  });
}

// Sends the queued buffers one after the other while the connection is open.
void SendNext(std::shared_ptr<Core> core) {
  std::shared_ptr<ClientWebSocket> socket;
  std::shared_ptr<SendBuffer> buffer;
  {
    std::lock_guard<std::mutex> lock(core->sendQueueLock);
    socket = core->socket;
    // The flag is cleared under the lock that Enqueue takes, so a buffer added at this moment is
    // either seen here or starts a new task.
    if (!socket || socket->State() != PlatformState::Open || core->sendQueue.empty()) {
      core->isSendTaskRunning = false;
      return;
    }
    buffer = std::move(core->sendQueue.front());
    core->sendQueue.pop_front();
  }
  // The callback holds the buffer because the socket gets only a span of its bytes, which must
  // stay valid until the send completes.
  const auto done = [core, buffer](bool ok, const std::string& error) {
    if (!ok) {
      core->QueueError(error);
      std::lock_guard<std::mutex> lock(core->sendQueueLock);
      core->isSendTaskRunning = false;
      return;
    }
    SendNext(core);
  };
  // The close waits its turn behind earlier sends. Once it has gone out the state is no longer
  // Open, so the next SendNext stops.
  if (buffer->isClose)
    socket->CloseOutputAsync(1000, "Normal Closure", done);
  else
    socket->SendAsync(std::span<const std::uint8_t>(buffer->Buffer(), buffer->BufferLength()), done);
}

void Enqueue(const std::shared_ptr<Core>& core, std::unique_ptr<SendBuffer> buffer) {
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(core->sendQueueLock);
    core->sendQueue.push_back(std::shared_ptr<SendBuffer>(buffer.release()));
    // Only the call that finds no task running starts one, so two sends are never under way at
    // once and the order is kept.
    if (!core->isSendTaskRunning) start = core->isSendTaskRunning = true;
  }
  if (start) Runtime::Net::PostToSocketThread([core] { SendNext(core); });
}

}  // namespace

WebSocket::WebSocket(std::string address, std::shared_ptr<ReceiveBuffer> receiveBuffer)
    : address_(std::move(address)), receiveBuffer_(std::move(receiveBuffer)), core_(std::make_shared<Core>()) {}

WebSocket::~WebSocket() { Dispose(); }

void WebSocket::SetMaxFrameLength(std::uint64_t length) { core_->maxMessage = length + 4; }

WebSocketState WebSocket::ReadyState() const {
  std::shared_ptr<ClientWebSocket> s = core_->Socket();
  // There is no socket before ConnectAsync or after SocketDispose; both read as Closed.
  if (!s) return WebSocketState::Closed;
  switch (s->State()) {
    case PlatformState::Connecting: return WebSocketState::Connecting;
    case PlatformState::Open: return WebSocketState::Open;
    case PlatformState::CloseSent:
    case PlatformState::CloseReceived: return WebSocketState::Closing;
    default: return WebSocketState::Closed;
  }
}

void WebSocket::ConnectAsync() {
  // The manager is null when the application is not playing; the connection is then made
  // unregistered.
  if (WebSocketManager* manager = WebSocketManager::Instance()) {
    manager->Add(this);
    registered_ = true;
  }
  std::shared_ptr<ClientWebSocket> socket = ClientWebSocket::Create();
  {
    std::lock_guard<std::mutex> lock(core_->sendQueueLock);
    core_->socket = socket;
  }
  std::shared_ptr<Core> core = core_;
  socket->ConnectAsync(address_, [core, socket](bool ok, const std::string& error) {
    if (!ok) {
      core->QueueFailure(1006, error);
      return core->SocketDispose();
    }
    // Queued before the first read starts, so Open comes ahead of every message.
    core->Queue({Core::Record::Open, 0, {}, {}});
    Receive(core, socket);
  });
}

void WebSocket::SendAsync(const std::vector<std::uint8_t>& data) {
  if (!isOpening()) return;
  Enqueue(core_, SendBuffer::Alloc(&data, false));
}

void WebSocket::CloseAsync() { Enqueue(core_, SendBuffer::Alloc(nullptr, true)); }

std::size_t WebSocket::QueuedEventCount() const {
  std::lock_guard<std::mutex> lock(core_->eventQueueLock);
  return core_->eventQueue.size();
}

void WebSocket::Update() {
  std::size_t count;
  {
    std::lock_guard<std::mutex> lock(core_->eventQueueLock);
    // The count is taken once: records that arrive while handlers run wait for the next Update.
    // The lock is not held during a handler, so it may send or close.
    count = core_->eventQueue.size();
  }
  for (std::size_t i = 0; i < count; ++i) {
    Core::Record record;
    {
      std::lock_guard<std::mutex> lock(core_->eventQueueLock);
      if (core_->eventQueue.empty()) return;
      record = std::move(core_->eventQueue.front());
      core_->eventQueue.pop_front();
    }
    switch (record.kind) {
      case Core::Record::Close: {
        // Unregistered before the handler runs, so a handler that connects again is registered
        // anew and stays so.
        if (registered_) {
          if (WebSocketManager* manager = WebSocketManager::Instance()) manager->Remove(this);
          registered_ = false;
        }
        Raise(*this, onClose_, CloseEventArgs{record.code, record.text, false});
        break;
      }
      case Core::Record::Open: Raise(*this, onOpen_, OpenEventArgs{}); break;
      case Core::Record::Message: {
        if (receiveBuffer_) {
          // The bytes enter the receive buffer before the handlers are called, and must do so
          // before the move below empties the record.
          const Modules::SplitResult split =
              receiveBuffer_->WriteBuffer(record.bytes.data(), record.bytes.size(), core_->maxMessage - 4);
          if (split.oversized) {
            // Nothing after that prefix can be framed: end the connection.
            const std::string e = Runtime::Format("frame length {0} over the maximum {1}", split.announced,
                                                  core_->maxMessage - 4);
            if (std::shared_ptr<ClientWebSocket> s = core_->Socket()) s->Abort();
            Raise(*this, onError_, ErrorEventArgs{e});
          }
        }
        MessageEventArgs e{std::move(record.bytes), Opcode::Binary};
        Raise(*this, onMessage_, e);
        break;
      }
      case Core::Record::Error: Raise(*this, onError_, ErrorEventArgs{record.text}); break;
    }
  }
}

void WebSocket::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  // The manager keeps raw pointers, so this one must be gone before the object is. Records queued
  // later stay in the core and are not dispatched.
  if (registered_) {
    if (WebSocketManager* manager = WebSocketManager::Instance()) manager->Remove(this);
    registered_ = false;
  }
  std::shared_ptr<ClientWebSocket> s = core_->Socket();
  if (!s) return;
  if (s->State() == PlatformState::Open) {
    // A close frame now, and an abort if the peer has not answered in time.
    Enqueue(core_, SendBuffer::Alloc(nullptr, true));
    std::shared_ptr<Core> core = core_;
    // The timer captures the core and not this object, which may be destroyed by then. If the
    // connection has ended meanwhile, SocketDispose finds no socket.
    Runtime::Net::PostToSocketThreadAfter(closeWait, [core] { core->SocketDispose(); });
  } else if (s->State() != PlatformState::CloseSent) {
    // A connection still being made is aborted at once; one that has already sent its close is
    // left to wait for the answer.
    core_->SocketDispose();
  }
}

// ---------------------------------------------------------------- manager

WebSocketManager* WebSocketManager::Instance() {
  static Runtime::Ref<WebSocketManager> instance;
  if (WebSocketManager* m = instance.Get()) return m;
  // No object is created outside play, so callers must expect null.
  if (!Runtime::Application::isPlaying()) return nullptr;
  Runtime::GameObject* root = Runtime::GameObject::Find(rootName);
  const bool created = root == nullptr;
  if (created) root = Runtime::GameObject::Create(rootName);
  // A root of that name may already exist without the component. Only a root created here is
  // marked to survive scene loads.
  WebSocketManager* manager = root->GetOrAddComponent<WebSocketManager>();
  if (created) Runtime::DontDestroyOnLoad(root);
  instance.Reset(manager);
  return manager;
}

void WebSocketManager::Add(WebSocket* socket) {
  // A socket listed twice would be updated twice a frame, and Remove erases only one entry.
  if (!Has(socket)) sockets_.push_back(socket);
}

void WebSocketManager::Remove(WebSocket* socket) {
  for (auto it = sockets_.begin(); it != sockets_.end(); ++it) {
    if (*it == socket) {
      sockets_.erase(it);
      return;
    }
  }
}

bool WebSocketManager::Has(const WebSocket* socket) const {
  for (const WebSocket* s : sockets_)
    if (s == socket) return true;
  return false;
}

void WebSocketManager::Update() {
  // A socket that closes is erased during its own Update; going from the back leaves the entries
  // still to visit at their index. The size check covers a handler that removes several: with
  // three sockets all removed at index 2, indexes 1 and 0 are skipped.
  for (std::size_t i = sockets_.size(); i-- > 0;) {
    if (i < sockets_.size()) sockets_[i]->Update();
  }
}

// Only forgets the pointers: the sockets belong to others and are not closed here.
void WebSocketManager::OnDestroy() { sockets_.clear(); }

}  // namespace SrpEngine::WebGL
