// Outgoing frames and the batches the TCP client sends them in, both pooled.
// The pools are process-wide and used from the main thread only; a message
// copies the caller's payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace SrpEngine::Modules {

// One frame: the 4-byte length and the payload in one contiguous stream,
// kept across reuse so that a pooled message usually writes into an array it
// already has.
class WriteMessage {
 public:
  static constexpr std::size_t PoolCount = 20;

  // An idle message from the pool, or a new one without a stream.
  static std::unique_ptr<WriteMessage> Alloc();
  // Pools the message (stream kept) unless 20 are already idle; then it goes.
  static void Free(std::unique_ptr<WriteMessage> message);
  static std::size_t PoolSize();

  void SetData(std::span<const std::uint8_t> data);
  // The stream's array, which may be longer than the frame.
  const std::uint8_t* Buffer() const { return stream_ ? stream_->data() : nullptr; }
  std::size_t BufferCapacity() const { return stream_ ? stream_->size() : 0; }
  // 4 + payload length.
  std::size_t BufferLength() const { return streamLength_; }
  std::uint32_t Length() const { return length_; }
  std::size_t ByteSended = 0;
  bool HasStream() const { return stream_ != nullptr; }
  void Dispose() { stream_.reset(); streamLength_ = 0; }

 private:
  std::uint32_t length_ = 0;
  std::unique_ptr<std::vector<std::uint8_t>> stream_;
  std::size_t streamLength_ = 0;
};

// An ordered batch of frames that travels as one unit of the send queue.
class WriteMessageGroup {
 public:
  static constexpr std::size_t PoolCount = 2;

  static std::shared_ptr<WriteMessageGroup> Alloc();
  // Dispose(), then pooled unless 2 are already idle.
  static void Free(std::shared_ptr<WriteMessageGroup> group);
  static std::size_t PoolSize();

  void SetData(std::span<const std::uint8_t> data);
  // Messages not yet sent.
  std::size_t Payload() const { return totalMessageCount_ - curIndex_; }
  WriteMessage* GetWriteMessage() { return messagesList_[curIndex_].get(); }
  WriteMessage* MessageAt(std::size_t index) { return messagesList_[index].get(); }
  void Pop() { ++curIndex_; }
  std::size_t TotalMessageCount() const { return totalMessageCount_; }
  std::size_t CurIndex() const { return curIndex_; }
  // Returns every message to the message pool; the group is empty after.
  void Dispose();

 private:
  std::vector<std::unique_ptr<WriteMessage>> messagesList_;
  std::size_t totalMessageCount_ = 0;
  std::size_t curIndex_ = 0;
};

}  // namespace SrpEngine::Modules
