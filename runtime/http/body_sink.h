// Digests and writes the body of one large transfer off the main thread, so
// that the main thread only receives. The digest and the file writes each run
// on a thread of their own over the same queued pieces, so the slower of the
// two sets the pace rather than both together. Private to runtime/http.
//
// The digest and the file are lent to the sink: the caller leaves them alone
// from construction until Drain or Stop returns (both join the threads).
//
// Hand-off: a worker that has caught up sleeps, and is woken once
// kWakeBytes more wait (or at Close), not for every piece: a transfer hands
// over thousands of pieces, and a wake-up per piece costs the main thread
// more than copying it.
#pragma once

#include <openssl/evp.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Runtime {

class BodySink {
 public:
  // Either may be null; `out` gets the bytes in order, `md5` is updated with them.
  // `onIdle` (may be empty) runs on a sink thread whenever it finds nothing left to
  // do after Close, for waking a loop that waits.
  BodySink(EVP_MD_CTX* md5, std::FILE* out, std::function<void()> onIdle = {});
  // Stops (dropping what waits) when neither Drain nor Stop ran.
  ~BodySink();
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;

  // Queues a copy of the piece. Blocks while more than kMaxQueuedBytes wait, so
  // a slow disk holds the transfer back instead of filling memory.
  void Push(const char* data, std::size_t size);
  // Queues the piece itself, for bytes the caller keeps in place (and
  // unchanged) until Drain or Stop returns; never blocks.
  void PushInPlace(const char* data, std::size_t size);
  // No more pieces: the threads finish what waits and end. Does not wait.
  void Close();
  // Closed and every piece done (the threads may still be ending).
  bool Finished();
  // The `error` of a failed digest update; other values are the errno of a failed write.
  static constexpr int kDigestFailed = -1;
  // True once a write failed; `error` says why. Later pieces are dropped.
  bool Failed(int& error);
  // Closes, finishes every queued piece and joins. False when a write failed (`error` set).
  bool Drain(int& error);
  // Drops what waits and joins.
  void Stop();

  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
  static constexpr std::size_t kWakeBytes = 256 * 1024;

 private:
  enum Worker { kDigest, kWrite, kWorkers };
  // A queued piece: its own copy, or bytes kept in place by the caller.
  struct Piece {
    std::vector<char> copy;
    const char* data = nullptr;
    std::size_t size = 0;
  };
  void Run(Worker worker);
  // Queues the piece and wakes the workers when enough waits; under the lock,
  // which it releases.
  void Queue(Piece piece, std::unique_lock<std::mutex>& lock);
  void Join(bool dropQueued);
  // Pops the pieces every worker is done with; under the lock.
  void Trim();

  EVP_MD_CTX* md5_;
  std::FILE* out_;
  std::function<void()> onIdle_;
  std::mutex mutex_;
  std::condition_variable work_;   // a piece was queued, or the end came
  std::condition_variable space_;  // pieces were taken off the queue
  // Pieces in order; the first has sequence number front_.
  std::deque<Piece> queue_;
  std::uint64_t front_ = 0;
  std::array<std::uint64_t, kWorkers> next_{};  // each worker's next piece
  std::array<bool, kWorkers> active_{};
  std::vector<std::vector<char>> spare_;  // buffers of done pieces, reused
  std::size_t queuedBytes_ = 0;  // of the copies
  std::size_t unwokenBytes_ = 0;  // queued since the workers were last woken
  int sleeping_ = 0;              // workers waiting for pieces
  bool closing_ = false;
  bool dropping_ = false;  // Stop: what waits is not done
  bool failed_ = false;
  int error_ = 0;
  std::array<std::thread, kWorkers> threads_;
};

}  // namespace Runtime
