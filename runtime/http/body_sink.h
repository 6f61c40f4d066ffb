// Digests and writes the body of one large transfer on a thread of its own,
// so that the main thread only receives. Private to runtime/http.
//
// The digest and the file are lent to the sink: the caller leaves them alone
// from construction until Drain or Stop returns (both join the thread).
#pragma once

#include <openssl/evp.h>

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Runtime {

class BodySink {
 public:
  // Either may be null; `out` gets the bytes in order, `md5` is updated with them.
  BodySink(EVP_MD_CTX* md5, std::FILE* out);
  // Stops (dropping what waits) when neither Drain nor Stop ran.
  ~BodySink();
  BodySink(const BodySink&) = delete;
  BodySink& operator=(const BodySink&) = delete;

  // Queues a copy of the piece. Blocks while more than kMaxQueuedBytes wait, so
  // a slow disk holds the transfer back instead of filling memory.
  void Push(const char* data, std::size_t size);
  // The `error` of a failed digest update; other values are the errno of a failed write.
  static constexpr int kDigestFailed = -1;

  // True once a write failed; `error` says why. Later pieces are dropped.
  bool Failed(int& error);
  // Finishes every queued piece and joins. False when a write failed (`error` set).
  bool Drain(int& error);
  // Drops what waits and joins.
  void Stop();

  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;

 private:
  void Run();
  void Join(bool dropQueued);

  EVP_MD_CTX* md5_;
  std::FILE* out_;
  std::mutex mutex_;
  std::condition_variable work_;   // a piece, or the end, is there
  std::condition_variable space_;  // a piece was taken off the queue
  std::deque<std::vector<char>> queue_;
  std::vector<std::vector<char>> spare_;  // buffers of done pieces, reused
  std::size_t queuedBytes_ = 0;
  bool closing_ = false;
  bool failed_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace Runtime
