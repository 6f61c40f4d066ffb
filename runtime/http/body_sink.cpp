#include "runtime/http/body_sink.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Runtime {

namespace {
constexpr int kHelperNice = 5;
}  // namespace

BodySink::BodySink(EVP_MD_CTX* md5, std::FILE* out, std::function<void()> onIdle)
    : md5_(md5), out_(out), onIdle_(std::move(onIdle)) {
  active_[kDigest] = md5_ != nullptr;
  active_[kWrite] = out_ != nullptr;
  try {
    for (int w = 0; w < kWorkers; ++w) {
      if (active_[w]) threads_[w] = std::thread([this, w] { Run(static_cast<Worker>(w)); });
    }
  } catch (const std::system_error&) {
    Stop();
    throw;
  }
}

BodySink::~BodySink() {
  Stop();
}

void BodySink::Push(const char* data, std::size_t size) {
  if (!active_[kDigest] && !active_[kWrite]) return;
  std::unique_lock lock(mutex_);
  if (queuedBytes_ >= kMaxQueuedBytes && sleeping_ > 0) {
    // Whatever waits must be taken on before this waits for room.
    unwokenBytes_ = 0;
    work_.notify_all();
  }
  space_.wait(lock, [&] { return queuedBytes_ < kMaxQueuedBytes || failed_; });
  if (failed_ || closing_) return;
  Piece piece;
  if (!spare_.empty()) {
    piece.copy = std::move(spare_.back());
    spare_.pop_back();
  }
  piece.copy.assign(data, data + size);
  piece.data = piece.copy.data();
  piece.size = size;
  queuedBytes_ += size;
  Queue(std::move(piece), lock);
}

void BodySink::PushInPlace(const char* data, std::size_t size) {
  if (!active_[kDigest] && !active_[kWrite]) return;
  std::unique_lock lock(mutex_);
  if (failed_ || closing_) return;
  Queue(Piece{{}, data, size}, lock);
}

void BodySink::Queue(Piece piece, std::unique_lock<std::mutex>& lock) {
  unwokenBytes_ += piece.size;
  queue_.push_back(std::move(piece));
  const bool wake = sleeping_ > 0 && unwokenBytes_ >= kWakeBytes;
  if (wake) unwokenBytes_ = 0;
  lock.unlock();
  if (wake) work_.notify_all();
}

void BodySink::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
}

bool BodySink::Finished() {
  std::lock_guard lock(mutex_);
  return closing_ && queue_.empty();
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
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    // A worker busy with a piece finishes it; the rest are dropped.
    if (dropQueued) dropping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  std::lock_guard lock(mutex_);
  queuedBytes_ = 0;
  queue_.clear();
  front_ = next_[kDigest] = next_[kWrite] = 0;
}

void BodySink::Trim() {
  std::uint64_t done = front_ + queue_.size();
  for (int w = 0; w < kWorkers; ++w) {
    if (active_[w]) done = std::min(done, next_[w]);
  }
  bool popped = false;
  while (front_ < done) {
    Piece& piece = queue_.front();
    if (!piece.copy.empty()) {
      queuedBytes_ -= piece.size;
      spare_.push_back(std::move(piece.copy));
    }
    queue_.pop_front();
    ++front_;
    popped = true;
  }
  if (popped) space_.notify_one();
}

void BodySink::Run(Worker worker) {
#if defined(__linux__)
  // Below the frame's thread: on a busy machine the frame goes first, and the
  // digest and the writes take what is left.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kHelperNice);
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    while (next_[worker] >= front_ + queue_.size() && !closing_) {
      ++sleeping_;
      work_.wait(lock);
      --sleeping_;
    }
    if (dropping_ || next_[worker] >= front_ + queue_.size()) {
      // Closing, and nothing left for this worker.
      const bool idle = queue_.empty();
      lock.unlock();
      if (idle && onIdle_) onIdle_();
      return;
    }
    // The piece stays queued (and its storage in place) until every worker is past
    // it: Trim goes no further than the lowest next_, and this one's moves on only
    // once the piece is done.
    const Piece& piece = queue_[static_cast<std::size_t>(next_[worker] - front_)];
    const bool skip = failed_;
    lock.unlock();

    int error = 0;
    if (!skip) {
      if (worker == kDigest) {
        if (EVP_DigestUpdate(md5_, piece.data, piece.size) != 1) error = kDigestFailed;
      } else if (std::fwrite(piece.data, 1, piece.size, out_) != piece.size) {
        error = errno != 0 ? errno : EIO;
      }
    }

    lock.lock();
    ++next_[worker];
    if (error != 0 && !failed_) {
      failed_ = true;
      error_ = error;
      space_.notify_all();
    }
    Trim();
  }
}

}  // namespace Runtime
