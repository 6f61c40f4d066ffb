/*
 * Runs one message connection across two threads: the main thread owns the queues and flags, while
 * the socket thread completes I/O and reports back with posted tasks that hold only a weak
 * reference to the client. Incoming bytes go from StartReceive to ProcessReadBuffer, which splits
 * them, and leave through Update on a later tick. Outgoing frames are grouped by SendMsg; Flush
 * sends one group at a time and goes on when OnGroupSent arrives. Link outlives the client while
 * an operation still needs it. Connect comes first, and its outcome must arrive before
 * StartReceive or SendMsg is of use.
 */
#include "net/net_client.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <mutex>
#include <unordered_set>

#include "runtime/log.h"
#include "runtime/net/tcp_socket.h"

namespace SrpEngine::Modules {

using Runtime::Format;
using Runtime::Debug;
using Runtime::Net::IoResult;
using Runtime::Net::IoStatus;
using Runtime::Net::TcpSocket;

// What the socket thread shares with the client. The socket is created on
// the socket thread and read on the main thread, so it is published under
// a lock. The receive stream is written by the one receive in flight (past
// its tail) and otherwise used by the main thread only. The send-chain
// state is the socket thread's alone.
struct NetClient::Link {
  explicit Link(std::size_t streamSize) : readMessage(streamSize) {}

  // Returns a counted copy, so the caller can go on using the socket after the lock is released.
  std::shared_ptr<TcpSocket> Socket() const {
    std::lock_guard<std::mutex> lock(mutex);
    return socket;
  }
  // False (and the socket closed) when the client closed meanwhile.
  bool Publish(std::shared_ptr<TcpSocket> s) {
    std::lock_guard<std::mutex> lock(mutex);
    // Close and Publish can come in either order. If Close was first, the new socket is closed
    // here; if Publish was first, Close finds the socket in the field. No socket is left open
    // between the two.
    if (closed) {
      s->Close();
      return false;
    }
    socket = std::move(s);
    return true;
  }
  void Close() {
    std::shared_ptr<TcpSocket> s;
    {
      std::lock_guard<std::mutex> lock(mutex);
      closed = true;
      s = socket;
    }
    if (s) s->Close();
  }
  bool IsClosed() const {
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
  }

  mutable std::mutex mutex;
  std::shared_ptr<TcpSocket> socket;  // guarded
  bool closed = false;                // guarded
  // The received stream and its split messages.
  ReadMessage readMessage;
  // Socket thread only: a batch is being written, and what runs when it ends.
  bool chainActive = false;
  // Set by Disconnect while a batch is being written, and run once by that batch's completion.
  std::function<void()> afterChain;
};

namespace {

using Weak = std::weak_ptr<NetClient>;

std::mutex& LiveLock() {
  static std::mutex lock;
  return lock;
}
// Raw pointers, so being listed keeps no client alive; the constructor inserts and the destructor
// erases, both under LiveLock.
std::unordered_set<NetClient*>& Live() {
  static std::unordered_set<NetClient*> live;
  return live;
}

// Runs `task` on the main thread at the next scheduler tick, if the client
// still exists then.
template <class F>
void PostToClient(const Weak& weak, F task) {
  SRPScheduler::Instance().PostTask([weak, task = std::move(task)]() mutable {
    // The locked reference lasts for the whole task, so a handler that drops the last outside
    // reference cannot destroy the client under it.
    if (std::shared_ptr<NetClient> client = weak.lock()) task(*client);
  });
}

}  // namespace

std::shared_ptr<NetClient> NetClient::Create() {
  std::shared_ptr<NetClient> client(new NetClient());
  NetClient* raw = client.get();
  // The listener holds a raw pointer because a shared one would make the scheduler keep the client
  // alive. It stays valid since Clear or the destructor removes the listener.
  client->handle_ = SRPScheduler::Instance().AddFrameListener([raw] { raw->Update(); });
  client->listening_ = true;
  return client;
}

// Twice the default readLength_: 2 * 65536 = 131072 bytes. SetReadLength keeps the same ratio.
NetClient::NetClient() : link_(std::make_shared<Link>(2 * 0x10000)) {
  std::lock_guard<std::mutex> lock(LiveLock());
  Live().insert(this);
}

NetClient::~NetClient() {
  {
    std::lock_guard<std::mutex> lock(LiveLock());
    Live().erase(this);
  }
  if (listening_) SRPScheduler::Instance().RemoveFrameListener(handle_);
  link_->Close();
}

void NetClient::CloseAll() {
  std::vector<NetClient*> clients;
  {
    // The set is copied and the lock released before the clients are touched, because a client
    // destroyed meanwhile takes this same non-recursive lock in its destructor.
    std::lock_guard<std::mutex> lock(LiveLock());
    clients.assign(Live().begin(), Live().end());
  }
  for (NetClient* client : clients) {
    // Handlers are dropped before the close, and RaiseDisconnectOnce is not called, so this path
    // raises no disconnect event.
    client->Clear();
    client->closedByUs_ = true;
    client->link_->Close();
  }
}

int NetClient::LiveCount() {
  std::lock_guard<std::mutex> lock(LiveLock());
  return static_cast<int>(Live().size());
}

bool NetClient::HasSocket() const { return link_->Socket() != nullptr; }

int NetClient::ReadMessageCount() const { return static_cast<int>(link_->readMessage.MessageCount()); }
std::size_t NetClient::ReceiveStreamCapacity() const { return link_->readMessage.Capacity(); }

// Connected once the connect's outcome has reached the main thread, so that
// what a script sees does not depend on how fast the socket thread was.
bool NetClient::IsConnected() const {
  if (connectState_ != ConnectState::Done || closedByUs_) return false;
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  return socket && socket->Connected();
}

// ---------------------------------------------------------------- connect

void NetClient::Connect(const std::string& host, int port, bool isWss, ConnectDelegate completeDelegate) {
  (void)isWss;  // no TLS on this transport
  // The state never returns to None, so a client gets one attempt. A second call reports false to
  // its own delegate and leaves the first attempt untouched.
  if (connectState_ != ConnectState::None) {
    if (completeDelegate) completeDelegate(false);
    return;
  }
  BaseNetClient::Connect(host, port, isWss, std::move(completeDelegate));
  connectState_ = ConnectState::Pending;

  Weak weak = weak_from_this();
  std::shared_ptr<Link> link = link_;
  // Copied now because the callback runs off the main thread and must not read the client's
  // fields.
  const int readLength = readLength_;
  const auto portNumber = static_cast<std::uint16_t>(port);
  Runtime::Net::ResolveAsync(host, [weak, link, readLength, portNumber](Runtime::Net::ResolveAnswer answer) {
    // An early exit that saves creating a socket; Publish repeats the test under the lock, since
    // the client may close in between. Neither exit posts a connect result.
    if (link->IsClosed()) return;
    const auto fail = [&weak](const std::string& line) {
      Debug::LogError(line);
      PostToClient(weak, [](NetClient& c) { c.OnConnectResult(false); });
    };
    if (!answer.error.empty()) return fail(Format("[NetClient]Connect failed: {0}", answer.error));
    if (answer.addresses.empty()) return fail("[NetClient]Connect failed: can not resolve DNS.");
    const Runtime::Net::IpAddress address = answer.addresses.front();
    std::string error;
    std::shared_ptr<TcpSocket> socket = TcpSocket::Create(address, &error);
    if (!socket) return fail(Format("[NetClient]Connect failed: {0}", error));
    // Done before connecting, because TCP settles its window scaling during the handshake.
    if (!socket->SetReceiveBufferSize(readLength, &error)) return fail(Format("[NetClient]Connect failed: {0}", error));
    // Published before the connect starts, so that a close during the attempt can reach the
    // socket.
    if (!link->Publish(socket)) return;
    socket->ConnectAsync(address, portNumber, [weak](const IoResult& r) {
      // A close is not reported as a connect failure: nothing is posted, and connectState_ stays
      // Pending.
      if (r.status == IoStatus::Closed) return;
      if (r.status == IoStatus::Failed) Debug::LogError(Format("[NetClient]Connect failed: {0}", r.error));
      const bool ok = r.status == IoStatus::Ok;
      PostToClient(weak, [ok](NetClient& c) { c.OnConnectResult(ok); });
    });
  });
}

void NetClient::OnConnectResult(bool ok) {
  connectState_ = ConnectState::Done;
  ExecuteConnectEvent(ok);
}

// ---------------------------------------------------------------- receive

void NetClient::StartReceive() {
  // Call this once the connect result has arrived: with no socket published yet, it raises the
  // client's single disconnect event. A repeated call while a receive is outstanding does nothing.
  if (cleared_ || receiving_ || closedByUs_) return;
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  if (!socket) {
    RaiseDisconnectOnce();
    return;
  }
  if (delivering_) {
    receiveAfterDelivery_ = true;
    return;
  }
  // Prepare may move the stream's bytes, so Buffer() is read only afterwards and the returned
  // offset is applied to the current memory.
  const std::size_t at = link_->readMessage.Prepare(static_cast<std::size_t>(readLength_));
  receiving_ = true;
  Weak weak = weak_from_this();
  std::shared_ptr<Link> link = link_;
  socket->ReceiveAsync(link_->readMessage.Buffer() + at, static_cast<std::size_t>(readLength_),
                       [weak, link](const IoResult& r) {
                         if (r.status == IoStatus::Closed) return;
                         if (r.status == IoStatus::Failed) {
                           Debug::LogError(Format("Socket receive: {0}", r.error));
                           PostToClient(weak, [](NetClient& c) { c.CloseAndDisconnect(); });
                           return;
                         }
                         // On TCP a receive of zero bytes means the peer has finished sending, so
                         // it ends the connection like a failure but without an error line.
                         if (r.bytes == 0) {
                           PostToClient(weak, [](NetClient& c) { c.CloseAndDisconnect(); });
                           return;
                         }
                         const std::size_t n = r.bytes;
                         PostToClient(weak, [n](NetClient& c) {
                           // Reset first, or the StartReceive below would return at its own guard.
                           // If ProcessReadBuffer closed the connection, IsConnected is false and
                           // no further receive is armed.
                           c.receiving_ = false;
                           // A cleared client reads no more: nothing piles up for nobody.
                           if (c.cleared_ || c.closedByUs_) return;
                           c.ProcessReadBuffer(n);
                           if (c.IsConnected()) c.StartReceive();
                         });
                       });
}

// Runs on the main thread: first counts the new bytes into the stream, then cuts out the frames.
// Frames are not delivered here but wait for Update.
void NetClient::ProcessReadBuffer(std::size_t length) {
  ReadMessage& stream = link_->readMessage;
  if (!stream.Submit(length))
    Debug::LogError("[NetClient]ProcessReadBuffer, NetClient receive buffer submit out of range.");
  const SplitResult split = stream.Split(maxFrameLength_);
  if (split.oversized) {
    Debug::LogError(Format("[NetClient]ProcessReadBuffer, frame length {0} over the maximum {1}, connection closed.",
                           split.announced, maxFrameLength_));
    CloseAndDisconnect();
  }
}

// Delivers from the front of the stream. It does not test closedByUs_, so messages split before a
// close can still reach the handlers on a tick after the disconnect event.
void NetClient::Update() {
  // A nested call from a handler must stop here: the message being handled is still at the front
  // and would be delivered a second time.
  if (stopProcess || delivering_) return;
  ReadMessage& stream = link_->readMessage;
  const int n = static_cast<int>(stream.MessageCount());
  if (n <= 0) return;
  // A handler may drop the scripts' last reference to this client.
  std::shared_ptr<NetClient> keep = shared_from_this();
  const int k = DeliveryCount(n, minReadMsgCountPerFrame, maxReadMsgCountPerFrame);
  delivering_ = true;
  for (int i = 0; i < k && stream.MessageCount() > 0; ++i) {
    const std::span<const std::uint8_t> message = stream.Front();
    ExecuteReceiveEvent(message, static_cast<int>(message.size()));
    // Popped only after the handler returns, because the message is a view of bytes the stream
    // still holds.
    stream.Pop();
  }
  delivering_ = false;
  if (receiveAfterDelivery_) {
    receiveAfterDelivery_ = false;
    StartReceive();
  }
  // Tests the count from before delivery but reports what is left. With the default maximum of
  // 200, the warning needs n of at least 2001; if 200 were then delivered, the handler receives
  // 1801.
  if (n > 10 * maxReadMsgCountPerFrame && OnReadCountWarningEvent) {
    try {
      OnReadCountWarningEvent(static_cast<int>(stream.MessageCount()));
    } catch (const std::exception& e) {
      Debug::LogError(e.what());
    }
  }
}

// ---------------------------------------------------------------- close

void NetClient::CloseSocket() {
  // Also set after a peer's close or an I/O error, so the flag means that the socket is finished
  // with, not who ended it. StartReceive, Flush and IsConnected all test it.
  closedByUs_ = true;
  if (std::shared_ptr<TcpSocket> socket = link_->Socket()) socket->Close();
}

void NetClient::CloseAndDisconnect() {
  CloseSocket();
  RaiseDisconnectOnce();
}

void NetClient::RaiseDisconnectOnce() {
  if (disconnectRaised_) return;
  // Set before the event, so a handler that calls back into the client cannot raise it again.
  disconnectRaised_ = true;
  ExecuteDisconnectEvent();
}

// ---------------------------------------------------------------- send

int NetClient::WriteMessageCount() const {
  // Counts queued groups only; the group being sent has already left writeQueue_.
  int count = 0;
  for (const auto& group : writeQueue_) count += static_cast<int>(group->Payload());
  return count;
}

void NetClient::SendMsg(const std::vector<std::uint8_t>& data) {
  if (!IsConnected()) {
    if (connectState_ == ConnectState::Pending && !closedByUs_) {
      Debug::LogError(Format("[NetClient]SendMsg before the connection is up, {0} bytes dropped.", data.size()));
      return;
    }
    if (disconnectRaised_) {
      Debug::LogError(Format("[NetClient]SendMsg on a closed connection, {0} bytes dropped.", data.size()));
      return;
    }
    // Reached when the connection has been lost, failed or never begun. The first such send raises
    // the disconnect event and drops its data; later ones end in the log line above.
    CloseAndDisconnect();
    return;
  }
  std::shared_ptr<WriteMessageGroup> group;
  if (!writeQueue_.empty()) {
    group = std::move(writeQueue_.back());
    writeQueue_.pop_back();
    // A full group goes back and a new one is opened. With sendMsgCountPerFrame at 3, seven
    // messages sent while a group is in flight queue up as groups of 3, 3 and 1.
    if (group->TotalMessageCount() >= static_cast<std::size_t>(sendMsgCountPerFrame)) {
      writeQueue_.push_back(std::move(group));
      group = WriteMessageGroup::Alloc();
      // Tested before the new group is queued, so the count passed on leaves out the current
      // message. At one message per group, the eleventh queued message reports 10.
      if (writeQueue_.size() >= 10 && OnWriteCountWarningEvent) {
        try {
          OnWriteCountWarningEvent(WriteMessageCount());
        } catch (const std::exception& e) {
          Debug::LogError(e.what());
        }
      }
    }
  } else {
    group = WriteMessageGroup::Alloc();
  }
  group->SetData(data);
  writeQueue_.push_back(std::move(group));
  // While writing_ is set, the frame just waits; OnGroupSent starts the next group.
  if (!writing_) Flush();
}

namespace {

// Writes the rest of the batch's current frame, then its next frames; runs
// `done` on the socket thread with Ok when the batch has gone, or with the
// status that stopped it.
void SendChain(std::shared_ptr<TcpSocket> socket, std::shared_ptr<WriteMessageGroup> group,
               std::function<void(IoStatus)> done) {
  WriteMessage* message = group->GetWriteMessage();
  // The next send is issued only from this one's completion, so frames go out in order and never
  // mix. The captured group keeps the bytes alive meanwhile.
  socket->SendAsync(
      message->Buffer() + message->ByteSended, message->BufferLength() - message->ByteSended,
      [socket, group, done = std::move(done)](const IoResult& r) mutable {
        if (r.status == IoStatus::Failed)
          Debug::LogError(Format("[NetClient]SendCallback, Socket send: {0}", r.error));
        if (r.status != IoStatus::Ok) return done(r.status);
        WriteMessage* m = group->GetWriteMessage();
        m->ByteSended += r.bytes;
        if (m->ByteSended >= m->BufferLength()) {
          group->Pop();
          if (group->Payload() == 0) return done(IoStatus::Ok);
        }
        SendChain(std::move(socket), std::move(group), std::move(done));
      });
}

}  // namespace

void NetClient::Flush() {
  if (writeQueue_.empty() || closedByUs_) {
    writing_ = false;
    return;
  }
  // Taken out of the queue before sending, so SendMsg cannot append to a group in flight and
  // Disconnect finds only unsent groups.
  std::shared_ptr<WriteMessageGroup> group = std::move(writeQueue_.front());
  writeQueue_.pop_front();
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  writing_ = true;
  Weak weak = weak_from_this();
  // Nothing is in flight here, so what the system takes at once leaves
  // without a hop to the socket thread. The group still comes back through
  // a posted task, so the queue behaves as if the socket thread had sent it.
  while (group->Payload() > 0) {
    WriteMessage* m = group->GetWriteMessage();
    // A short count ends the loop and leaves the rest to SendChain. If 60 bytes of a 100-byte
    // frame are taken, ByteSended is 60 and the chain goes on with the last 40.
    m->ByteSended += socket->TrySendNow(m->Buffer() + m->ByteSended, m->BufferLength() - m->ByteSended);
    if (m->ByteSended < m->BufferLength()) break;
    group->Pop();
  }
  if (group->Payload() == 0) {
    // writing_ stays true until this task runs, so at most one group is started per tick.
    PostToClient(weak, [group](NetClient& c) { c.OnGroupSent(group, true); });
    return;
  }
  std::shared_ptr<Link> link = link_;
  // Started from the socket thread's queue, so that a Disconnect queued
  // after this finds the chain running and waits for it.
  socket->Post([socket, group, weak, link] {
    link->chainActive = true;
    SendChain(socket, group, [group, weak, link](IoStatus status) {
      link->chainActive = false;
      // A waiting Disconnect takes over whether the batch succeeded or not. It has already raised
      // the event, so the failure branch is not needed then.
      if (link->afterChain) {
        std::function<void()> after = std::move(link->afterChain);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly to keep
        // the test above reliable.
        link->afterChain = nullptr;
        after();
      } else if (status == IoStatus::Failed) {
        PostToClient(weak, [](NetClient& c) { c.CloseAndDisconnect(); });
      }
      PostToClient(weak, [group, status](NetClient& c) { c.OnGroupSent(group, status == IoStatus::Ok); });
    });
  });
}

void NetClient::OnGroupSent(std::shared_ptr<WriteMessageGroup> group, bool sent) {
  WriteMessageGroup::Free(std::move(group));
  if (sent)
    Flush();
  else
    writing_ = false;
}

// ---------------------------------------------------------------- disconnect, clear

void NetClient::Disconnect() {
  // Closes after sending what is queued, unlike CloseAndDisconnect, which closes at once. Without
  // an established connection it does nothing and raises no event.
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  if (!socket || !IsConnected()) return;
  // The unsent frames, whole and in queue order; the groups are dropped.
  auto frames = std::make_shared<std::vector<std::uint8_t>>();
  for (const auto& group : writeQueue_) {
    for (std::size_t i = group->CurIndex(); i < group->TotalMessageCount(); ++i) {
      WriteMessage* m = group->MessageAt(i);
      frames->insert(frames->end(), m->Buffer(), m->Buffer() + m->BufferLength());
    }
  }
  writeQueue_.clear();
  // From here IsConnected is false and Flush starts no more groups, yet the socket stays open
  // until the posted task has written the frames.
  closedByUs_ = true;
  std::shared_ptr<Link> link = link_;
  socket->Post([socket, link, frames] {
    auto finish = [socket, frames] {
      std::string error;
      if (!frames->empty()) {
        const std::span<const std::uint8_t> piece(*frames);
        if (!socket->SendAllNow(std::span(&piece, 1), &error))
          Debug::LogError(Format("[NetClient]Socket disconnect: {0}", error));
      }
      if (!socket->ShutdownNow(&error)) Debug::LogError(Format("[NetClient]Socket disconnect: {0}", error));
      // Reached even if the write or the shutdown failed, so the socket is closed in each case.
      socket->CloseNow();
    };
    // Never interleaved with a frame in flight: after the batch, if one is going.
    if (link->chainActive)
      link->afterChain = std::move(finish);
    else
      finish();
  });
  // Raised at once on the main thread, without waiting for the remaining frames to be written.
  RaiseDisconnectOnce();
}

// Drops the handlers and stops the ticks but leaves the socket open. A receive already in flight
// may complete, and cleared_ then prevents the next one.
void NetClient::Clear() {
  BaseNetClient::Clear();
  connectDelegate = nullptr;
  OnWriteCountWarningEvent = nullptr;
  OnReadCountWarningEvent = nullptr;
  cleared_ = true;
  if (listening_) {
    SRPScheduler::Instance().RemoveFrameListener(handle_);
    // Tells the destructor that the listener is already gone.
    listening_ = false;
  }
}

// ---------------------------------------------------------------- settings, diagnostics

void NetClient::SetReadLength(int length) {
  // Refused during a receive, because the socket is writing into the present buffer and replacing
  // the stream would pull it away. A length of 32768 gives an empty stream 65536 bytes.
  if (length <= 0 || receiving_) return;
  readLength_ = length;
  // Waiting messages and a partial frame are kept; the stream grows for the
  // longer receives when it must.
  if (link_->readMessage.Empty()) link_->readMessage = ReadMessage(2 * static_cast<std::size_t>(length));
}

int NetClient::ReceiveTimeout() const {
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  return socket ? socket->ReceiveTimeout() : 0;
}
// Without a socket the value is dropped, not remembered, so set it after the socket exists. The
// getters return 0 in that case.
void NetClient::SetReceiveTimeout(int ms) {
  if (std::shared_ptr<TcpSocket> socket = link_->Socket()) socket->SetReceiveTimeout(ms);
}
int NetClient::SendTimeout() const {
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  return socket ? socket->SendTimeout() : 0;
}
void NetClient::SetSendTimeout(int ms) {
  if (std::shared_ptr<TcpSocket> socket = link_->Socket()) socket->SetSendTimeout(ms);
}

void NetClient::SetKeepAlive(std::uint32_t onOff, std::uint32_t keepAliveTime, std::uint32_t keepAliveInterval) {
  std::shared_ptr<TcpSocket> socket = link_->Socket();
  if (!socket) return;
  // Three 4-byte fields at offsets 0, 4 and 8, in the order of the Windows tcp_keepalive
  // structure: switch, time, interval.
  std::array<std::uint8_t, 12> value{};
  WriteFrameLength(value.data(), onOff);
  WriteFrameLength(value.data() + 4, keepAliveTime);
  WriteFrameLength(value.data() + 8, keepAliveInterval);
  socket->SetKeepAlive(value);
}

namespace {

// "[{0}] {1}" per type, most frequent first; a payload shorter than two
// bytes counts as type 0.
std::string CountByType(const std::map<std::uint16_t, int>& counts) {
  std::vector<NetClient::MsgInfo> infos;
  for (auto [type, count] : counts) infos.push_back({type, count});
  // The map yields types in ascending order and the stable sort keeps that order for ties. Counts
  // {1:2, 5:7, 9:2} print types 5, 1, 9.
  std::stable_sort(infos.begin(), infos.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
  std::string text;
  for (const auto& info : infos) text += Format("[{0}] {1}", info.msgType, info.count) + "\t";
  return text;
}
std::uint16_t TypeOf(const std::uint8_t* payload, std::size_t length) {
  // Low byte first: payload bytes 0x34 0x12 give type 0x1234.
  return length < 2 ? 0 : static_cast<std::uint16_t>(payload[0] | payload[1] << 8);
}

}  // namespace

void NetClient::PrintWriteQueueDebugLog() const {
  std::map<std::uint16_t, int> counts;
  int total = 0;
  for (const auto& group : writeQueue_) {
    for (std::size_t i = 0; i < group->TotalMessageCount(); ++i) {
      WriteMessage* m = const_cast<WriteMessageGroup&>(*group).MessageAt(i);
      // Queued buffers begin with the 4-byte length prefix, so the type is read after it. The read
      // queue's views are passed to TypeOf without such an offset.
      ++counts[TypeOf(m->Buffer() + 4, m->BufferLength() - 4)];
      ++total;
    }
  }
  Debug::LogError(Format("total write buffer:{0}", total) + "\t" + CountByType(counts));
}

void NetClient::PrintReadQueueDebugLog() const {
  const ReadMessage& stream = link_->readMessage;
  std::map<std::uint16_t, int> counts;
  stream.ForEachMessage([&counts](std::span<const std::uint8_t> payload) {
    ++counts[TypeOf(payload.data(), payload.size())];
  });
  Debug::LogError(Format("total read buffer:{0}", stream.MessageCount()) + "\t" + CountByType(counts));
}

}  // namespace SrpEngine::Modules
