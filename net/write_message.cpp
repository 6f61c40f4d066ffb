/*
 * Turns payloads into framed messages and batches them, reusing both kinds of object through two
 * process-wide pools. A group draws one message from the pool for each payload and keeps them in
 * order; freeing the group returns its messages first and then pools the group itself. The pools
 * take no lock.
 */
#include "net/write_message.h"

#include <cstring>

#include "net/net_buffer.h"

namespace SrpEngine::Modules {

namespace {
std::vector<std::unique_ptr<WriteMessage>>& MessagePool() {
  static std::vector<std::unique_ptr<WriteMessage>> pool;
  return pool;
}
std::vector<std::shared_ptr<WriteMessageGroup>>& GroupPool() {
  static std::vector<std::shared_ptr<WriteMessageGroup>> pool;
  return pool;
}
}  // namespace

std::unique_ptr<WriteMessage> WriteMessage::Alloc() {
  auto& pool = MessagePool();
  if (pool.empty()) return std::make_unique<WriteMessage>();
  std::unique_ptr<WriteMessage> message = std::move(pool.back());
  pool.pop_back();
  return message;
}

void WriteMessage::Free(std::unique_ptr<WriteMessage> message) {
  if (!message) return;
  auto& pool = MessagePool();
  if (pool.size() >= PoolCount) {
    message->Dispose();
    return;
  }
  // The stream and streamLength_ keep the last frame until the next SetData replaces them.
  message->length_ = 0;
  message->ByteSended = 0;
  if (pool.capacity() < PoolCount) pool.reserve(PoolCount);
  pool.push_back(std::move(message));
}

std::size_t WriteMessage::PoolSize() { return MessagePool().size(); }

void WriteMessage::SetData(std::span<const std::uint8_t> data) {
  streamLength_ = WriteFrame(stream_, data);
  length_ = static_cast<std::uint32_t>(data.size());
}

std::shared_ptr<WriteMessageGroup> WriteMessageGroup::Alloc() {
  auto& pool = GroupPool();
  if (pool.empty()) return std::make_shared<WriteMessageGroup>();
  std::shared_ptr<WriteMessageGroup> group = std::move(pool.back());
  pool.pop_back();
  return group;
}

void WriteMessageGroup::Free(std::shared_ptr<WriteMessageGroup> group) {
  if (!group) return;
  // Done before the size check, so the messages return to their pool even when the group itself is
  // not kept.
  group->Dispose();
  auto& pool = GroupPool();
  if (pool.size() >= PoolCount) return;
  if (pool.capacity() < PoolCount) pool.reserve(PoolCount);
  pool.push_back(std::move(group));
}

std::size_t WriteMessageGroup::PoolSize() { return GroupPool().size(); }

void WriteMessageGroup::SetData(std::span<const std::uint8_t> data) {
  std::unique_ptr<WriteMessage> message = WriteMessage::Alloc();
  message->SetData(data);
  message->ByteSended = 0;
  // Dispose leaves emptied slots in the list instead of shrinking it. After a batch of three, the
  // next batch refills slots 0 to 2 and only its fourth message is pushed.
  if (totalMessageCount_ < messagesList_.size())
    messagesList_[totalMessageCount_] = std::move(message);
  else
    messagesList_.push_back(std::move(message));
  ++totalMessageCount_;
}

void WriteMessageGroup::Dispose() {
  for (std::size_t i = 0; i < totalMessageCount_; ++i) WriteMessage::Free(std::move(messagesList_[i]));
  totalMessageCount_ = 0;
  curIndex_ = 0;
}

}  // namespace SrpEngine::Modules
