// The byte buffers of the message client: the raw received stream, the store
// of whole received payloads, and the splitter that cuts a stream into frames.
//
// A frame is a 4-byte little-endian payload length N, then N payload bytes.
// Lengths come from the peer, so they are read and compared in 64 bits and
// held against a maximum frame length before anything grows.
//
// Main thread only, except that a receive in flight may write the bytes
// after the write position (the client arms one receive at a time and
// touches the buffer only between receives).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ring_queue.h"

namespace SrpEngine::Modules {

// The longest payload a client accepts unless told otherwise (16 MiB).
inline constexpr std::uint64_t kDefaultMaxFrameLength = 16u * 1024u * 1024u;

// Reads the little-endian payload length at `p` (4 bytes).
inline std::uint32_t ReadFrameLength(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void WriteFrameLength(std::uint8_t* p, std::uint32_t n) {
  p[0] = static_cast<std::uint8_t>(n);
  p[1] = static_cast<std::uint8_t>(n >> 8);
  p[2] = static_cast<std::uint8_t>(n >> 16);
  p[3] = static_cast<std::uint8_t>(n >> 24);
}

// Writes one frame (prefix and payload) at the start of `stream`, creating
// it or growing it when needed, never shrinking it; returns the frame length.
std::size_t WriteFrame(std::unique_ptr<std::vector<std::uint8_t>>& stream, std::span<const std::uint8_t> payload);

// A byte array with a read and a write position; the unread bytes lie
// between them. The array grows and never shrinks.
class NetBuffer {
 public:
  explicit NetBuffer(std::size_t capacity) : buffer_(capacity) {}

  std::uint8_t* Buffer() { return buffer_.data(); }
  const std::uint8_t* Buffer() const { return buffer_.data(); }
  std::size_t Capacity() const { return buffer_.size(); }
  std::size_t DataStart() const { return readPos_; }
  std::size_t WritePos() const { return writePos_; }
  std::size_t Payload() const { return writePos_ - readPos_; }

  // Room for `length` more bytes after the unread data; returns where to put them.
  std::size_t Prepare(std::size_t length);
  // Moves the unread bytes to the start of the array, or into a larger one
  // (twice the old size, or `capacity` when that is larger) when the array
  // holds fewer than `capacity` bytes.
  void Reserve(std::size_t capacity);
  // Advances the write position; false, with it clamped to the end, when
  // that passes the end of the array.
  bool Submit(std::size_t length);
  // Advances the read position; a drained buffer starts again at 0.
  void Consume(std::size_t length);

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t readPos_ = 0;
  std::size_t writePos_ = 0;
};

// Whole received payloads waiting for delivery, back to back in one buffer,
// their lengths in arrival order.
class ReadMessage {
 public:
  static constexpr std::size_t ReadLength = 0x10000;

  ReadMessage() : buffer_(ReadLength) {}

  void PushBuffer(const std::uint8_t* source, std::size_t length);
  std::size_t MessageCount() const { return readQueue_.size(); }
  // Length of the oldest payload; 0 when none waits.
  std::size_t PeekBufferLength() const { return readQueue_.empty() ? 0 : readQueue_.front(); }
  // Removes the oldest payload into the start of `out`, which holds at
  // least PeekBufferLength() bytes.
  void PopBuffer(std::uint8_t* out);
  // The payload `index` places after the oldest, without removing anything
  // (diagnostics): its bytes and length.
  const std::uint8_t* PeekAt(std::size_t index, std::size_t* length) const;
  const NetBuffer& buffer() const { return buffer_; }

 private:
  NetBuffer buffer_;
  Core::RingQueue<std::size_t> readQueue_;
};

// What one split found.
struct SplitResult {
  std::size_t frames = 0;
  // Set when a frame announced more than the maximum: its length. The stream
  // is then unusable (nothing after that prefix can be framed).
  bool oversized = false;
  std::uint64_t announced = 0;
};

// Cuts every whole frame out of the unread bytes of `stream` into `store`,
// consuming them; a partial frame stays unread.
SplitResult SplitFrames(NetBuffer& stream, ReadMessage& store, std::uint64_t maxFrameLength);

}  // namespace SrpEngine::Modules
