// The WebSocket client's buffers: the receive stream into which the bytes of
// every incoming binary message are appended and cut into frames, and the
// pooled outgoing frame.
//
// ReceiveBuffer positions: freePos <= readPos <= writePos. Bytes before
// freePos were fetched by the client; [freePos, readPos) are queued
// messages; [readPos, writePos) a partial frame. When an append would pass
// the end, the unfetched bytes move to the front first, so steady traffic
// reuses the stream instead of growing it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ring_queue.h"
#include "net/net_buffer.h"

namespace SrpEngine::WebGL {

class ReceiveBuffer {
 public:
  static constexpr std::size_t defaultBufferSize = 2097152;

  struct Message {
    std::size_t offset = 0;  // from the stream's origin (see shift_)
    std::size_t length = 0;
  };

  ReceiveBuffer() : stream_(defaultBufferSize) {}
  void Dispose();

  std::size_t MessageCount() const { return messageQueue_.size(); }
  const std::uint8_t* Buffer() const { return stream_.data(); }
  std::size_t Capacity() const { return stream_.size(); }
  std::size_t GetWaitFetchSize() const { return writePos_ - freePos_; }

  // Appends `length` bytes and cuts the whole frames; a frame announcing
  // more than the maximum stops the cutting and is reported.
  Modules::SplitResult WriteBuffer(const std::uint8_t* data, std::size_t length,
                                   std::uint64_t maxFrameLength = Modules::kDefaultMaxFrameLength);
  std::size_t PeekBufferLength() const { return messageQueue_.empty() ? 0 : messageQueue_.front().length; }
  // Removes the oldest message into the start of `out` (long enough); its length.
  std::size_t FetchMessageInQueue(std::uint8_t* out);

 private:
  void Compact();

  std::vector<std::uint8_t> stream_;
  Core::RingQueue<Message> messageQueue_;
  std::size_t writePos_ = 0;
  std::size_t readPos_ = 0;
  std::size_t freePos_ = 0;
  std::size_t shift_ = 0;  // how far the bytes moved since the last rewind
};

// One outgoing frame for the WebSocket send queue, or the marker asking the
// send task to close the connection.
class SendBuffer {
 public:
  static constexpr std::size_t PoolCount = 50;

  SendBuffer(const std::vector<std::uint8_t>* data, bool isClose);
  static std::unique_ptr<SendBuffer> Alloc(const std::vector<std::uint8_t>* data, bool isClose);
  static void Free(std::unique_ptr<SendBuffer> buffer);
  static std::size_t PoolSize();

  void SetData(std::span<const std::uint8_t> data);
  const std::uint8_t* Buffer() const { return stream_ ? stream_->data() : nullptr; }
  std::size_t BufferLength() const { return bufferLength_; }
  bool isClose = false;
  void Dispose() { stream_.reset(); }

 private:
  std::unique_ptr<std::vector<std::uint8_t>> stream_;
  std::size_t bufferLength_ = 0;
};

}  // namespace SrpEngine::WebGL
