#include "net/net_buffer.h"

#include <algorithm>
#include <cstring>

namespace SrpEngine::Modules {

std::size_t WriteFrame(std::unique_ptr<std::vector<std::uint8_t>>& stream, std::span<const std::uint8_t> payload) {
  const std::size_t frame = payload.size() + 4;
  if (!stream) stream = std::make_unique<std::vector<std::uint8_t>>(frame);
  if (stream->size() < frame) stream->resize(frame);
  WriteFrameLength(stream->data(), static_cast<std::uint32_t>(payload.size()));
  if (!payload.empty()) std::memcpy(stream->data() + 4, payload.data(), payload.size());
  return frame;
}

ReadMessage::ReadMessage(std::size_t capacity)
    : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity)), capacity_(capacity) {}

std::size_t ReadMessage::Prepare(std::size_t length) {
  if (Empty()) {
    head_ = split_ = tail_ = 0;
    wrapped_ = false;
    pendingFrame_ = 0;
  }
  const std::size_t partial = tail_ - split_;
  // The run from the split position must hold the receive, and the whole
  // partial frame when its length is known, so that the frame never has to
  // move again once more of it has arrived.
  const std::size_t want = std::max(partial + length, pendingFrame_);
  const std::size_t limit = wrapped_ ? head_ : capacity_;
  if (want <= limit - split_) return tail_;
  if (count_ == 0 && want <= capacity_) {
    // Nothing waits: the partial frame alone moves to the start.
    if (partial) std::memmove(buffer_.get(), buffer_.get() + split_, partial);
    head_ = split_ = 0;
    tail_ = partial;
    return tail_;
  }
  if (!wrapped_ && want <= head_) {
    // The delivered start of the array is free: the partial frame goes
    // there and the waiting frames stay where they are.
    if (partial) std::memcpy(buffer_.get(), buffer_.get() + split_, partial);
    wrapEnd_ = split_;
    wrapped_ = true;
    split_ = 0;
    tail_ = partial;
    return tail_;
  }
  Grow(Waiting() + want);
  return tail_;
}

void ReadMessage::Grow(std::size_t needed) {
  const std::size_t waiting = Waiting();
  const std::size_t partial = tail_ - split_;
  const std::size_t capacity = std::max(capacity_ * 2, needed);
  auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  std::uint8_t* out = grown.get();
  if (wrapped_) {
    std::memcpy(out, buffer_.get() + head_, wrapEnd_ - head_);
    out += wrapEnd_ - head_;
    std::memcpy(out, buffer_.get(), tail_);
  } else if (tail_ > head_) {
    std::memcpy(out, buffer_.get() + head_, tail_ - head_);
  }
  buffer_ = std::move(grown);
  capacity_ = capacity;
  head_ = 0;
  split_ = waiting;
  tail_ = waiting + partial;
  wrapped_ = false;
}

bool ReadMessage::Submit(std::size_t length) {
  const std::size_t limit = wrapped_ ? head_ : capacity_;
  if (length > limit - tail_) {
    tail_ = limit;
    return false;
  }
  tail_ += length;
  return true;
}

SplitResult ReadMessage::Split(std::uint64_t maxFrameLength) {
  SplitResult result;
  pendingFrame_ = 0;
  while (tail_ - split_ >= 4) {
    const std::uint64_t n = ReadFrameLength(buffer_.get() + split_);
    if (n > maxFrameLength) {
      result.oversized = true;
      result.announced = n;
      return result;
    }
    if (tail_ - split_ - 4 < n) {
      pendingFrame_ = static_cast<std::size_t>(n) + 4;
      break;
    }
    split_ += static_cast<std::size_t>(n) + 4;
    ++count_;
    ++result.frames;
  }
  return result;
}

void ReadMessage::Pop() {
  head_ += 4 + ReadFrameLength(buffer_.get() + head_);
  --count_;
  // The first run holds whole frames only, so it ends on a frame boundary.
  if (wrapped_ && head_ == wrapEnd_) {
    head_ = 0;
    wrapped_ = false;
  }
}

}  // namespace SrpEngine::Modules
