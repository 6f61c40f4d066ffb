// The byte buffers of the message client: the frame format's helpers and the
// received stream from which whole frames are delivered in place.
//
// A frame is a 4-byte little-endian payload length N, then N payload bytes.
// Lengths come from the peer, so they are read and compared in 64 bits and
// held against a maximum frame length before anything grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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

// What one split found.
struct SplitResult {
  std::size_t frames = 0;
  // Set when a frame announced more than the maximum: its length. The stream
  // is then unusable (nothing after that prefix can be framed).
  bool oversized = false;
  std::uint64_t announced = 0;
};

// The TCP client's received byte stream and the whole frames cut from it, in
// one array. The socket receives straight into it, the split only counts
// the frames, and delivery hands each payload out where it lies, so a
// received byte is written once. Bytes move only when a partial frame
// cannot be finished where it lies (once, as soon as its length is known,
// to the free start of the array or into a larger one) and when the array
// grows (the waiting frames go with it).
//
// The unread bytes are one run [head, tail), or after a wrap two runs:
// [head, wrapEnd) of whole frames, then [0, tail). The frames waiting for
// delivery come first; the bytes from the split position to the tail are
// not yet split (a partial frame once Split has run).
//
// Main thread only, except that the one receive in flight writes the bytes
// after the tail that Prepare made room for: popping frames meanwhile is
// safe, Prepare, Submit and Split are not.
class ReadMessage {
 public:
  static constexpr std::size_t ReadLength = 0x10000;

  explicit ReadMessage(std::size_t capacity = 2 * ReadLength);

  std::uint8_t* Buffer() { return buffer_.get(); }
  const std::uint8_t* Buffer() const { return buffer_.get(); }
  std::size_t Capacity() const { return capacity_; }
  std::size_t DataStart() const { return head_; }
  std::size_t WritePos() const { return tail_; }
  bool Wrapped() const { return wrapped_; }
  // Nothing waits and no partial frame is held.
  bool Empty() const { return count_ == 0 && split_ == tail_; }

  // Room for `length` more bytes after the unread ones; returns where to put
  // them. A drained stream starts again at 0.
  std::size_t Prepare(std::size_t length);
  // Advances the tail; false, with it clamped to the end of its run, when
  // that passes the room there.
  bool Submit(std::size_t length);
  // Counts every whole frame among the bytes not yet split; a partial frame
  // stays. An announced length over the maximum stops it (see SplitResult).
  SplitResult Split(std::uint64_t maxFrameLength);

  std::size_t MessageCount() const { return count_; }
  // Length of the oldest payload; 0 when none waits.
  std::size_t PeekBufferLength() const { return count_ ? ReadFrameLength(buffer_.get() + head_) : 0; }
  // The oldest payload in place (one must wait), valid until it is popped or
  // the stream is prepared for a receive.
  std::span<const std::uint8_t> Front() const {
    return {buffer_.get() + head_ + 4, ReadFrameLength(buffer_.get() + head_)};
  }
  // Drops the oldest payload (one must wait).
  void Pop();
  // Calls f(payload) for each waiting payload, oldest first (diagnostics).
  template <class F>
  void ForEachMessage(F&& f) const {
    std::size_t at = head_;
    bool inFirstRun = wrapped_;
    for (std::size_t i = 0; i < count_; ++i) {
      const std::size_t n = ReadFrameLength(buffer_.get() + at);
      f(std::span<const std::uint8_t>(buffer_.get() + at + 4, n));
      at += 4 + n;
      if (inFirstRun && at == wrapEnd_) {
        at = 0;
        inFirstRun = false;
      }
    }
  }

 private:
  std::size_t Waiting() const { return wrapped_ ? wrapEnd_ - head_ + split_ : split_ - head_; }
  void Grow(std::size_t needed);

  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t head_ = 0;
  std::size_t split_ = 0;
  std::size_t tail_ = 0;
  std::size_t wrapEnd_ = 0;
  bool wrapped_ = false;
  std::size_t count_ = 0;
  // The whole length (prefix included) of the partial frame at the split
  // position once its prefix is in and checked; 0 otherwise.
  std::size_t pendingFrame_ = 0;
};

}  // namespace SrpEngine::Modules
