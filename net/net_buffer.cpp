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

std::size_t NetBuffer::Prepare(std::size_t length) {
  if (buffer_.size() - writePos_ >= length) return writePos_;
  Reserve(length + writePos_ - readPos_);
  return writePos_;
}

void NetBuffer::Reserve(std::size_t capacity) {
  const std::size_t unread = writePos_ - readPos_;
  // Grows only when the whole array is too small; a stream that keeps a
  // partial frame at its end would otherwise double on every wrap.
  if (buffer_.size() < capacity) {
    std::vector<std::uint8_t> grown(std::max(buffer_.size() * 2, capacity));
    if (unread) std::memcpy(grown.data(), buffer_.data() + readPos_, unread);
    buffer_.swap(grown);
  } else if (readPos_ != 0 && unread) {
    std::memmove(buffer_.data(), buffer_.data() + readPos_, unread);
  }
  readPos_ = 0;
  writePos_ = unread;
}

bool NetBuffer::Submit(std::size_t length) {
  if (length > buffer_.size() - writePos_) {
    writePos_ = buffer_.size();
    return false;
  }
  writePos_ += length;
  return true;
}

void NetBuffer::Consume(std::size_t length) {
  readPos_ = length >= writePos_ - readPos_ ? writePos_ : readPos_ + length;
  if (readPos_ >= writePos_) readPos_ = writePos_ = 0;
}

void ReadMessage::PushBuffer(const std::uint8_t* source, std::size_t length) {
  const std::size_t at = buffer_.Prepare(length);
  if (length) std::memcpy(buffer_.Buffer() + at, source, length);
  buffer_.Submit(length);
  readQueue_.push_back(length);
}

void ReadMessage::PopBuffer(std::uint8_t* out) {
  if (readQueue_.empty()) return;
  const std::size_t length = readQueue_.pop_front();
  if (length) std::memcpy(out, buffer_.Buffer() + buffer_.DataStart(), length);
  buffer_.Consume(length);
  if (readQueue_.empty()) buffer_.Consume(buffer_.Payload());
}

const std::uint8_t* ReadMessage::PeekAt(std::size_t index, std::size_t* length) const {
  std::size_t offset = buffer_.DataStart();
  for (std::size_t i = 0; i < index; ++i) offset += readQueue_[i];
  *length = readQueue_[index];
  return buffer_.Buffer() + offset;
}

SplitResult SplitFrames(NetBuffer& stream, ReadMessage& store, std::uint64_t maxFrameLength) {
  SplitResult result;
  while (stream.Payload() >= 4) {
    const std::uint8_t* at = stream.Buffer() + stream.DataStart();
    const std::uint64_t n = ReadFrameLength(at);
    if (n > maxFrameLength) {
      result.oversized = true;
      result.announced = n;
      return result;
    }
    if (static_cast<std::uint64_t>(stream.Payload()) < n + 4) break;
    store.PushBuffer(at + 4, static_cast<std::size_t>(n));
    stream.Consume(static_cast<std::size_t>(n) + 4);
    ++result.frames;
  }
  return result;
}

}  // namespace SrpEngine::Modules
