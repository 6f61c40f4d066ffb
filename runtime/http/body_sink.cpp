#include "runtime/http/body_sink.h"

#include <cerrno>
#include <cstring>

namespace Runtime {

BodySink::BodySink(EVP_MD_CTX* md5, std::FILE* out) : md5_(md5), out_(out) {
  thread_ = std::thread([this] { Run(); });
}

BodySink::~BodySink() {
  Stop();
}

void BodySink::Push(const char* data, std::size_t size) {
  std::unique_lock lock(mutex_);
  space_.wait(lock, [&] { return queuedBytes_ < kMaxQueuedBytes || failed_; });
  if (failed_ || closing_) return;
  std::vector<char> piece;
  if (!spare_.empty()) {
    piece = std::move(spare_.back());
    spare_.pop_back();
  }
  piece.assign(data, data + size);
  queuedBytes_ += size;
  queue_.push_back(std::move(piece));
  lock.unlock();
  work_.notify_one();
}

bool BodySink::Failed(int& error) {
  std::lock_guard lock(mutex_);
  error = error_;
  return failed_;
}

bool BodySink::Drain(int& error) {
  Join(false);
  error = error_;
  return !failed_;
}

void BodySink::Stop() {
  Join(true);
}

void BodySink::Join(bool dropQueued) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    if (dropQueued) {
      for (const auto& piece : queue_) queuedBytes_ -= piece.size();
      queue_.clear();
    }
  }
  work_.notify_one();
  thread_.join();
}

void BodySink::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return !queue_.empty() || closing_; });
    if (queue_.empty()) return;  // closing, and nothing left
    std::vector<char> piece = std::move(queue_.front());
    queue_.pop_front();
    const bool skip = failed_;
    lock.unlock();

    bool ok = true;
    int error = 0;
    if (!skip) {
      if (md5_ != nullptr && EVP_DigestUpdate(md5_, piece.data(), piece.size()) != 1) {
        ok = false;
        error = kDigestFailed;
      }
      if (ok && out_ != nullptr && std::fwrite(piece.data(), 1, piece.size(), out_) != piece.size()) {
        ok = false;
        error = errno;
      }
    }

    lock.lock();
    queuedBytes_ -= piece.size();
    if (!ok && !failed_) {
      failed_ = true;
      error_ = error;
    }
    spare_.push_back(std::move(piece));
    space_.notify_one();
  }
}

}  // namespace Runtime
