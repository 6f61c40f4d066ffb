/*
 * Cuts a byte stream into length-prefixed messages and recycles outgoing frames. WriteBuffer
 * appends received bytes, queues the position of every whole frame and leaves the rest for the
 * next call; FetchMessageInQueue copies the oldest payload out and releases its bytes. The
 * positions, the queue and shift_ must change together, since a queued offset means nothing
 * without shift_. SendBuffer objects come from and return to one process-wide pool that takes no
 * lock.
 */
#include "net/receive_buffer.h"

#include <algorithm>
#include <cstring>

namespace SrpEngine::WebGL {

void ReceiveBuffer::Dispose() {
  std::vector<std::uint8_t>().swap(stream_);
  messageQueue_.clear();
  writePos_ = readPos_ = freePos_ = shift_ = 0;
}

// Payloads of 10 and 20 bytes queue at offsets 4 and 18. Fetching the first sets freePos_ to 14;
// after the move shift_ is 14 and the second is read at 18 - 14 = 4.
void ReceiveBuffer::Compact() {
  if (freePos_ == 0) return;
  const std::size_t keep = writePos_ - freePos_;
  if (keep) std::memmove(stream_.data(), stream_.data() + freePos_, keep);
  // Queued offsets are kept from an origin that moves with the bytes.
  shift_ += freePos_;
  readPos_ -= freePos_;
  writePos_ = keep;
  freePos_ = 0;
}

Modules::SplitResult ReceiveBuffer::WriteBuffer(const std::uint8_t* data, std::size_t length,
                                                std::uint64_t maxFrameLength) {
  // Everything was fetched, so no queued offset can go stale when the origin restarts at zero.
  if (freePos_ >= writePos_) {
    writePos_ = readPos_ = freePos_ = 0;
    shift_ = 0;
  }
  if (stream_.size() - writePos_ < length) Compact();
  if (stream_.size() - writePos_ < length) stream_.resize(std::max(stream_.size() * 2, writePos_ + length));
  if (length) std::memcpy(stream_.data() + writePos_, data, length);
  writePos_ += length;

  Modules::SplitResult result;
  while (writePos_ - readPos_ >= 4) {
    const std::uint64_t n = Modules::ReadFrameLength(stream_.data() + readPos_);
    // readPos_ stays on the prefix, so nothing behind an oversized frame is cut.
    if (n > maxFrameLength) {
      result.oversized = true;
      result.announced = n;
      break;
    }
    if (writePos_ - readPos_ < n + 4) break;
    messageQueue_.push_back({shift_ + readPos_ + 4, static_cast<std::size_t>(n)});
    readPos_ += static_cast<std::size_t>(n) + 4;
    ++result.frames;
  }
  return result;
}

std::size_t ReceiveBuffer::FetchMessageInQueue(std::uint8_t* out) {
  if (messageQueue_.empty()) return 0;
  const Message m = messageQueue_.pop_front();
  const std::size_t at = m.offset - shift_;
  if (m.length) std::memcpy(out, stream_.data() + at, m.length);
  freePos_ = at + m.length;
  return m.length;
}

namespace {
std::vector<std::unique_ptr<SendBuffer>>& Pool() {
  static std::vector<std::unique_ptr<SendBuffer>> pool;
  return pool;
}
}  // namespace

SendBuffer::SendBuffer(const std::vector<std::uint8_t>* data, bool close) : isClose(close) {
  if (data) SetData(*data);
}

std::unique_ptr<SendBuffer> SendBuffer::Alloc(const std::vector<std::uint8_t>* data, bool isClose) {
  auto& pool = Pool();
  // Without data a new object is built. A pooled one still carries its last use, so both flag and
  // data are set again.
  if (data && !pool.empty()) {
    std::unique_ptr<SendBuffer> b = std::move(pool.back());
    pool.pop_back();
    b->isClose = isClose;
    b->SetData(*data);
    return b;
  }
  return std::make_unique<SendBuffer>(data, isClose);
}

void SendBuffer::Free(std::unique_ptr<SendBuffer> buffer) {
  if (!buffer) return;
  auto& pool = Pool();
  if (pool.size() >= PoolCount) return;
  pool.push_back(std::move(buffer));
}

std::size_t SendBuffer::PoolSize() { return Pool().size(); }

void SendBuffer::SetData(std::span<const std::uint8_t> data) {
  bufferLength_ = Modules::WriteFrame(stream_, data);
}

}  // namespace SrpEngine::WebGL
